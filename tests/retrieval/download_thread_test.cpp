// SPDX-License-Identifier: GPL-3.0-or-later
#include "retrieval/download_thread.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <stdexcept>

#include "base/codepage.h"
#include "retrieval/internet_errors.h"
#include "support/capture_diagnostics.h"
#include "support/http_server.h"
#include "support/recording_sink.h"
#include "support/standard_routes.h"
#include "support/temp_dir.h"

namespace quorlane {
namespace {

using testing::LocalHttpServer;
// Tests reserve a place for every worker they make, as the manager does; the limit is never met.
constexpr int kManyWorkers = 1000;

class NoHooks final : public DownloadHooks {
 public:
  void TakeDocument(DownloadJob&) override {}
  void AfterDownload(DownloadJob&) override {}
};

// The bytes of a gzip member that holds text.
std::string Gzip(const std::string& text) {
  z_stream stream{};
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("zlib refuses gzip");
  }
  std::string out(deflateBound(&stream, text.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// A port on 127.0.0.1 where nothing listens.
int ClosedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                     ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
  ::close(fd);
  if (!bound) throw std::runtime_error("cannot find a free local port");
  return ntohs(address.sin_port);
}

class DownloadThreadTest : public ::testing::Test {
 protected:
  DownloadThreadTest() {
    testing::AddStandardRoutes(server_);
    server_.Start();
    limits_.lowSpeedTime = std::chrono::seconds(1);
    limits_.retryPause = std::chrono::milliseconds(10);
  }

  std::unique_ptr<CDownloadThread> Worker(std::string url) {
    EXPECT_TRUE(workers_.Reserve(kManyWorkers));
    auto job = std::make_unique<DownloadJob>();
    job->url = std::move(url);
    return std::make_unique<CDownloadThread>(
        std::move(job), WorkerContext{sink_, hooks_, limits_, stop_, workers_, diagnostics_});
  }

  // Runs the fetch sequence of one job; the worker is kept for inspection.
  std::unique_ptr<CDownloadThread> Fetch(const std::string& url, bool* fetched) {
    auto worker = Worker(url);
    *fetched =
        worker->CreateSession() && worker->PrepareUrl(worker->Job()) && worker->FetchBody(worker->Job());
    return worker;
  }

  LocalHttpServer server_;
  testing::RecordingStatusSink sink_;
  NoHooks hooks_;
  TransferLimits limits_;
  CStopSignal stop_;
  testing::CaptureDiagnostics diagnostics_;
  CWorkerCount workers_{diagnostics_};
};

TEST_F(DownloadThreadTest, PrepareUrlSplitsAndAppliesTheSlashRules) {
  struct Case {
    std::string url;
    bool ok;
    std::string url_after;
    std::string objectPath;
    InternetService service;
    uint16_t port;
  };
  const Case cases[] = {
      {"http://news.example", true, "http://news.example/", "/", InternetService::kHttp, 80},
      {"http://news.example/china/news", true, "http://news.example/china/news", "/china/news/",
       InternetService::kHttp, 80},
      {"http://news.example/china/news/", true, "http://news.example/china/news/", "/china/news/",
       InternetService::kHttp, 80},
      {"http://news.example:8080/a/b.html", true, "http://news.example:8080/a/b.html", "/a/b.html",
       InternetService::kHttp, 8080},
      {"https://news.example/rss.xml?c=1", true, "https://news.example/rss.xml?c=1", "/rss.xml?c=1",
       InternetService::kHttps, 443},
      {"ftp://files.example/x.txt", true, "ftp://files.example/x.txt", "/x.txt", InternetService::kFtp, 21},
      // The slash rule applies to the path before the query, and never to a path with a query.
      {"http://news.example/n?cmd=1&tn=rss", true, "http://news.example/n?cmd=1&tn=rss", "/n?cmd=1&tn=rss",
       InternetService::kHttp, 80},
      {"http://news.example?x=1", true, "http://news.example/?x=1", "/?x=1", InternetService::kHttp, 80},
      {"http://news.example/a.b/n?x=1#top", true, "http://news.example/a.b/n?x=1#top", "/a.b/n?x=1",
       InternetService::kHttp, 80},
      // White space around the address goes; a space inside it is sent encoded.
      {"\n    http://news.example/china/news\n  ", true, "http://news.example/china/news", "/china/news/",
       InternetService::kHttp, 80},
      {"http://news.example/a b/c d.html?q=x y", true, "http://news.example/a b/c d.html?q=x y",
       "/a%20b/c%20d.html?q=x%20y", InternetService::kHttp, 80},
      {"", false, "", "", InternetService::kUnknown, 0},
      {" \t ", false, "", "", InternetService::kUnknown, 0},
      {"no scheme at all", false, "no scheme at all/", "", InternetService::kUnknown, 0},
      {"http://news.ex ample/", false, "http://news.ex ample/", "", InternetService::kUnknown, 0},
  };
  for (const Case& c : cases) {
    auto worker = Worker(c.url);
    DownloadJob& job = worker->Job();
    EXPECT_EQ(worker->PrepareUrl(job), c.ok) << c.url;
    EXPECT_EQ(job.url, c.url_after) << c.url;
    if (!c.ok) continue;
    EXPECT_EQ(job.parts.server, c.url.starts_with("ftp") ? "files.example" : "news.example") << c.url;
    EXPECT_EQ(job.parts.objectPath, c.objectPath) << c.url;
    EXPECT_EQ(job.parts.service, c.service) << c.url;
    EXPECT_EQ(job.parts.port, c.port) << c.url;
  }
}

TEST_F(DownloadThreadTest, AnAddressThatCannotBeReadIsLogged) {
  for (const char* url : {"http://reader:s3cret@news.ex ample/", "http://news.example/a\tb"}) {
    auto worker = Worker(url);
    EXPECT_FALSE(worker->PrepareUrl(worker->Job())) << url;
  }
  EXPECT_EQ(
      diagnostics_.Lines(),
      (std::vector<std::string>{"Unreadable address, not downloaded: http://reader:***@news.ex ample/\n",
                                "Unreadable address, not downloaded: http://news.example/a\tb\n"}));
  auto worker = Worker("");
  EXPECT_FALSE(worker->PrepareUrl(worker->Job()));
  EXPECT_EQ(diagnostics_.Lines().size(), 2u);  // no address, nothing to log
}

TEST_F(DownloadThreadTest, FetchSendsOneGetWithTheHeaderBlockToTheUrlsOwnPort) {
  bool fetched = false;
  auto worker = Fetch(server_.Url("/feed.xml"), &fetched);
  ASSERT_TRUE(fetched);
  ASSERT_TRUE(worker->Job().body);
  EXPECT_EQ(*worker->Job().body, testing::kFeedBody);
  ASSERT_EQ(server_.Hits("/feed.xml"), 1);
  const auto request = server_.LastRequest("/feed.xml");
  EXPECT_EQ(request.RequestLine(), "GET /feed.xml HTTP/1.1");
  EXPECT_EQ(request.HeaderCount("User-Agent"), 1u);
  EXPECT_EQ(request.Header("User-Agent"), "Quorlane");
  EXPECT_EQ(request.HeaderCount("Accept"), 1u);
  EXPECT_EQ(request.Header("Accept"), "text/*");
  EXPECT_EQ(request.Header("Host"), "127.0.0.1:" + std::to_string(server_.Port()));
}

TEST_F(DownloadThreadTest, ThePreparedPathIsWhatTheServerSees) {
  bool fetched = false;
  auto root = Fetch("http://127.0.0.1:" + std::to_string(server_.Port()), &fetched);
  ASSERT_TRUE(fetched);
  EXPECT_EQ(*root->Job().body, "root");
  auto directory = Fetch(server_.Url("/china/news"), &fetched);
  ASSERT_TRUE(fetched);
  EXPECT_EQ(*directory->Job().body, "directory");
  EXPECT_EQ(server_.LastRequest("/china/news/").target, "/china/news/");
  EXPECT_EQ(server_.Hits("/china/news"), 0);
}

TEST_F(DownloadThreadTest, QueriesAndSpacesReachTheServerAsWritten) {
  struct Case {
    std::string url;
    std::string target;
    std::string body;
  };
  const std::string root = "http://127.0.0.1:" + std::to_string(server_.Port());
  const Case cases[] = {
      {server_.Url("/n?cmd=1&tn=rss"), "/n?cmd=1&tn=rss", "dynamic"},
      {root + "?x=1", "/?x=1", "root"},
      {"\n  " + server_.Url("/spaced name.htm") + "  \n", "/spaced%20name.htm", "spaced"},
  };
  for (const Case& c : cases) {
    bool fetched = false;
    auto worker = Fetch(c.url, &fetched);
    ASSERT_TRUE(fetched) << c.url;
    EXPECT_EQ(*worker->Job().body, c.body) << c.url;
    const std::vector<testing::RecordedRequest> requests = server_.Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().target, c.target) << c.url;
  }
}

// A server that sends too little, or sends for too long, ends the download; a read that fails
// is not tried again.
TEST_F(DownloadThreadTest, SlowAndEndlessTransfersEnd) {
  bool fetched = true;
  auto slow = Fetch(server_.Url("/trickle.htm"), &fetched);
  EXPECT_FALSE(fetched);
  EXPECT_FALSE(slow->Job().body);
  EXPECT_EQ(server_.Hits("/trickle.htm"), 1);

  limits_.totalTimeout = std::chrono::milliseconds(1000);
  fetched = true;
  auto endless = Fetch(server_.Url("/stream.htm"), &fetched);
  EXPECT_FALSE(fetched);
  EXPECT_EQ(server_.Hits("/stream.htm"), 1);
}

TEST_F(DownloadThreadTest, ResultsOfTheStandardAnswers) {
  struct Case {
    std::string path;
    bool fetched;
    std::optional<std::string> body;
    int hits;             // requests the server saw for the path
    std::string outcome;  // how the job tells its end, up to its first varying part
  };
  const Case cases[] = {
      {"/empty.xml", true, std::nullopt, 1, ""},
      {"/redirect.htm", true, std::string(testing::kFeedBody), 1, ""},
      {"/redirect-twice.htm", true, std::string(testing::kFeedBody), 1, ""},
      {"/missing.htm", false, std::nullopt, 1, "HTTP 404 Not Found"},
      {"/drop.htm", false, std::nullopt, 1, "transfer failed: "},  // a read failure is not retried
      {"/huge.htm", false, std::nullopt, 1, "body over the cap"},
      // More than ten redirections fail the send, which is retried once on a fresh session.
      {"/redirect-loop.htm", false, std::nullopt, 22, "too many redirections"},
  };
  for (const Case& c : cases) {
    bool fetched = false;
    auto worker = Fetch(server_.Url(c.path), &fetched);
    EXPECT_EQ(fetched, c.fetched) << c.path;
    EXPECT_EQ(worker->Job().body, c.body) << c.path;
    EXPECT_EQ(server_.Hits(c.path), c.hits) << c.path;
    const std::string told = DescribeFetchOutcome(worker->Job().outcome);
    EXPECT_EQ(told.substr(0, c.outcome.size()), c.outcome) << c.path;
    EXPECT_EQ(worker->Job().outcome.Ok(), c.outcome.empty()) << c.path << ": " << told;
  }
}

TEST_F(DownloadThreadTest, AnOverLongHeaderLineIsToldAsSuch) {
  bool fetched = true;
  auto worker = Fetch(server_.Url("/long-header.htm"), &fetched);
  EXPECT_FALSE(fetched);
  EXPECT_FALSE(worker->Job().body);
  EXPECT_EQ(DescribeFetchOutcome(worker->Job().outcome), "header too long");
}

// The credentials written in an address reach its server as Basic authentication, through a
// redirection on the same server too, and never go to another one.
TEST_F(DownloadThreadTest, TheCredentialsOfTheAddressGoToItsServerOnly) {
  LocalHttpServer other;
  testing::AddStandardRoutes(other);
  other.Start();
  testing::AddRedirectTo(server_, "/elsewhere.htm", other.Url("/private.xml"));
  const std::string basic(testing::kBasicLogin);
  struct Case {
    std::string url;
    LocalHttpServer* answering;  // the server whose /private.xml answers last
    bool fetched;
    std::string authorization;
  };
  const Case cases[] = {
      {testing::LoginUrl(server_, "/private.xml"), &server_, true, basic},
      {testing::LoginUrl(server_, "/private-redirect.htm"), &server_, true, basic},
      {testing::LoginUrl(server_, "/elsewhere.htm"), &other, false, ""},  // another port is another server
      {server_.Url("/private.xml"), &server_, false, ""},
  };
  for (const Case& c : cases) {
    bool fetched = !c.fetched;
    auto worker = Fetch(c.url, &fetched);
    EXPECT_EQ(fetched, c.fetched) << c.url;
    if (c.fetched) {
      EXPECT_EQ(worker->Job().body, testing::kPrivateBody) << c.url;
    }
    EXPECT_EQ(c.answering->LastRequest("/private.xml").Header("Authorization"), c.authorization) << c.url;
  }
  for (const auto& [pane, text] : sink_.Texts()) {
    EXPECT_EQ(text.find(testing::kPassword), std::string::npos) << pane << ": " << text;
  }
}

TEST_F(DownloadThreadTest, SendGetGivesTheStatusOrAnInternetErrorCode) {
  auto worker = Worker("");
  UrlParts target{InternetService::kHttp, "127.0.0.1", "/missing.htm", static_cast<uint16_t>(server_.Port())};
  EXPECT_EQ(worker->SendGet(target), 1u);  // no session yet
  ASSERT_TRUE(worker->CreateSession());
  EXPECT_EQ(worker->SendGet(target), 404u);
  target.objectPath = "/redirect-loop.htm";
  EXPECT_EQ(worker->SendGet(target), kErrorRedirectFailed);
  EXPECT_EQ(worker->SendGet({InternetService::kHttp, "127.0.0.1", "", 80}), 0u);
  ASSERT_TRUE(worker->CreateSession());
  EXPECT_EQ(worker->SendGet({InternetService::kHttp, "127.0.0.1", "/", static_cast<uint16_t>(ClosedPort())}),
            kErrorCannotConnect);
}

TEST_F(DownloadThreadTest, PiecesAreCutAtANulByte) {
  bool fetched = false;
  auto worker = Fetch(server_.Url("/nul.htm"), &fetched);
  ASSERT_TRUE(fetched);
  // The first piece of 4095 bytes ends at the NUL; the second piece arrives whole.
  EXPECT_EQ(*worker->Job().body, std::string(testing::kNulAt, 'a') +
                                     std::string(testing::kNulBodyLength - CDownloadThread::kPieceSize, 'a'));
}

TEST_F(DownloadThreadTest, CompressedBodiesAreDecodedAndTheCapCountsDecodedBytes) {
  limits_.bodyCap = size_t{1} << 20;
  // Megabytes of decoding can pause a transfer for over a second on a loaded machine (the
  // ThreadSanitizer build runs several times slower); only the silent-server test needs 1 s.
  limits_.lowSpeedTime = std::chrono::seconds(10);
  const std::string page = "<html>" + std::string(5000, 'x') + "</html>";
  const std::string bomb(limits_.bodyCap * 4, ' ');  // a few kilobytes once compressed
  for (const auto& [path, text] : {std::pair{"/page.htm", &page}, std::pair{"/bomb.htm", &bomb}}) {
    server_.Get(path, [zipped = Gzip(*text)](const httplib::Request&, httplib::Response& response) {
      response.set_header("Content-Encoding", "gzip");
      response.set_content(zipped, "text/html");
    });
  }
  bool fetched = false;
  auto worker = Fetch(server_.Url("/page.htm"), &fetched);
  ASSERT_TRUE(fetched);
  EXPECT_EQ(worker->Job().body, page);
  const std::string offered = server_.LastRequest("/page.htm").Header("Accept-Encoding");
  EXPECT_NE(offered.find("gzip"), std::string::npos) << offered;
  EXPECT_NE(offered.find("deflate"), std::string::npos) << offered;
  auto bombed = Fetch(server_.Url("/bomb.htm"), &fetched);
  EXPECT_FALSE(fetched);
  EXPECT_FALSE(bombed->Job().body);
  EXPECT_EQ(server_.Hits("/bomb.htm"), 1);
}

TEST_F(DownloadThreadTest, TheContentTypeIsKeptAndUtf16BodiesStayWhole) {
  const std::string utf16("\xFF\xFE<\0a\0>\0", 8);
  server_.Get("/utf16.htm", [&utf16](const httplib::Request&, httplib::Response& response) {
    response.set_content(utf16, "text/html; charset=UTF-16");
  });
  bool fetched = false;
  auto worker = Fetch(server_.Url("/utf16.htm"), &fetched);
  ASSERT_TRUE(fetched);
  EXPECT_EQ(worker->Job().body, utf16);
  EXPECT_EQ(worker->Job().contentType, "text/html; charset=UTF-16");
  auto feed = Fetch(server_.Url("/feed.xml"), &fetched);
  EXPECT_EQ(feed->Job().contentType, "text/html");
}

// Hands out stored validators and records what comes back.
class ConditionalHooks final : public DownloadHooks {
 public:
  void TakeDocument(DownloadJob& job) override { taken.push_back(job.validators); }
  void AfterDownload(DownloadJob&) override {}
  HttpValidators ChannelValidators(const DownloadJob&) override {
    ++asked;
    return stored;
  }
  void TakeNotModified(DownloadJob& job) override {
    EXPECT_FALSE(job.body);
    ++unchanged;
  }
  HttpValidators stored;
  int asked = 0;
  int unchanged = 0;
  std::vector<HttpValidators> taken;
};

TEST_F(DownloadThreadTest, ChannelDocumentsAreAskedForOnlyWhenTheyChanged) {
  static constexpr char kModified[] = "Tue, 01 Mar 2005 10:00:00 GMT";
  std::atomic<int> full{0};
  std::atomic<int> notModified{0};
  server_.Get("/cond.xml", [&](const httplib::Request& request, httplib::Response& response) {
    if (request.get_header_value("If-None-Match") == "\"v1\"" ||
        request.get_header_value("If-Modified-Since") == kModified) {
      ++notModified;
      response.status = 304;
      return;
    }
    ++full;
    response.set_header("ETag", "\"v1\"");
    response.set_header("Last-Modified", kModified);
    response.set_content(std::string(testing::kFeedBody), "text/xml");
  });
  struct Case {
    const char* what;
    std::string title;
    HttpValidators stored;
    bool changed;  // a 200 with the document, else a 304
    std::string ifNoneMatch;
    std::string ifModifiedSince;
  };
  const Case cases[] = {
      {"first download", "", {}, true, "", ""},
      {"unchanged", "", {"\"v1\"", kModified}, false, "\"v1\"", kModified},
      {"by date only", "", {"", kModified}, false, "", kModified},
      {"another version", "", {"\"v0\"", ""}, true, "\"v0\"", ""},
      {"article page", "headline", {"\"v1\"", kModified}, true, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ConditionalHooks hooks;
    hooks.stored = c.stored;
    auto job = std::make_unique<DownloadJob>();
    job->url = server_.Url("/cond.xml");
    job->title = c.title;
    EXPECT_TRUE(workers_.Reserve(kManyWorkers));
    const int fullBefore = full;
    CDownloadThread(std::move(job), WorkerContext{sink_, hooks, limits_, stop_, workers_, diagnostics_})
        .RunDownloadJob();
    EXPECT_EQ(hooks.asked, c.title.empty() ? 1 : 0);
    EXPECT_EQ(full - fullBefore, c.changed ? 1 : 0);
    EXPECT_EQ(hooks.unchanged, c.changed ? 0 : 1);
    ASSERT_EQ(hooks.taken.size(), c.changed ? 1u : 0u);
    for (const HttpValidators& validators : hooks.taken) {
      EXPECT_EQ(validators.etag, "\"v1\"");
      EXPECT_EQ(validators.lastModified, kModified);
    }
    const auto request = server_.LastRequest("/cond.xml");
    EXPECT_EQ(request.Header("If-None-Match"), c.ifNoneMatch);
    EXPECT_EQ(request.Header("If-Modified-Since"), c.ifModifiedSince);
    EXPECT_EQ(request.Header("Accept"), "text/*");
  }
  EXPECT_EQ(full, 3);
  EXPECT_EQ(notModified, 2);
}

TEST_F(DownloadThreadTest, A304WithoutAConditionalRequestIsAFailure) {
  server_.Get("/stale.xml",
              [](const httplib::Request&, httplib::Response& response) { response.status = 304; });
  bool fetched = true;
  auto worker = Fetch(server_.Url("/stale.xml"), &fetched);
  EXPECT_FALSE(fetched);
  EXPECT_FALSE(worker->Job().notModified);
}

TEST_F(DownloadThreadTest, ASilentServerTimesOutAndIsTriedExactlyOnceMore) {
  testing::SilentServer silent;
  auto worker = Worker(silent.Url("/feed.xml"));
  ASSERT_TRUE(worker->CreateSession());
  ASSERT_TRUE(worker->PrepareUrl(worker->Job()));
  EXPECT_EQ(worker->SendGet(worker->Job().parts), kErrorTimeout);
  EXPECT_EQ(silent.Connections(), 2);
  EXPECT_FALSE(worker->Job().body);
}

TEST_F(DownloadThreadTest, HttpsIsSpokenAndASelfSignedCertificateIsRefused) {
  testing::TempDir folder;
  const auto certificate = testing::MakeSelfSignedCertificate(folder.path().string());
  LocalHttpServer secure(certificate.certificateFile, certificate.keyFile);
  testing::AddStandardRoutes(secure);
  secure.Start();

  bool fetched = true;
  auto refused = Fetch(secure.Url("/feed.xml"), &fetched);
  EXPECT_FALSE(fetched);
  EXPECT_EQ(secure.Hits("/feed.xml"), 0);

  limits_.caFile = certificate.certificateFile;  // now the certificate is trusted
  auto trusted = Fetch(secure.Url("/feed.xml"), &fetched);
  ASSERT_TRUE(fetched);
  EXPECT_EQ(*trusted->Job().body, testing::kFeedBody);
}

TEST_F(DownloadThreadTest, StatusTextsFollowTheRequest) {
  bool fetched = false;
  {
    auto worker = Fetch(server_.Url("/redirect.htm"), &fetched);
    ASSERT_TRUE(fetched);
    EXPECT_EQ(worker->Session()->UrlText(), "127.0.0.1/redirect.htm");
  }
  const std::string prefix = Utf8ToGb("状态: ");
  std::vector<std::string> states;
  for (const std::string& text : sink_.Pane(0)) {
    ASSERT_EQ(text.rfind(prefix, 0), 0u) << text;
    const std::string state = text.substr(prefix.size());
    if (states.empty() || states.back() != state) states.push_back(state);
  }
  // The server closes every connection after its answer, so the redirection opens a second one.
  const char* connect[] = {"解析 127.0.0.1 完成", "正在连接服务器", "连接到服务器",
                           "正在发送请求",        "请求发送完成",   "正在接收响应"};
  const char* close[] = {"正在关闭连接", "连接已关闭"};
  std::vector<std::string> expected = {Utf8ToGb("连接已建立"), Utf8ToGb("正在解析 127.0.0.1")};
  auto add = [&](auto& texts) {
    for (const char* text : texts) expected.push_back(Utf8ToGb(text));
  };
  add(connect);
  expected.push_back(Utf8ToGb("重定向"));
  add(close);
  add(connect);
  add(close);
  for (const char* text : {"响应接收完成", "请求完成", "正在关闭连接"}) expected.push_back(Utf8ToGb(text));
  EXPECT_EQ(states, expected);
  const auto connection = sink_.Pane(1);
  ASSERT_FALSE(connection.empty());
  EXPECT_EQ(connection.front(), Utf8ToGb("连接: ") + "127.0.0.1/redirect.htm");
}

}  // namespace
}  // namespace quorlane
