// SPDX-License-Identifier: GPL-3.0-or-later
#include "retrieval/url_parts.h"

#include <gtest/gtest.h>

namespace quorlane {
namespace {

TEST(UrlCredentialsTest, TheUserPartIsReadDecoded) {
  struct Case {
    const char* url;
    const char* name;  // nullptr: the URL carries no credentials
    const char* password;
  };
  const Case cases[] = {
      {"http://reader:s3cret@127.0.0.1:8080/feed.xml", "reader", "s3cret"},
      {" http://reader:p%40ss%3Aw@host/a b.xml\n", "reader", "p@ss:w"},
      {"https://reader@127.0.0.1/", "reader", ""},
      {"http://127.0.0.1/mail@home.htm", nullptr, nullptr},
      {"http://127.0.0.1/?to=a:b@c", nullptr, nullptr},
      {"no scheme:at@all", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    Credentials credentials;
    ASSERT_EQ(UrlCredentials(c.url, credentials), c.name != nullptr) << c.url;
    if (c.name == nullptr) continue;
    EXPECT_EQ(credentials.name, c.name) << c.url;
    EXPECT_EQ(credentials.password, c.password) << c.url;
  }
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
