// SPDX-License-Identifier: GPL-3.0-or-later
#include "feeds/charset.h"

#include <gtest/gtest.h>

#include "base/codepage.h"

namespace quorlane {
namespace {

// The second bytes 0x73 and 0x44 are also the ASCII letters s and D, so Big5 has to be read in
// pairs, not byte by byte.
const std::string kBig5News = "\xA4\xA4\xA4\xE5\xB7\x73\xBB\x44";     // 中文新聞
// The length of 6 is the BOM plus two code units, low byte first: '-' and 'N' are 2D 4E, which is
// U+4E2D, and 87 65 is U+6587.
const std::string kUtf16News = std::string("\xFF\xFE-N\x87\x65", 6);  // BOM, 中文

// The BOM case has a header without a charset, so the BOM is weighed against the meta element
// alone. Names come back in lower case and without quotes, and an empty string means that no
// charset was found.
TEST(CharsetTest, PageCharsetTakesHeaderThenBomThenMeta) {
  struct Case {
    std::string page;
    std::string contentType;
    std::string charset;
  };
  const Case cases[] = {
      {"<meta charset=\"big5\">", "text/html; charset=UTF-8", "utf-8"},
      {"<meta charset=big5>", "text/html;charset=\"Big5\"", "big5"},
      {"\xEF\xBB\xBF<meta charset=\"big5\">", "text/html", "utf-8"},
      {kUtf16News, "", "utf-16le"},
      {"<html><head><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">", "", "utf-8"},
      {"<meta charset='gbk'>", "", "gbk"},
      {std::string(5000, ' ') + "<meta charset=\"utf-8\">", "", ""},  // past the first 4 KB
      {"<html>no declaration</html>", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(PageCharset(c.page, c.contentType), c.charset) << c.page;
}

// A decoded page has its meta charset rewritten to gb2312 so that the label matches the new bytes.
// A page whose charset is unknown, missing or contradicted by its bytes comes back unchanged,
// label included.
TEST(CharsetTest, PagesAreConvertedToCodePage936WithReferencesForTheRest) {
  struct Case {
    std::string page;
    std::string contentType;
    std::string expected;
  };
  // Utf8ToGb turns the literal into code page 936 bytes, so the page really holds what its meta
  // element declares and must come back byte for byte.
  const std::string gbPage =
      "<html><head><meta charset=\"gb2312\"></head><body>" + Utf8ToGb("中文") + "</body>";
  const Case cases[] = {
      {"<head><meta http-equiv=\"Content-Type\" content=\"text/html; "
       "charset=utf-8\"></head>中文\xF0\x9F\x98\x80",
       "",
       "<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\"></head>" +
           Utf8ToGb("中文") + "&#x1F600;"},
      {"<meta charset=\"big5\">" + kBig5News, "", "<meta charset=\"gb2312\">" + Utf8ToGb("中文新聞")},
      {kBig5News, "text/html; charset=big5", Utf8ToGb("中文新聞")},
      {kUtf16News, "", Utf8ToGb("中文")},
      {"\xEF\xBB\xBF"
       "a\xFF"
       "中文",
       "", "a" + Utf8ToGb("中文")},  // a byte that is no UTF-8 is dropped
      // A GB2312 page that names UTF-8 does not decode: it is taken as it is.
      {"<meta charset=\"utf-8\">" + Utf8ToGb("中文新闻经济"), "",
       "<meta charset=\"utf-8\">" + Utf8ToGb("中文新闻经济")},
      {gbPage, "", gbPage},  // already code page 936
      {gbPage, "text/html; charset=GBK", gbPage},
      {"<meta charset=\"x-nothing\">" + kBig5News, "", "<meta charset=\"x-nothing\">" + kBig5News},
      {"plain " + Utf8ToGb("中文"), "", "plain " + Utf8ToGb("中文")},
      // A meta element left open before the next one: its charset is rewritten once, and the
      // text after it stays whole.
      {"<meta http-equiv=\"Content-Type\" <meta charset=\"utf-8\">中文</head>", "",
       "<meta http-equiv=\"Content-Type\" <meta charset=\"gb2312\">" + Utf8ToGb("中文") + "</head>"},
  };
  for (const Case& c : cases) EXPECT_EQ(PageToCodePage936(c.page, c.contentType), c.expected) << c.page;
}

// The encoding name is replaced inside its own quotes, single or double, while the text is
// converted. A gbk feed keeps both its bytes and its declaration.
TEST(CharsetTest, FeedsInOtherEncodingsBecomeUtf8) {
  struct Case {
    std::string document;
    std::string expected;
  };
  std::string utf16Feed = "\xFF\xFE";
  // UTF-16LE holds an ASCII character as its byte followed by a zero. The braces build a
  // two-character string, because a C string would end at that zero.
  for (const char c : std::string_view("<?xml encoding='UTF-16'?>")) utf16Feed += std::string{c, '\0'};
  utf16Feed += "-N";  // 中
  const Case cases[] = {
      {"<?xml version=\"1.0\" encoding=\"Big5\"?><rss>" + kBig5News,
       "<?xml version=\"1.0\" encoding=\"utf-8\"?><rss>中文新聞"},
      {utf16Feed, "<?xml encoding='utf-8'?>中"},
      {"<?xml version=\"1.0\" encoding=\"gbk\"?><rss>", "<?xml version=\"1.0\" encoding=\"gbk\"?><rss>"},
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>中", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>中"},
      {"<rss version=\"2.0\">" + kBig5News, "<rss version=\"2.0\">" + kBig5News},  // no declaration
      {"<?xml encoding=\"x-nothing\"?>" + kBig5News, "<?xml encoding=\"x-nothing\"?>" + kBig5News},
  };
  for (const Case& c : cases) {
    // Where no value is returned the document itself is compared, so cases that need no conversion
    // expect their input back.
    EXPECT_EQ(FeedConvertedToUtf8(c.document).value_or(c.document), c.expected) << c.document;
  }
}

}  // namespace
}  // namespace quorlane
