// SPDX-License-Identifier: GPL-3.0-or-later
#include "retrieval/direct_fetch.h"

#include <gtest/gtest.h>

#include "support/http_server.h"
#include "support/standard_routes.h"
#include "support/temp_dir.h"

namespace quorlane {
namespace {

class FakePrompt final : public CredentialsPrompt {
 public:
  bool AskCredentials(std::string_view server, Credentials& credentials) override {
    asked.emplace_back(server);
    if (!answer) return false;
    credentials.name = testing::kUserName;
    credentials.password = password;
    return true;
  }
  bool answer = false;
  std::string password{testing::kPassword};
  std::vector<std::string> asked;
};

class DirectFetchTest : public ::testing::Test {
 protected:
  DirectFetchTest() {
    testing::AddStandardRoutes(server_);
    server_.Start();
    limits_.lowSpeedTime = std::chrono::seconds(1);
  }
  int Fetch(const std::string& url) { return FetchUrlText(url, text_, prompt_, limits_); }

  testing::LocalHttpServer server_;
  FakePrompt prompt_;
  TransferLimits limits_ = DirectFetchLimits();
  std::string text_ = "left over";
};

TEST_F(DirectFetchTest, AnswersAndResults) {
  struct Case {
    std::string path;
    int result;
    std::string text;
  };
  const Case cases[] = {
      {"/feed.xml", 0, std::string(testing::kFeedBody)},
      {"/empty.xml", 0, ""},
      {"/missing.htm", 0, std::string(testing::kNotFoundBody)},  // an error page is a text too
      {"/redirect.htm", 0, std::string(testing::kFeedBody)},
      {"/content-location.htm", 0, std::string(testing::kFeedBody)},  // only "Location: " redirects
      {"/redirect-twice.htm", 2, ""},                                 // nothing is read of a redirection
      {"/redirect-lower.htm", 2, ""},
      {"/drop.htm", 2, std::string(1000, 'x')},
      {"/huge.htm", 2, std::string(limits_.bodyCap, 'h')},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Fetch(server_.Url(c.path)), c.result) << c.path;
    EXPECT_TRUE(text_ == c.text) << c.path << ": " << text_.substr(0, 80);
  }
  // The lower-case location was not followed; the directory-like path was not changed.
  EXPECT_EQ(server_.Hits("/feed.xml"), 3);
  EXPECT_EQ(server_.Hits("/missing.htm"), 1);
  EXPECT_EQ(Fetch(server_.Url("/china/news/")), 0);
  EXPECT_EQ(text_, "directory");
  EXPECT_TRUE(prompt_.asked.empty());
}

TEST_F(DirectFetchTest, TheRequestCarriesTheDialogsUserAgent) {
  ASSERT_EQ(Fetch(server_.Url("/feed.xml?x=1")), 0);
  const auto request = server_.LastRequest("/feed.xml");
  EXPECT_EQ(request.RequestLine(), "GET /feed.xml?x=1 HTTP/1.1");
  EXPECT_EQ(request.HeaderCount("User-Agent"), 1u);
  EXPECT_EQ(request.Header("User-Agent"), "ZUVI");
  EXPECT_EQ(request.Header("Accept"), "text/*");
  EXPECT_EQ(request.Header("Host"), "127.0.0.1:" + std::to_string(server_.Port()));
}

TEST_F(DirectFetchTest, UrlsThatAreNotHttpGiveOneWithoutTraffic) {
  for (const char* url : {"ftp://127.0.0.1/feed.xml", "not a url", ""}) {
    EXPECT_EQ(Fetch(url), 1) << url;
    EXPECT_EQ(text_, "") << url;
  }
  EXPECT_TRUE(server_.Requests().empty());
}

TEST_F(DirectFetchTest, AuthenticationAsksTheUserOnce) {
  EXPECT_EQ(Fetch(server_.Url("/private.xml")), 1);  // cancelled
  EXPECT_EQ(prompt_.asked, std::vector<std::string>{"127.0.0.1"});
  EXPECT_EQ(server_.Hits("/private.xml"), 1);

  prompt_.answer = true;
  EXPECT_EQ(Fetch(server_.Url("/private.xml")), 0);
  EXPECT_EQ(text_, testing::kPrivateBody);
  EXPECT_EQ(server_.LastRequest("/private.xml").Header("Authorization"), testing::kBasicLogin);

  // A wrong password is not asked again: the refusal page is what the dialog gets.
  prompt_.password = "wrong";
  EXPECT_EQ(Fetch(server_.Url("/private.xml")), 0);
  EXPECT_EQ(text_, "who are you");
  EXPECT_EQ(prompt_.asked.size(), 3u);
}

// An address with credentials of its own is fetched with them, also through a redirection on
// the same server; another server never gets them.
TEST_F(DirectFetchTest, TheCredentialsOfTheAddressAnswerTheServerWithoutAsking) {
  testing::LocalHttpServer other;
  testing::AddStandardRoutes(other);
  other.Start();
  testing::AddRedirectTo(server_, "/elsewhere.htm", other.Url("/private.xml"));
  EXPECT_EQ(Fetch(testing::LoginUrl(server_, "/private.xml")), 0);
  EXPECT_EQ(text_, testing::kPrivateBody);
  EXPECT_EQ(server_.LastRequest("/private.xml").Header("Authorization"), testing::kBasicLogin);
  EXPECT_EQ(Fetch(testing::LoginUrl(server_, "/private-redirect.htm")), 0);
  EXPECT_EQ(text_, testing::kPrivateBody);
  EXPECT_EQ(Fetch(testing::LoginUrl(server_, "/elsewhere.htm")), 2);
  EXPECT_EQ(other.Hits("/private.xml"), 1);
  EXPECT_EQ(other.LastRequest("/private.xml").Header("Authorization"), "");
  EXPECT_TRUE(prompt_.asked.empty());
}

TEST_F(DirectFetchTest, SilentAndClosedServersGiveTwo) {
  testing::SilentServer silent;
  EXPECT_EQ(Fetch(silent.Url("/feed.xml")), 2);
  EXPECT_EQ(text_, "");
  EXPECT_EQ(silent.Connections(), 1);
  const std::string closed = silent.Url("/feed.xml");
  silent.Stop();
  EXPECT_EQ(Fetch(closed), 2);
}

TEST_F(DirectFetchTest, HttpsIsAcceptedWithATrustedCertificateOnly) {
  testing::TempDir folder;
  const auto certificate = testing::MakeSelfSignedCertificate(folder.path().string());
  testing::LocalHttpServer secure(certificate.certificateFile, certificate.keyFile);
  testing::AddStandardRoutes(secure);
  secure.Start();
  EXPECT_EQ(Fetch(secure.Url("/feed.xml")), 2);
  EXPECT_EQ(secure.Hits("/feed.xml"), 0);
  limits_.caFile = certificate.certificateFile;
  EXPECT_EQ(Fetch(secure.Url("/feed.xml")), 0);
  EXPECT_EQ(text_, testing::kFeedBody);
}

// What the user is told of each way a fetch can end.
TEST_F(DirectFetchTest, TheOutcomeSaysWhyAFetchGaveNothing) {
  testing::SilentServer silent;
  testing::TempDir folder;
  const auto certificate = testing::MakeSelfSignedCertificate(folder.path().string());
  testing::LocalHttpServer secure(certificate.certificateFile, certificate.keyFile);
  testing::AddStandardRoutes(secure);
  secure.Start();
  const std::string port = std::to_string(secure.Port());
  const std::pair<std::string, std::string> cases[] = {
      {server_.Url("/feed.xml"), ""},
      {server_.Url("/missing.htm"), "HTTP 404 Not Found"},
      {server_.Url("/redirect-twice.htm"), "a redirection could not be followed"},
      {server_.Url("/huge.htm"), "body over the cap"},
      {server_.Url("/long-header.htm"), "header too long"},
      {server_.Url("/drop.htm"), "transfer failed: "},
      {silent.Url("/feed.xml"), "timed out after "},
      {"http://127.0.0.1:1/feed.xml", "cannot connect to 127.0.0.1:1"},
      {secure.Url("/feed.xml"), "certificate refused by 127.0.0.1:" + port},
      {"ftp://127.0.0.1/feed.xml", "not an http or https address"},
  };
  for (const auto& [url, description] : cases) {
    FetchOutcome outcome;
    FetchUrlText(url, text_, prompt_, outcome, limits_);
    const std::string told = DescribeFetchOutcome(outcome);
    EXPECT_EQ(told.substr(0, description.size()), description) << url;
    EXPECT_EQ(outcome.Ok(), description.empty()) << url;
  }
}

TEST(FetchOutcomeTest, TheStatusTextIsTheRestOfTheStatusLine) {
  EXPECT_EQ(StatusLineText("HTTP/1.1 404 Not Found\r\nServer: x\r\n"), "Not Found");
  EXPECT_EQ(StatusLineText("HTTP/1.1 200 OK\r\n"), "OK");
  EXPECT_EQ(StatusLineText("HTTP/2 204\r\n"), "");
  EXPECT_EQ(StatusLineText(""), "");
}

}  // namespace
}  // namespace quorlane
