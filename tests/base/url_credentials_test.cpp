// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/url_credentials.h"

#include <gtest/gtest.h>

#include <utility>

namespace quorlane {
namespace {

TEST(MaskUrlPasswordTest, OnlyThePasswordOfTheUserPartIsHidden) {
  const std::pair<const char*, const char*> cases[] = {
      {"http://reader:s3cret@127.0.0.1:8080/feed.xml", "http://reader:***@127.0.0.1:8080/feed.xml"},
      {"HTTPS://reader:s3cret@host", "HTTPS://reader:***@host"},
      {"http://reader:p@ss:w@host/?q=1", "http://reader:***@host/?q=1"},  // '@' and ':' in the password
      {"http://reader:@host/", "http://reader:***@host/"},
      {"http://:s3cret@host/", "http://:***@host/"},
      {"  http://reader:s3cret@host/\n", "  http://reader:***@host/\n"},
      // Nothing to hide.
      {"https://reader@127.0.0.1/", "https://reader@127.0.0.1/"},
      {"http://127.0.0.1/mail:x@home.htm", "http://127.0.0.1/mail:x@home.htm"},
      {"http://127.0.0.1/?to=a:b@c", "http://127.0.0.1/?to=a:b@c"},
      {"http://127.0.0.1#a:b@c", "http://127.0.0.1#a:b@c"},
      {"http://host:8080/feed.xml", "http://host:8080/feed.xml"},
      {"no scheme:at@all", "no scheme:at@all"},
      {"", ""},
  };
  for (const auto& [url, shown] : cases) EXPECT_EQ(MaskUrlPassword(url), shown) << url;
}

}  // namespace
}  // namespace quorlane
