// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/display/search_service.h"

#include <gtest/gtest.h>

#include "base/codepage.h"
#include "base/settings.h"
#include "core/display/news_page.h"
#include "core/display/style_sheet.h"

namespace quorlane {
namespace {

// Checks the search form that a composed news page carries for a stored service key, and what is
// left of it once the page is made to stand alone. PageWithService writes the key into a fresh
// memory profile, or writes nothing for null, reads the service back from it and composes a page
// with the result, so the tests share no state. They then look for exact fragments of the markup,
// which means that a changed attribute order or quoting fails them as well.
std::string PageWithService(const char* key) {
  CMemoryProfile profile;
  if (key != nullptr) WriteSetting(profile, settings::SearchServiceKey(), key);
  return ComposeNewsPage("t", "/usr/bin/quorlane", "c", "http://n/1", ReadSearchService(profile));
}

TEST(SearchServiceTest, TheChosenServiceFillsTheFormAndItsLogoComesFromTheProgram) {
  struct Case {
    const char* key;  // null: nothing stored
    const char* form;
    const char* logo;
    const char* field;
  };
  // A key that names no known service, here altavista, gives the same form, logo and field as an
  // empty profile.
  const Case cases[] = {
      {nullptr, "action=\"http://www.google.com/custom\"", "res:///usr/bin/quorlane/search-google.svg", "q"},
      {"google", "action=\"http://www.google.com/custom\"", "res:///usr/bin/quorlane/search-google.svg", "q"},
      {"baidu", "action=\"https://www.baidu.com/s\"", "res:///usr/bin/quorlane/search-baidu.svg", "wd"},
      {"altavista", "action=\"http://www.google.com/custom\"", "res:///usr/bin/quorlane/search-google.svg",
       "q"},
  };
  for (const Case& c : cases) {
    const std::string page = PageWithService(c.key);
    const char* key = c.key != nullptr ? c.key : "(none stored)";
    EXPECT_NE(page.find(c.form), std::string::npos) << key;
    EXPECT_NE(page.find("<img src=\"" + std::string(c.logo) + "\""), std::string::npos) << key;
    EXPECT_NE(page.find("<input type=\"text\" name=\"" + std::string(c.field) + "\""), std::string::npos)
        << key;
    // Nothing of the page comes from another server before the user asks for it.
    EXPECT_EQ(page.find("src=\"http"), std::string::npos) << key;
  }
  // The page holds GB bytes while this source is UTF-8, so the expected text is converted before
  // the search.
  EXPECT_NE(PageWithService("baidu").find("alt=\"" + Utf8ToGb("百度") + "\""), std::string::npos);
}

TEST(SearchServiceTest, NoServiceLeavesTheFormOut) {
  const std::string page = PageWithService("none");
  EXPECT_EQ(page.find("<form"), std::string::npos);
  EXPECT_EQ(page.find("<!--"), std::string::npos);
  EXPECT_NE(page.find("<div class=\"news_url\"><a href=\"http://n/1\">http://n/1</a><br></div></body>"),
            std::string::npos);
  const auto choices = SearchServiceChoices();
  EXPECT_EQ(choices.back().key, "none");
  // Order matters in the choices: the default comes first and the entry for no service last.
  EXPECT_EQ(choices.front().key, settings::SearchServiceKey().defaultValue);
}

TEST(SearchServiceTest, APageStandingAloneLeavesTheProgramsLogoOut) {
  const std::string alone = StandAlonePage(PageWithService("google"), "http://n/1");
  EXPECT_EQ(alone.find("res://"), std::string::npos);
  // The logo's image is gone but the link around it stays, now empty, directly before the text
  // field.
  EXPECT_NE(alone.find("<a href=\"http://www.google.com/\"></a><input type=\"text\" name=\"q\""),
            std::string::npos);
}

}  // namespace
}  // namespace quorlane
