#include "retrieval/curl_support.h"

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

// No server holds a download for ever: too little in the low-speed time, or too long in all.
TEST(TransferLimitsTest, EveryDownloadIsBounded) {
  const TransferLimits limits;
  EXPECT_EQ(limits.lowSpeedBytes, 1024);
  EXPECT_EQ(limits.lowSpeedTime, std::chrono::seconds(30));
  EXPECT_EQ(limits.totalTimeout, std::chrono::seconds(120));
  EXPECT_EQ(DirectFetchLimits().totalTimeout, std::chrono::seconds(120));
}

TEST(HttpResponseTest, OnlyTheLastHeaderBlockCounts) {
  HttpResponse response(8);
  for (const char* line : {"HTTP/1.1 302 Found\r\n", "Location: /b\r\n", "\r\n"})
    response.TakeHeaderLine(line);
  EXPECT_TRUE(response.headersComplete);
  EXPECT_TRUE(response.IsRedirect());
  EXPECT_FALSE(response.Answered(true));
  EXPECT_TRUE(response.Answered(false));
  EXPECT_TRUE(response.TakeBody("moved"));
  response.TakeHeaderLine("HTTP/1.1 200 OK\r\n");
  EXPECT_FALSE(response.headersComplete);
  EXPECT_EQ(response.rawHeaders, "HTTP/1.1 200 OK\r\n");
  EXPECT_TRUE(response.body.empty());
  response.TakeHeaderLine("\r\n");
  EXPECT_EQ(response.status, 200);
  EXPECT_TRUE(response.Answered(true));
  EXPECT_TRUE(response.TakeBody("12345678"));
  EXPECT_FALSE(response.TakeBody("9"));  // over the cap
  EXPECT_EQ(response.body, "12345678");
}

}  // namespace
}  // namespace quorlane
