// SPDX-License-Identifier: GPL-3.0-or-later
#include "feeds/url_resolve.h"

#include <gtest/gtest.h>

#include <utility>

namespace quorlane {
namespace {

TEST(ResolveUrlTest, RelativeReferencesFollowTheBase) {
  struct Case {
    const char* base;
    const char* reference;
    const char* resolved;
  };
  const Case cases[] = {
      {"http://a.example/news/list.htm", "1.htm", "http://a.example/news/1.htm"},
      {"http://a.example/news/list.htm", "/1.htm", "http://a.example/1.htm"},
      {"http://a.example/news/list.htm", "../x/1.htm", "http://a.example/x/1.htm"},
      {"http://a.example/news/", "http://b.example/2.htm", "http://b.example/2.htm"},
      // An absolute reference stays as written.
      {"http://a.example/news/", "HTTP://B.example", "HTTP://B.example"},
      {"http://a.example/news/", "http://b.example/x/../2.htm#f", "http://b.example/x/../2.htm#f"},
      {"http://a.example/news/", "mailto:news@a.example", "mailto:news@a.example"},
      {"http://a.example/news/", "//b.example/3.htm", "http://b.example/3.htm"},
      {"http://a.example/news/", "a:b/c.htm", "a:b/c.htm"},
      {"http://a.example/news/", "./a:b.htm", "http://a.example/news/a:b.htm"},
      {"http://a.example/news/", "?page=2", "http://a.example/news/?page=2"},
      {"", "1.htm", "1.htm"},
      {"not a url", "1.htm", "1.htm"},
  };
  for (const Case& c : cases) EXPECT_EQ(ResolveUrl(c.base, c.reference), c.resolved) << c.reference;
}

TEST(NormalizeUrlTest, AddressesOfOnePageGetOneForm) {
  const std::pair<const char*, const char*> cases[] = {
      {"http://portal.example/news/art.html", "http://portal.example/news/art.html"},
      {"http://portal.example/news/art.html#a", "http://portal.example/news/art.html"},
      {"http://portal.example/news/x/../art.html", "http://portal.example/news/art.html"},
      {"http://portal.example/news/./x/./../art.html#b", "http://portal.example/news/art.html"},
      {"HTTP://Portal.EXAMPLE/News/Art.HTML", "http://portal.example/News/Art.HTML"},
      {"http://portal.example/../../art.html", "http://portal.example/art.html"},
      {"http://portal.example/a.php?ID=Q#frag", "http://portal.example/a.php?ID=Q"},
      {"http://Reader:S3cret@Portal.example:8080/a.htm", "http://Reader:S3cret@portal.example:8080/a.htm"},
      {"http://portal.example", "http://portal.example/"},
      // Bytes above ASCII and spaces stay as written.
      {"http://portal.example/\xD6\xD0/a b.htm#x", "http://portal.example/\xD6\xD0/a b.htm"},
      {"http://[::1]:8080/X/../Y.htm", "http://[::1]:8080/Y.htm"},
      // What cannot be read as an absolute URL is left alone.
      {"news/../art.html#a", "news/../art.html#a"},
      {" http://portal.example/a.htm", " http://portal.example/a.htm"},
      {"javascript:void(0)", "javascript:void(0)"},
      {"", ""},
  };
  for (const auto& [url, normalized] : cases) EXPECT_EQ(NormalizeUrl(url), normalized) << url;
}

}  // namespace
}  // namespace quorlane
