#include "retrieval/url_parts.h"

#include <gtest/gtest.h>

#include <utility>

namespace quorlane {
namespace {

TEST(UrlWithoutCredentialsTest, OnlyTheUserPartGoes) {
  const std::pair<const char*, const char*> cases[] = {
      {"http://reader:s3cret@127.0.0.1:8080/feed.xml", "http://127.0.0.1:8080/feed.xml"},
      {"https://reader@127.0.0.1/", "https://127.0.0.1/"},
      {"http://127.0.0.1/mail@home.htm", "http://127.0.0.1/mail@home.htm"},
      {"http://127.0.0.1/?to=a@b", "http://127.0.0.1/?to=a@b"},
      {"no scheme@all", "no scheme@all"},
  };
  for (const auto& [url, shown] : cases) EXPECT_EQ(UrlWithoutCredentials(url), shown) << url;
}

TEST(SplitUrlTest, WhiteSpaceAroundGoesAndSpacesInsideAreEncoded) {
  struct Case {
    const char* url;
    const char* server;
    const char* objectPath;  // nullptr: the URL cannot be split
  };
  const Case cases[] = {
      {"http://a.example/x/y.htm?q=1#f", "a.example", "/x/y.htm?q=1"},
      {"\r\n\t http://a.example/x \n", "a.example", "/x"},
      {"http://a.example/x y.htm?q=a b", "a.example", "/x%20y.htm?q=a%20b"},
      {"http://a.example/\xD6\xD0.htm", "a.example", "/\xD6\xD0.htm"},  // other bytes as they are
      {"http://a.example/x\ty", "", nullptr},
      {"http://a example/", "", nullptr},
      {"  ", "", nullptr},
  };
  for (const Case& c : cases) {
    const std::optional<UrlParts> parts = SplitUrl(c.url);
    ASSERT_EQ(parts.has_value(), c.objectPath != nullptr) << c.url;
    if (!parts) continue;
    EXPECT_EQ(parts->server, c.server) << c.url;
    EXPECT_EQ(parts->objectPath, c.objectPath) << c.url;
  }
}

}  // namespace
}  // namespace quorlane
