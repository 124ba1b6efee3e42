// SPDX-License-Identifier: GPL-3.0-or-later
#include "feeds/feed_date.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "support/capture_diagnostics.h"

namespace quorlane {
namespace {

// Compared as whole text, so the wording and the closing newline must match what the parsers
// write.
constexpr char kIsoMessage[] = "Invalid ISO8601 date format! Ignoring <dc:date> information!\n";
constexpr char kRfcMessage[] = "Invalid RFC822 date format! Ignoring date information!\n";

class FeedDateTest : public ::testing::Test {
 protected:
  // Runs once, before the first test of the suite, because the time zone belongs to the process
  // and the expected local times all depend on it.
  static void SetUpTestSuite() {
    // POSIX writes the offset with the sign reversed: CST-8 is eight hours ahead of UTC, with no
    // summer time, so 10:20Z becomes 18:20.
    setenv("TZ", "CST-8", 1);
    tzset();
  }
  // Every line written since the last call, joined.
  std::string Lines() {
    // The sink hands back its lines from the start, so seen_ marks where the previous call stopped
    // and only newer lines are joined.
    const std::vector<std::string> lines = diagnostics_.Lines();
    std::string joined;
    for (size_t i = seen_; i < lines.size(); ++i) joined += lines[i];
    seen_ = lines.size();
    return joined;
  }
  testing::CaptureDiagnostics diagnostics_;
  // Index of the first line not yet returned by Lines(). Each test gets a new fixture, so it
  // starts at 0 together with an empty sink.
  size_t seen_ = 0;
};

// The ISO form is tried before RFC 822, so a date read by the second parser still leaves the ISO
// line, and an unreadable one leaves both. Texts without a letter leave no line at all.
TEST_F(FeedDateTest, ConvertsFeedDatesToLocalTimestamps) {
  struct Case {
    const char* date;
    const char* timestamp;
    std::string messages;
  };
  const std::string both = std::string(kIsoMessage) + kRfcMessage;
  // The zone is subtracted to reach UTC, then eight hours are added: 10:20:30 EST is 15:20:30 UTC
  // and 23:20:30 local. After an ISO fraction the offset is not read, so 10:20:30.5+08:00 counts
  // as UTC and gives 18:20:30. A day past the end of its month runs on, as 31 February becomes 3
  // March.
  const Case cases[] = {
      {"2005-03-01T10:20:30+08:00", "2005-03-01 10:20:30", ""},
      {"2005-03-01T10:20Z", "2005-03-01 18:20:00", ""},
      {"2005-03-01T10:20:30.5+08:00", "2005-03-01 18:20:30", ""},
      {"2005-03-01T10:20:30-0130", "2005-03-01 19:50:30", ""},
      {"2005-03-01T10:20:5Z", "2005-03-01 18:20:05", ""},
      {"2005-03-01T10:20:305+08:00", "2005-03-01 18:20:30", ""},
      {"  2005-3-1T1:2 :07Z", "2005-03-01 09:02:07", ""},
      {"2005-02-31T00:00Z", "2005-03-03 08:00:00", ""},
      {"2005-03-01Tx", "2005-03-01 08:00:00", ""},
      {"Tue, 01 Mar 2005 10:20:30 GMT", "2005-03-01 18:20:30", kIsoMessage},
      {"Tue, 01 Mar 2005 10:20:30 EST", "2005-03-01 23:20:30", kIsoMessage},
      {"Tue, 01 Mar 2005 10:20:30 MST", "2005-03-02 01:20:30", kIsoMessage},
      {"Tue, 01 Mar 2005 10:20:30 M", "2005-03-02 06:20:30", kIsoMessage},
      {"Tue, 01 Mar 2005 10:20:30 (EDT)", "2005-03-01 22:20:30", kIsoMessage},
      {"01 Mar 05 10:20:30 GMT", "2005-03-01 18:20:30", kIsoMessage},
      {"01 March 69 10:20:30 UT", "1969-03-01 18:20:30", kIsoMessage},
      {"Tue, 01 Mar 2005 10:20:30 +08:00", "2005-03-01 18:12:30", kIsoMessage},
      {"Tue, 01 Mar 2005 10:20:30 +0800", "2005-03-01 10:20:30", kIsoMessage},
      {"Tue, 01 Mar 2005 10:20:30 -0130", "2005-03-01 19:50:30", kIsoMessage},
      {"tue, 01 mar 2005 10:20:30 gmt", "2005-03-01 18:20:30", kIsoMessage},
      // RFC 822 dates without seconds, without the day name, with a one-digit day.
      {"Tue, 01 Mar 2005 10:20 GMT", "2005-03-01 18:20:00", kIsoMessage},
      {"01 Mar 2005 10:20 +0800", "2005-03-01 10:20:00", kIsoMessage},
      {"1 Mar 05 9:05 EST", "2005-03-01 22:05:00", kIsoMessage},
      {"Tue, 1 Mar 2005 10:20:30 GMT", "2005-03-01 18:20:30", kIsoMessage},
      // A date that cannot be read is no date; it never stays as text.
      {"Tue, 01 Mar 2005 10:20:xx GMT", "", both},
      {"Tue, 01 Foo 2005 10:20:30 GMT", "", both},
      {"yesterday", "", both},
      // A text without a letter stays when it begins like timestamp text, and is no date otherwise.
      {"2005-03-01 10:20:30", "2005-03-01 10:20:30", ""},
      {"2005-03-01", "2005-03-01", ""},
      {"2005\xC4\xEA"
       "3\xD4\xC2"
       "1\xC8\xD5",
       "", ""},
      {"\xD7\xF2\xCC\xEC 10:20", "", ""},
      {"01/03/2005", "", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ConvertFeedDate(c.date, diagnostics_), c.timestamp) << c.date;
    // Reading the lines in every round also moves seen_ forward, which keeps one case's messages
    // out of the next.
    EXPECT_EQ(Lines(), c.messages) << c.date;
  }
}

// The common forms are read directly and everything else by the strptime formats: both ways
// must give the same timestamp and the same lines for every text, the near misses of each
// common form above all (a digit, space, letter or sign put in, taken out or changed anywhere).
TEST_F(FeedDateTest, DirectReadingAgreesWithTheFormats) {
  const std::string seeds[] = {
      "Tue, 01 Mar 2005 10:20:30 GMT",
      "Tue, 1 Mar 2005 10:20:30 +0800",
      "Sat, 31 Dec 99 23:59:59 -0130",
      "01 Jan 68 00:00:61 Z",
      "Wed, 29 Feb 2006 12:00:00 EST",
      "Mon, 15 May 2023 08:09:10 (PDT)",
      "Thu, 01 Jan 1970 00:00:00 GMT",
      "Fri, 31 Dec 9999 23:59:59 -1200",
      "Tue,\t01\tmAR\t2005\t10:20:30",
      "Tue, 01 March 2005 10:20:30 GMT",
      "Tue, 01 Mar 2005 10:20 GMT",
      "Tue, 01 Mar 2005 1:02:03 GMT",
      "Sun, 3 Sep 17 19:05:00 +0000",
      "2005-03-01T10:20:30+08:00",
      "2005-03-01T10:20:30.123Z",
      "2005-12-31T23:59-05:30",
      "1970-01-01T00:00Z",
      "0001-01-01T00:00Z",
      "9999-12-31T23:59:59+14:00",
      " \n2005-03-01T10:20 :07Z",
      "2005-3-1T1:2Z",
      "2005-03-01Tx",
      "20050301T102030Z",
      "+2005-03-01T10:20Z",
  };
  // The empty change takes a character out when it replaces one; when put in, it gives the seed
  // again.
  const std::string changes[] = {"", "0", "1", "3", "6", "9", " ", "\t", "x", "M", "T", ":", "-", "+", ","};
  // ASSERT_EQ needs a function returning void and leaves only this lambda, so the loops go on to
  // the next text after a mismatch.
  const auto check = [](const std::string& text) {
    // New sinks for each text, so the lines compared come from that text alone.
    testing::CaptureDiagnostics direct;
    testing::CaptureDiagnostics formats;
    ASSERT_EQ(ConvertFeedDate(text, direct), ConvertFeedDateByFormats(text, formats)) << text;
    ASSERT_EQ(direct.Lines(), formats.Lines()) << text;
  };
  for (const std::string& seed : seeds) {
    check(seed);
    // The end position is included so that changes are also appended. A 29-character seed gives 30
    // * 15 insertions and 29 * 15 replacements, 885 texts besides the seed itself.
    for (size_t at = 0; at <= seed.size(); ++at) {
      for (const std::string& change : changes) {
        check(seed.substr(0, at) + change + seed.substr(at));  // put in
        // At the end there is no character to replace, and substr(at + 1) would throw there.
        if (at < seed.size())
          check(seed.substr(0, at) + change + seed.substr(at + 1));  // changed or taken out
      }
    }
  }
}

// Zero is also the value of 1970-01-01 itself, so the result alone does not tell the epoch from a
// failure. The two zero ISO results leave only one line between them.
TEST_F(FeedDateTest, ParsersReturnZeroForFailure) {
  EXPECT_EQ(ParseIsoDate("2005-03-01T10:20:30Z", diagnostics_), 1109672430);
  EXPECT_EQ(ParseIsoDate("1970-01-01", diagnostics_), 0);
  EXPECT_EQ(ParseIsoDate("March", diagnostics_), 0);
  EXPECT_EQ(ParseRfc822Date("01 Mar 2005 10:20:30 Z", diagnostics_), 1109672430);
  EXPECT_EQ(ParseRfc822Date("Tue 01 Mar 2005", diagnostics_), 0);
  EXPECT_EQ(Lines(), std::string(kIsoMessage) + kRfcMessage);
}

TEST_F(FeedDateTest, ZoneOffsets) {
  struct Case {
    const char* zone;
    // 64 bits wide, because the clamped offset in the last case is about 77 billion seconds.
    int64_t seconds;
  };
  // A signed zone is read as one number, its last two digits minutes and the rest hours: -0130
  // gives -(1 * 3600 + 30 * 60) = -5400. Reading stops at a colon, so +08:00 is 8 minutes, or 480
  // seconds. A number too large is held at 2147483647, and unknown or lower-case names count as 0.
  const Case cases[] = {
      {"+0800", 8 * 3600},
      {"-0130", -5400},
      {"+08:00", 480},
      {"-5", -300},
      {"+", 0},
      {"UT", 0},
      {"GMT", 0},
      {"EST", -5 * 3600},
      {"EDT", -4 * 3600},
      {"CST", -6 * 3600},
      {"CDT", -5 * 3600},
      {"MST", -7 * 3600},
      {"MDT", -6 * 3600},
      {"PST", -8 * 3600},
      {"PDT", -7 * 3600},
      {"Z", 0},
      {"A", -3600},
      {"M", -12 * 3600},
      {"N", 3600},
      {"Y", 12 * 3600},
      {"(PST)", -8 * 3600},
      {"est", 0},
      {"", 0},
      {"Mx", -12 * 3600},
      {"CET", 0},
      {"+99999999999999", (2147483647 % 100) * 60 + int64_t{2147483647 / 100} * 3600},
  };
  for (const Case& c : cases) EXPECT_EQ(RfcZoneOffset(c.zone), c.seconds) << c.zone;
}

// Signed 32-bit seconds reach from December 1901 to January 2038, so one date lies beyond each
// end.
TEST_F(FeedDateTest, TimesBeyondThirtyTwoBits) {
  EXPECT_EQ(ConvertFeedDate("2100-01-01T00:00Z", diagnostics_), "2100-01-01 08:00:00");
  EXPECT_EQ(ConvertFeedDate("1901-01-01T00:00Z", diagnostics_), "1901-01-01 08:00:00");
  EXPECT_EQ(Lines(), "");
}

// Timestamp text has four digits of year: a time outside the years 1 to 9999 is no date.
TEST_F(FeedDateTest, TimestampsAreNineteenCharactersOrNothing) {
  struct Case {
    TimeValue value;
    const char* timestamp;
  };
  // The limits apply to local time: 253402271999 is the last second of year 9999 at UTC+8, eight
  // hours before it ends in UTC. At 2^62 seconds the year no longer fits the int in struct tm.
  const Case cases[] = {
      {0, "1970-01-01 08:00:00"}, {253402271999, "9999-12-31 23:59:59"},
      {253402272000, ""},         {-62135625600, "0001-01-01 00:00:00"},
      {-62135625601, ""},         {int64_t{1} << 62, ""},
      {-(int64_t{1} << 62), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatTimestamp(c.value), c.timestamp) << c.value;
  const std::string both =
      std::string("internal error! time conversion error! mktime failed!\n") + kRfcMessage;
  // The text is well formed, but subtracting -23:59 moves it into year 10000. The conversion error
  // therefore stands where the ISO line would be, and the RFC 822 attempt adds its own.
  EXPECT_EQ(ConvertFeedDate("9999-12-31T23:59:59-23:59", diagnostics_), "");
  EXPECT_EQ(Lines(), both);
  EXPECT_EQ(ConvertFeedDate("0000-06-01T00:00Z", diagnostics_), "");
  EXPECT_EQ(Lines(), both);
}

// Month names are read in the C locale whatever locale the process runs under.
TEST_F(FeedDateTest, MonthNamesParseUnderAnyProcessLocale) {
  // Copied into a string because a later setlocale call may overwrite the text behind the returned
  // pointer.
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  const char* chosen = nullptr;
  for (const char* name : {"zh_CN.UTF-8", "zh_CN.utf8", "zh_CN.GB2312", "de_DE.UTF-8", "C.UTF-8", "C.utf8"}) {
    if (std::setlocale(LC_ALL, name) != nullptr) {
      chosen = name;
      break;
    }
  }
  // Skipping here needs no restore, since a setlocale call that fails leaves the locale as it was.
  if (chosen == nullptr) GTEST_SKIP() << "no locale other than C is installed";
  EXPECT_EQ(ConvertFeedDate("Tue, 01 Mar 2005 10:20:30 GMT", diagnostics_), "2005-03-01 18:20:30") << chosen;
  // The locale is shared by the whole process, so it is put back for later tests. The check above
  // is an EXPECT, which lets this line run even when it fails.
  std::setlocale(LC_ALL, previous.c_str());
}

TEST_F(FeedDateTest, ConvertsOnManyThreadsAtOnce) {
  std::vector<std::thread> threads;
  // Sized before any thread starts, so the elements stay in place and each thread writes only its
  // own.
  std::vector<std::string> results(8);
  for (size_t i = 0; i < results.size(); ++i) {
    // The index is captured by value, because the loop changes it while the threads run.
    threads.emplace_back([&results, i] {
      CSilentDiagnostics silent;
      for (int k = 0; k < 200; ++k) results[i] = ConvertFeedDate("Tue, 01 Mar 2005 10:20:30 EST", silent);
    });
  }
  // Joining first makes every result complete before it is read below; each holds the last of its
  // thread's 200 conversions.
  for (std::thread& t : threads) t.join();
  for (const std::string& r : results) EXPECT_EQ(r, "2005-03-01 23:20:30");
}

}  // namespace
}  // namespace quorlane
