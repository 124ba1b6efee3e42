// SPDX-License-Identifier: GPL-3.0-or-later
#include "newsproc/page_register.h"

#include <gtest/gtest.h>

#include "support/capture_diagnostics.h"
#include "support/store_fixture.h"

namespace quorlane {
namespace {

// Checks the register that remembers which page was fetched for which channel, stored in the
// fixture's news database. Tests record a pair of address and channel and then ask for it. A
// database failure comes out as a line of diagnostics, not as an exception.
class PageRegisterTest : public testing::StoreFixture {
 protected:
  CPageRegister pages{news, locks.database};
};

TEST_F(PageRegisterTest, PageIsRecordedForItsChannelOnly) {
  EXPECT_FALSE(pages.IsPageRecorded("http://a/1.htm", "http://a/"));
  pages.RecordPage("http://a/1.htm", "http://a/");
  pages.RecordPage("http://a/1.htm", "http://a/");
  EXPECT_TRUE(pages.IsPageRecorded("http://a/1.htm", "http://a/"));
  EXPECT_FALSE(pages.IsPageRecorded("http://a/1.htm", "http://b/"));
  // Addresses are compared with their case, so .HTM is another page.
  EXPECT_FALSE(pages.IsPageRecorded("http://a/1.HTM", "http://a/"));
  // The pair is held once: a second insert would have been refused by the check.
  CLockGuard guard(locks.database);
  // The free function returns false for a pair already held. It runs under the guard taken here,
  // after the member calls are done.
  EXPECT_FALSE(RecordPage(news, locks.database, "http://a/1.htm", "http://a/"));
}

TEST_F(PageRegisterTest, QuotesInTheTextsAreBoundNotSpliced) {
  const std::string url = "http://a/it's.htm";
  // Spliced into a statement, the quotes would end the literal early.
  const std::string source = "http://a/'; drop table news_url; --";
  pages.RecordPage(url, source);
  EXPECT_TRUE(pages.IsPageRecorded(url, source));
}

TEST_F(PageRegisterTest, DatabaseThatIsNotOpenRecordsNothingAndSaysSo) {
  Ovalith::Database closed;
  testing::CaptureDiagnostics diagnostics;
  CPageRegister unopened(closed, locks.database, diagnostics);
  unopened.RecordPage("http://a/1.htm", "http://a/");
  EXPECT_FALSE(unopened.IsPageRecorded("http://a/1.htm", "http://a/"));
  const std::vector<std::string> lines = diagnostics.Lines();
  ASSERT_EQ(lines.size(), 2u);
  // rfind with position 0 tests only for the prefix; the database's own message follows it.
  EXPECT_EQ(lines[0].rfind("page register: http://a/1.htm not recorded: ", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1].rfind("page register: http://a/1.htm not looked up: ", 0), 0u) << lines[1];
}

}  // namespace
}  // namespace quorlane
