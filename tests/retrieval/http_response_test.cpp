// SPDX-License-Identifier: GPL-3.0-or-later
#include "retrieval/http_response.h"

#include <gtest/gtest.h>

namespace quorlane {
namespace {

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
