// SPDX-License-Identifier: GPL-3.0-or-later
#include "feeds/date_finder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace quorlane {
namespace {

class DateFinderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("TZ", "CST-8", 1);
    tzset();
  }
  // 2026-12-18 12:00:00 at UTC+8.
  static constexpr TimeValue kNow = 1797566400;
  // Text that holds no digit, long enough to keep the date out of the unread tail.
  static std::string Tail(size_t n = 200) { return std::string(n, '.'); }
  static std::string Found(std::string_view text) {
    const DateInText date = FindDateInText(text, kNow);
    return date.found ? FormatDateInText(date) : "none";
  }
};

TEST_F(DateFinderTest, FitsNumbersIntoADate) {
  struct Case {
    std::string text;
    const char* found;
  };
  const Case cases[] = {
      {"<p>Posted 2005-03-01 10:20:30 by x</p>" + Tail(), "2005-03-01 10:20:30"},
      {"2005\xC4\xEA"
       "3\xD4\xC2"
       "1\xC8\xD5 10:20" +
           Tail(),
       "2005-03-01 10:20:00"},
      {"2005\xC4\xEA"
       "3\xD4\xC2"
       "1\xC8\xD5 10:20 (5)" +
           Tail(),
       "2005-03-01 10:20:05"},
      {"2005/3/1" + Tail(), "none"},                    // state 3 falls back to 0 32 bytes after the year
      {"2005/3/1" + Tail(130), "2005-03-01 00:00:00"},  // the scan ends within 32 bytes
      {"2005-03-01 10 20:30" + Tail(), "2005-03-01 20:30:00"},  // the hour must end at ':' or '.'
      {"2005-03-01 10.20.30" + Tail(), "2005-03-01 10:20:30"},
      {"2005-03-01 10:99 11:05" + Tail(), "2005-03-01 11:05:00"},      // state 4 falls back to 3
      {"20<b>05</b>-03-01 10:20:30" + Tail(), "2005-03-01 10:20:30"},  // a number runs across markup
      {"20<b class=\"1\">05</b>-03-01 10:20:30" + Tail(),
       "2005-03-01 10:20:00"},  // markup counts in the 32 bytes
      {"1899-03-01 10:20:30" + Tail(), "none"},
      {"2005-13-01 10:20:30" + Tail(), "none"},
      {"2005-03-32 10:20:30" + Tail(), "none"},
      {"2005-03" + Tail(), "none"},
      {"2005-03-01 10:" + Tail(), "none"},  // state 4 is no date
      {"2005 then far away" + std::string(60, ' ') + "3 1 10:20:30" + Tail(), "none"},
      {"page 7, 2005-03-01 10:20:30" + Tail(), "2005-03-01 10:20:30"},
      {"0000000002005-03-01 10:20:30" + Tail(), "2005-03-01 10:20:30"},
      {std::string(70, '9') + " 2005-03-01 10:20:30" + Tail(), "2005-03-01 10:20:30"},
      // The second comes from anything small enough within 32 bytes of the year.
      {"2005-03-01 10:20 comments: 42" + Tail(), "2005-03-01 10:20:42"},
      {"2005-03-01 10:20" + std::string(20, ' ') + "42" + Tail(), "2005-03-01 10:20:00"},
      // A date in the last 128 bytes, or in a text of 128 bytes or less, is not looked at.
      {"2005-03-01 10:20:30 " + Tail(128), "2005-03-01 10:20:30"},
      {"2005-03-01 10:20:30 " + Tail(127), "2005-03-01 10:20:00"},  // the seconds are never ended
      {"2005-03-01 10:20:30 " + Tail(108), "none"},
      // Later than now: none; up to now: found.
      {"2026-12-18 12:00:01" + Tail(), "none"},
      {"2026-12-18 12:00:00 " + Tail(), "2026-12-18 12:00:00"},
      {"2027-01-01" + Tail(), "none"},
      {std::string("2005-03-01 10:20:30\0", 20) + Tail(), "none"},
  };
  for (const Case& c : cases) EXPECT_EQ(Found(c.text), c.found) << c.text.substr(0, 80);
}

TEST_F(DateFinderTest, NothingFoundLeavesEveryFieldZero) {
  const DateInText date = FindDateInText("2030-03-01 10:20:30" + Tail(), kNow);
  EXPECT_FALSE(date.found);
  EXPECT_EQ(date.year + date.month + date.day + date.hour + date.minute + date.second, 0);
}

}  // namespace
}  // namespace quorlane
