// SPDX-License-Identifier: GPL-3.0-or-later
// The whole news pipeline: channels fetched from a local server by the real download workers,
// dispatched, stored, harvested, announced and marked in the channel tree.
#include <gtest/gtest.h>

#include <atomic>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <thread>

#include "base/settings.h"
#include "core/runtime/vellora_app.h"
#include "newsproc/boilerplate.h"
#include "newsproc/test_helpers.h"
#include "store/statements.h"
#include "support/app_insides.h"
#include "support/http_server.h"
#include "support/recording_sink.h"
#include "support/temp_dir.h"

namespace quorlane {
namespace {

using namespace std::chrono_literals;
using testing::Gb;
using testing::Repeat;

// 2005-03-01 10:00:00 in UTC+8.
constexpr TimeValue kNow = 1109642400;
// Feeds and pages are written before the server has its port, so links carry this mark until a
// request is answered.
constexpr std::string_view kHost = "@HOST@";

// A GB2312 article page: the headline in its own element, a date in the visible text, and
// main text unless shortText.
std::string ArticlePage(const std::string& headline, const std::string& date, bool shortText = false) {
  // The repeated sentence is 8 characters, so a normal page has 320 characters of main text and a
  // short one 40. The title element holds the site's name, not the headline, so a title taken from
  // there would show up in the tests.
  return "<html><head><title>" + Gb("新闻中心") + "</title></head><body><h1>" + headline + "</h1><p>" + date +
         "</p><p>" + Repeat(Gb("这是正文的内容。"), shortText ? 5 : 40) + "</p></body></html>";
}

std::string Anchor(const std::string& url, const std::string& text) {
  return "<a href=\"" + url + "\">" + text + "</a>";
}

std::string Rss2Item(const std::string& title, const std::string& link, const std::string& description) {
  // The date is one hour before kNow. Title, link and description go in unescaped, so the caller
  // passes text without XML special characters.
  return "<item><title>" + title + "</title><link>" + link + "</link><description>" + description +
         "</description><pubDate>Tue, 01 Mar 2005 09:00:00 +0800</pubDate></item>";
}

std::string Rss2Feed(const std::string& encoding, const std::string& items) {
  // The encoding is only written into the declaration; the bytes of items are not converted.
  // Callers pass Gb text with "GB2312" and plain literals with "UTF-8".
  return "<?xml version=\"1.0\" encoding=\"" + encoding +
         "\"?><rss version=\"2.0\"><channel><title>t</title>" + items + "</channel></rss>";
}

class PipelineTest : public ::testing::Test {
 protected:
  PipelineTest() {
    // POSIX counts zones west of Greenwich as positive, so "CST-8" means eight hours ahead of UTC.
    // Stored times are expected in this zone.
    setenv("TZ", "CST-8", 1);
    tzset();
    // Two workers are enough to have downloads run side by side, and few enough that a page with
    // 20 links makes some of them wait.
    WriteSetting(profile, settings::kThreadNumber, 2);
  }
  ~PipelineTest() override {
    // The application goes first, while the server still answers, so its workers are not left with
    // requests to a stopped server. A test that has reset the application itself leaves nothing to
    // shut down here.
    if (app) app->Shutdown();
    server.Stop();
  }

  // Serves body at path, with every "@HOST@" naming the server (its port is known once started).
  void Serve(const std::string& path, std::string body) {
    // The host mark is replaced anew for each request, when the port is known. Feeds also go out
    // as text/html, so the pipeline has to tell a feed from a page by its content.
    server.Get(path, [this, body = std::move(body)](const httplib::Request&, httplib::Response& response) {
      response.set_content(Hosted(body), "text/html");
    });
  }
  std::string Hosted(std::string text) const {
    // The search goes on from the start of the inserted address, which does not contain the mark,
    // so the loop ends. The address comes without a final slash, which is why the texts write
    // "@HOST@/...".
    for (size_t at = text.find(kHost); at != std::string::npos; at = text.find(kHost, at)) {
      text.replace(at, kHost.size(), Url(""));
    }
    return text;
  }
  std::string Url(const std::string& path) const { return server.Url(path); }

  // Starts the server and the application with these channels (top level, in this order)
  // and waits for the first list load.
  void Start(const std::vector<std::pair<std::string, std::string>>& channels) {
    // Url needs the port, so the server starts before a channel address is built. Tests register
    // their pages before calling Start.
    server.Start();
    TransferLimits limits;
    // Short limits and a short retry pause let a download that fails end well before the 30
    // seconds that Await allows.
    limits.connectTimeout = 2000ms;
    limits.lowSpeedTime = 5s;
    limits.totalTimeout = 5000ms;
    limits.retryPause = 10ms;
    app = std::make_unique<CVelloraApp>(
        profile, status,
        CVelloraApp::Options{DataFolder{dir.path()}, "", limits, [] { return kNow; }, &diagnostics,
                             [this](const ChannelResult& result) { results.push_back(result); }});
    ASSERT_TRUE(app->StoreOpen()) << app->StoreError();
    for (const auto& [path, name] : channels) {
      // Channels go straight into the database of the running application, so the tree has to be
      // reloaded before it shows them.
      EXPECT_TRUE(
          AddChannel(InsideOf(*app).channels, InsideOf(*app).locks.database, Url(path), Gb(name), "0"));
    }
    ASSERT_TRUE(app->ReloadChannelTree().Ok());
    app->ShowAllNews();
    InsideOf(*app).loader.Wait();
    ASSERT_TRUE(app->Ready());
  }

  // Polls done until it holds or a deadline passes, driving the two ticks when ticking.
  bool Await(const std::function<bool()>& done, bool ticking = true) {
    // A steady clock keeps the deadline right even if the system time is changed. A timeout
    // returns false, so the caller's assertion fails instead of the test hanging.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      if (ticking) {
        // The test drives these two ticks itself; without them a refresh that was asked for would
        // not move on.
        app->SchedulerTick();
        app->JobQueueTick();
      }
      std::this_thread::sleep_for(2ms);
    }
    return true;
  }

  // One refresh of every channel, until nothing waits or runs and (unless the list was emptied
  // since the start) every stored item is listed.
  void RefreshAll(bool listHoldsEveryItem = true) {
    InsideOf(*app).scheduler.RefreshAll();
    CScheduler& scheduler = InsideOf(*app).scheduler;
    // All three conditions are needed: the request is done, no channel waits, and a new refresh is
    // allowed again. An ASSERT in a helper leaves only the helper, so the test itself goes on
    // after a failure here.
    ASSERT_TRUE(Await([&] {
      return !scheduler.RefreshRequested() && scheduler.ChannelQueueSize() == 0 &&
             scheduler.RefreshAllEnabled();
    }));
    if (!listHoldsEveryItem) return;
    // Rows reach the list after they are stored, so the test waits until both numbers agree. No
    // ticks are driven, so no new work begins meanwhile.
    ASSERT_TRUE(Await([&] { return app->Views().newsList.RowCount() == app->StoredItems(); }, false));
  }

  // A portal page at /busy/ with this many links to dated articles with main text; their paths.
  std::vector<std::string> ServeBusyPortal(int links) {
    std::vector<std::string> paths;
    std::string anchors;
    for (int i = 0; i < links; ++i) {
      // The number makes each headline different, and the article page repeats the text of its
      // link exactly.
      const std::string headline = Gb("门户网站今日第") + std::to_string(i) + Gb("条重要新闻");
      // A relative link; it resolves against /busy/, which gives the path that is served and
      // returned.
      const std::string file = "2005-03/01/content_" + std::to_string(i) + ".htm";
      anchors += "<li>" + Anchor(file, headline) + "</li>";
      paths.push_back("/busy/" + file);
      Serve(paths.back(), ArticlePage(headline, "2005-03-01 08:00:00"));
    }
    Serve("/busy/", "<html><body><ul>" + anchors + "</ul></body></html>");
    return paths;
  }

  struct StoredRow {
    std::string title;
    std::string source;
    std::string url;
    std::string pubtime;
    std::string readflag;
  };
  std::vector<StoredRow> StoredRows() {
    std::vector<StoredRow> rows;
    CLockGuard guard(InsideOf(*app).locks.database);
    // The empty filter selects every row. Fields are copied into strings inside the callback, and
    // returning true asks for the next row.
    SelectNewsList(guard, InsideOf(*app).news, {"", std::nullopt, std::nullopt}, [&](const NewsListRow& row) {
      rows.push_back({std::string(row.title), std::string(row.source), std::string(row.url),
                      std::string(row.pubtime), std::string(row.readflag)});
      return true;
    });
    return rows;
  }
  std::optional<NewsItemRow> Stored(const std::string& path) {
    CLockGuard guard(InsideOf(*app).locks.database);
    return SelectNewsItem(guard, InsideOf(*app).news, Url(path));
  }
  bool Recorded(const std::string& path, const std::string& channelPath) {
    // A page is recorded together with the channel that led to it, so both addresses are needed to
    // find it.
    CLockGuard guard(InsideOf(*app).locks.database);
    return IsPageRecorded(guard, InsideOf(*app).news, Url(path), Url(channelPath));
  }
  int TreeRowOf(const std::string& channelPath) {
    const CReportModel& tree = app->Views().channelTree;
    for (int row = 0; row < tree.RowCount(); ++row) {
      // The whole address is compared, as the tree holds it. The site's root is therefore looked
      // up with "", without a slash.
      if (tree.Text(row, tree_column::kAddress) == Url(channelPath)) return row;
    }
    return -1;
  }
  int StateImageOf(const std::string& channelPath) {
    return app->Views().channelTree.StateImage(TreeRowOf(channelPath));
  }
  std::string TotalOf(const std::string& channelPath) {
    return app->Views().channelTree.Text(TreeRowOf(channelPath), tree_column::kTotal);
  }

  testing::TempDir dir;
  testing::LocalHttpServer server;
  CMemoryProfile profile;
  testing::RecordingStatusSink status;
  testing::CaptureDiagnostics diagnostics;
  std::vector<ChannelResult> results;  // as the front end heard them
  // Declared last and so destroyed first: the application holds on to the profile, the sinks and,
  // through its callback, the results declared above it.
  std::unique_ptr<CVelloraApp> app;
};

// A feed of count items with descriptions of size bytes, their links under /prefix/.
std::string ManyItems(const std::string& prefix, int count, size_t size) {
  std::string items;
  for (int i = 0; i < count; ++i) {
    // Index and prefix go into both title and link, so no two items look alike, either within one
    // feed or between two feeds.
    items += Rss2Item(Gb("第") + std::to_string(i) + Gb("条新闻") + prefix,
                      "@HOST@/" + prefix + "/" + std::to_string(i), std::string(size, 'x'));
  }
  return Rss2Feed("GB2312", items);
}

int CountOf(CVelloraApp& app, const char* sql) {
  CLockGuard guard(InsideOf(app).locks.database);
  Ovalith::ResultSet* rows = InsideOf(app).news.Executor().Select(sql);
  // Gives -1 if the query returns no row, which differs from a true count of 0. The number is read
  // before EndSelect closes the query.
  const int count = rows->Next() ? std::stoi(rows->FieldText(1)) : -1;
  InsideOf(app).news.Executor().EndSelect();
  return count;
}

TEST_F(PipelineTest, AFullDiskCountsOnlyTheItemsOnDiskAndSaysSo) {
  Serve("/big.xml", ManyItems("big", 200, 2000));
  Start({{"/big.xml", "大"}});
  {
    CLockGuard guard(InsideOf(*app).locks.database);
    // Set after the tables exist. The feed carries 200 descriptions of 2000 bytes, about 400 KB,
    // so some items fit and the rest run into the limit.
    InsideOf(*app).news.Executor().Execute("pragma max_page_count = 100");  // about 100 KB
  }
  RefreshAll();
  const int onDisk = CountOf(*app, "select count(*) from news_cont");
  EXPECT_GT(onDisk, 0);
  EXPECT_LT(onDisk, 200);
  // The application's own counter and the tree's total must match the rows on disk, so an item
  // whose write failed must not be counted.
  EXPECT_EQ(app->StoredItems(), onDisk);
  EXPECT_EQ(TotalOf("/big.xml"), std::to_string(onDisk));
  // Many items fail for the same reason, yet one message is kept. The rfind call with position 0
  // below tests whether the message starts with the given words.
  ASSERT_EQ(InsideOf(*app).failures.Messages().size(), 1u);
  EXPECT_EQ(InsideOf(*app).failures.Messages()[0].rfind("the disk is full", 0), 0u);
  EXPECT_TRUE(diagnostics.Has(InsideOf(*app).failures.Messages()[0] + "\n"));  // once, whatever the count
  // The channel's own result says that not all it gave is stored, and counts as failed.
  app->FinishChannelResults();
  const std::optional<ChannelResult> result = app->LastResult(Url("/big.xml"));
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->Failed());
  // Stored and lost items add up to the 200 of the feed; with 45 on disk the text would read "45
  // new, 155 not stored: the store failed".
  EXPECT_EQ(result->itemsLost, 200 - onDisk);
  EXPECT_EQ(DescribeChannelResult(*result), std::to_string(onDisk) + " new, " + std::to_string(200 - onDisk) +
                                                " not stored: the store failed");
}

TEST_F(PipelineTest, AStoreThatCannotBeWrittenFailsEveryWriteWithAMessage) {
  Serve("/a.xml", ManyItems("a", 5, 10));
  Start({{"/a.xml", "甲"}});
  {
    CLockGuard guard(InsideOf(*app).locks.database);
    InsideOf(*app).news.Executor().Execute("pragma query_only = 1");
    InsideOf(*app).channels.Executor().Execute("pragma query_only = 1");
  }
  RefreshAll();
  EXPECT_EQ(app->StoredItems(), 0);
  EXPECT_FALSE(app->ClearOfflineContent().Ok());
  const StoreResult deleted = app->DeleteChannel(Url("/a.xml"));
  EXPECT_EQ(deleted.error.rfind("the store cannot be written", 0), 0u) << deleted.error;
  // The refresh, the clear and the delete all ran into the locked store, but the list holds the
  // message once, since the same text is not added again.
  EXPECT_EQ(InsideOf(*app).failures.Messages(), std::vector<std::string>{deleted.error});
}

TEST_F(PipelineTest, ListLoadsDisplaysAndARefreshAtOnceKeepEveryCountExact) {
  constexpr int kPerChannel = 60;
  Serve("/a.xml", ManyItems("a", kPerChannel, 100));
  Serve("/b.xml", ManyItems("b", kPerChannel, 100));
  Start({{"/a.xml", "甲"}, {"/b.xml", "乙"}});
  InsideOf(*app).scheduler.RefreshAll();
  // Both values are shared between the test's thread and the user thread, hence atomic.
  std::atomic<bool> refreshing{true};
  std::atomic<int> shown{0};
  // The user switches views and reads what has come in while the refresh runs.
  std::thread user([&] {
    for (int round = 0; refreshing; ++round) {
      if (round % 2 == 0) {
        app->ShowAllNews();
      } else {
        app->LoadNewsList(std::nullopt);
      }
      const std::string url = Url("/a/" + std::to_string(shown));
      // An item that has not been stored yet is not shown, so the index stays and the next round
      // tries it again. Since it moves only after a success, shown is also the exact number of
      // items read.
      if (shown < kPerChannel && app->ShowNewsItem(url, nullptr).outcome == CNewsDisplay::Outcome::kShown)
        ++shown;
      std::this_thread::sleep_for(5ms);
    }
  });
  CScheduler& scheduler = InsideOf(*app).scheduler;
  const bool ended = Await([&] {
    return !scheduler.RefreshRequested() && scheduler.ChannelQueueSize() == 0 &&
           scheduler.RefreshAllEnabled();
  });
  refreshing = false;
  // The join comes before the assertion: leaving the test with a running std::thread would end the
  // whole process. For that reason the result of Await is kept and checked afterwards.
  user.join();
  ASSERT_TRUE(ended);
  // The user thread may have started a last load just before it ended; it has to finish before the
  // final load is checked.
  InsideOf(*app).loader.Wait();

  app->ShowAllNews();
  InsideOf(*app).loader.Wait();
  EXPECT_EQ(app->StoredItems(), 2 * kPerChannel);
  EXPECT_EQ(app->Views().newsList.RowCount(), 2 * kPerChannel);
  EXPECT_EQ(TotalOf("/a.xml"), std::to_string(kPerChannel));
  EXPECT_EQ(TotalOf("/b.xml"), std::to_string(kPerChannel));
  const CReportModel& tree = app->Views().channelTree;
  // A channel with nothing left unread shows an empty cell.
  const std::string unreadA = shown == kPerChannel ? std::string() : std::to_string(kPerChannel - shown);
  // With 25 items shown, a must have 35 unread. Channel b stays at 60, because the user opened
  // only items of a.
  EXPECT_EQ(tree.Text(TreeRowOf("/a.xml"), tree_column::kUnread), unreadA);
  EXPECT_EQ(tree.Text(TreeRowOf("/b.xml"), tree_column::kUnread), std::to_string(kPerChannel));
  EXPECT_EQ(CountOf(*app, "select count(*) from news_cont where readflag = 'Y'"), shown.load());
  EXPECT_TRUE(InsideOf(*app).failures.Empty());
}

TEST_F(PipelineTest, FeedsOfEveryKindAreReadAndMarkTheirChannels) {
  // This address stands in two feeds with different descriptions, to show that an item is stored
  // once and counted for one channel.
  const std::string shared = "/shared/2005/item.htm";
  Serve("/utf8.xml", Rss2Feed("UTF-8", Rss2Item("上海举办国际电影节", "@HOST@/utf8/1.htm", "电影节的描述") +
                                           Rss2Item("两个频道都有的新闻", "@HOST@" + shared, "共同的描述")));
  Serve("/gb.rdf",
        Gb("<?xml version=\"1.0\" encoding=\"GB2312\"?><rdf:RDF "
           "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" xmlns=\"http://purl.org/rss/1.0/\" "
           "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><channel><title>频道</title></channel>"
           "<item><title>北京今天下雪了很大</title><link>@HOST@/gb/1.htm</link><description>雪的描述</"
           "description>"
           "<dc:date>2005-03-01T09:30:00+08:00</dc:date></item>"
           "<item><title>两个频道都有的新闻</title><link>@HOST@" +
           shared + "</link><description>另一个描述</description></item></rdf:RDF>"));
  const std::string article = "/old/2005-03/01/content_7.htm";
  // This old kind of feed has no items, only links inside its channel description. The link has to
  // be followed, and the article page supplies title, date and text.
  Serve("/old.xml",
        "<?xml version=\"1.0\"?><rss version=\"3.0\"><channel><title>old</title><description><![CDATA[" +
            Anchor("@HOST@" + article, Gb("旧格式频道里的新闻标题")) + "]]></description></channel></rss>");
  Serve(article, ArticlePage(Gb("旧格式频道里的新闻标题"), "2005-03-01 08:00:00"));
  Start({{"/utf8.xml", "统一码"}, {"/gb.rdf", "国标"}, {"/old.xml", "旧格式"}});
  RefreshAll();

  const std::optional<NewsItemRow> utf8 = Stored("/utf8/1.htm");
  ASSERT_TRUE(utf8);
  EXPECT_EQ(utf8->title, Gb("上海举办国际电影节"));
  // The feed came in UTF-8, but the stored text is GB2312, the same as for the other channels.
  EXPECT_EQ(utf8->content, Gb("电影节的描述"));
  EXPECT_EQ(utf8->pubtime, "2005-03-01 09:00:00");
  const std::optional<NewsItemRow> gb = Stored("/gb/1.htm");
  ASSERT_TRUE(gb);
  EXPECT_EQ(gb->title, Gb("北京今天下雪了很大"));
  // Taken from dc:date, as this feed has no pubDate. Its offset is the test's own zone, so the
  // hour stays 09:30.
  EXPECT_EQ(gb->pubtime, "2005-03-01 09:30:00");
  ASSERT_TRUE(Stored(article));
  EXPECT_EQ(Stored(article)->source, Url("/old.xml"));
  EXPECT_EQ(Stored(article)->title, Gb("旧格式频道里的新闻标题"));

  const std::vector<StoredRow> rows = StoredRows();
  // One item of its own for each of the three channels plus the shared one.
  EXPECT_EQ(rows.size(), 4u);
  EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [&](const StoredRow& r) { return r.url == Url(shared); }),
            1);
  EXPECT_EQ(app->StoredItems(), 4);
  EXPECT_EQ(app->Views().newsList.RowCount(), 4);

  // The shared item went to the channel read first.
  EXPECT_EQ(TotalOf("/utf8.xml"), "2");
  EXPECT_EQ(TotalOf("/gb.rdf"), "1");
  EXPECT_EQ(TotalOf("/old.xml"), "1");
  // The image depends on the kind of document read: 2 for the RDF feed, 3 for RSS 2.0 and 1 for
  // the old format whose links are followed.
  EXPECT_EQ(StateImageOf("/gb.rdf"), 2);
  EXPECT_EQ(StateImageOf("/utf8.xml"), 3);
  EXPECT_EQ(StateImageOf("/old.xml"), 1);
  EXPECT_EQ(server.Hits(article), 1);
  // The channel's own address is recorded under itself, the article under the channel that linked
  // to it.
  EXPECT_TRUE(Recorded("/old.xml", "/old.xml"));
  EXPECT_TRUE(Recorded(article, "/old.xml"));
}

TEST_F(PipelineTest, ChannelStatesFollowTheDocumentWhateverTheFinalSlash) {
  Serve("/empty.xml", "");
  // The site's root is fetched as "/", its tree address has no slash.
  Serve("/", Rss2Feed("GB2312", Rss2Item(Gb("根目录里的新闻"), "@HOST@/root/1.htm", Gb("描述"))));
  // Three edge cases: a document with no content, an address the server does not know, and a
  // channel at the site's root with an empty path.
  Start({{"/empty.xml", "空"}, {"/missing.xml", "缺"}, {"", "根"}});
  RefreshAll();
  app->FinishChannelResults();
  // Neither gave anything: once their results are in, both show the failed image.
  EXPECT_EQ(StateImageOf("/empty.xml"), tree_image::kFailed);
  EXPECT_EQ(StateImageOf("/missing.xml"), tree_image::kFailed);
  EXPECT_EQ(StateImageOf(""), 3);
  // A 404 is final: the address is asked once and not tried again within the refresh.
  EXPECT_EQ(server.Hits("/missing.xml"), 1);
  EXPECT_TRUE(Recorded("/empty.xml", "/empty.xml"));
  EXPECT_TRUE(Recorded("/missing.xml", "/missing.xml"));
  ASSERT_EQ(StoredRows().size(), 1u);
  // The item's source is the channel address as the tree has it, without the slash used for the
  // fetch; otherwise the item would not be counted for its channel.
  EXPECT_EQ(StoredRows()[0].source, Url(""));
}

TEST_F(PipelineTest, UnchangedChannelsAnswer304AndKeepTheirStateUntilClearForgetsThem) {
  const std::string article = "/portal/2005-03/01/content_9.htm";
  const std::string feed =
      Rss2Feed("GB2312", Rss2Item(Gb("条件请求的新闻标题"), "@HOST@/cond/1.htm", Gb("描述")));
  const std::string portal =
      "<html><body>" + Anchor("@HOST@" + article, Gb("门户网站上的一条新闻")) + "</body></html>";
  std::atomic<int> full{0};
  std::atomic<int> notModified{0};
  // Honours either validator; the feed sends an ETag, the portal a Last-Modified.
  const auto serve = [&](const std::string& path, const std::string& body, const char* header,
                         const char* condition) {
    // The body is copied into the handler because the parameter is gone once serve returns, while
    // the handler runs later. The two counters are shared by reference with the test.
    server.Get(path, [&, body = body, header, condition](const httplib::Request& request,
                                                         httplib::Response& response) {
      // A first request carries no such header, so it gets the full body along with the validator.
      // Once the client sends "v1" back, the answer is an empty 304.
      if (request.get_header_value(condition) == "v1") {
        ++notModified;
        response.status = 304;
        return;
      }
      ++full;
      response.set_header(header, "v1");
      response.set_content(Hosted(body), "text/html");
    });
  };
  serve("/cond.xml", feed, "ETag", "If-None-Match");
  serve("/portal/", portal, "Last-Modified", "If-Modified-Since");
  Serve(article, ArticlePage(Gb("门户网站上的一条新闻"), "2005-03-01 08:00:00"));
  Start({{"/cond.xml", "条件"}, {"/portal/", "门户"}});
  RefreshAll();
  EXPECT_EQ(full, 2);
  EXPECT_EQ(StoredRows().size(), 2u);

  ASSERT_TRUE(app->ReloadChannelTree().Ok());  // every state image back to 4
  RefreshAll();
  // The second refresh adds no full answer, only two 304s, and the images still return to 3 and 1
  // although no document was there to tell the kind.
  EXPECT_EQ(full, 2);
  EXPECT_EQ(notModified, 2);
  EXPECT_EQ(StateImageOf("/cond.xml"), 3);
  EXPECT_EQ(StateImageOf("/portal/"), 1);
  app->FinishChannelResults();
  ASSERT_TRUE(app->LastResult(Url("/cond.xml")));
  // An unchanged feed reports "0 new", while an unchanged page with links reports "unchanged".
  // Neither counts as failed.
  EXPECT_EQ(DescribeChannelResult(*app->LastResult(Url("/cond.xml"))), "0 new");
  const std::optional<ChannelResult> portalResult = app->LastResult(Url("/portal/"));
  ASSERT_TRUE(portalResult);
  EXPECT_FALSE(portalResult->Failed());
  EXPECT_EQ(DescribeChannelResult(*portalResult), "unchanged");
  EXPECT_EQ(server.Hits(article), 1);
  EXPECT_EQ(StoredRows().size(), 2u);

  ASSERT_TRUE(app->ClearOfflineContent().Ok());
  // The clear also drops the kept validators, so both channels are fetched in full, which takes
  // the count from 2 to 4. The flag is false because the list was emptied.
  RefreshAll(false);
  EXPECT_EQ(full, 4);
  EXPECT_EQ(notModified, 2);
  EXPECT_EQ(server.LastRequest("/cond.xml").HeaderCount("If-None-Match"), 0u);
  ASSERT_EQ(StoredRows().size(), 1u);  // the portal's article was fetched before and is not again
  EXPECT_EQ(StoredRows()[0].url, Url("/cond/1.htm"));
}

TEST_F(PipelineTest, FullTextRuleFetchesShortItemsPagesOnceAndKeepsTheDescriptionOfThoseItRefuses) {
  WriteSetting(profile, settings::kRssMinLenEnable, 1);
  // The limit is exclusive: a description of 255 bytes is too short and sends the pipeline to the
  // page, one of 256 is kept as it is.
  WriteSetting(profile, settings::kRssMinLenValue, 256);
  const std::string headline = Gb("中国经济今年增长迅速");
  const std::string linkedOnly = Gb("全国春运客流创下新高");
  const std::string link =
      "<a href=\"http://news.example.com/newscenter/2005-03/01/content_2630398.htm\" target=\"_blank\" "
      "class=\"headline\">";
  // Items 1, 2 and 4 fall under the limit, item 3 does not. No page is served for item 4, so its
  // fetch ends in a 404.
  Serve("/full.xml",
        Rss2Feed("GB2312", Rss2Item(headline, "@HOST@/full/1.htm", std::string(255, 'd')) +
                               Rss2Item(linkedOnly, "@HOST@/full/2.htm", std::string(255, 'd')) +
                               Rss2Item(Gb("长描述的新闻标题"), "@HOST@/full/3.htm", std::string(256, 'd')) +
                               Rss2Item(Gb("页面已经不见了"), "@HOST@/full/4.htm", std::string(255, 'e'))));
  // The page's headline has a prefix the feed lacks, and its date is only the word for "today".
  // The first shows that the title comes from the page, the second that the feed's time is kept.
  Serve("/full/1.htm", ArticlePage(Gb("【快讯】") + headline, Gb("今天")));
  // Its headline stands only in a link of the page's body (a link in the page's own heading is
  // taken as the headline's permalink).
  Serve("/full/2.htm", "<html><body><h1>" + Gb("另一条完全不同的新闻") + "</h1><p>" + link + linkedOnly +
                           "</a></p><p>" + Repeat(Gb("这是正文的内容。"), 40) + "</p></body></html>");
  // Served although it should not be asked for, so that zero hits below mean no request was made.
  Serve("/full/3.htm", ArticlePage(Gb("长描述的新闻标题"), Gb("今天")));
  Start({{"/full.xml", "全文"}});
  RefreshAll();

  const std::optional<NewsItemRow> page = Stored("/full/1.htm");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->title, Gb("【快讯】") + headline);
  EXPECT_NE(page->content.find(std::string(kTitleMarker) + Gb("【快讯】") + headline), std::string::npos);
  EXPECT_EQ(page->pubtime, "2005-03-01 09:00:00");
  // A page without the headline, and one that is gone, leave their items as the feed gave them.
  ASSERT_TRUE(Stored("/full/2.htm"));
  EXPECT_EQ(Stored("/full/2.htm")->title, linkedOnly);
  EXPECT_EQ(Stored("/full/2.htm")->content, std::string(255, 'd'));
  EXPECT_TRUE(Recorded("/full/2.htm", "/full.xml"));
  ASSERT_TRUE(Stored("/full/4.htm"));
  EXPECT_EQ(Stored("/full/4.htm")->content, std::string(255, 'e'));
  app->FinishChannelResults();
  // All four items are new. The two counted apart are items 2 and 4, whose pages were refused or
  // missing; item 3 never needed its page.
  EXPECT_EQ(DescribeChannelResult(*app->LastResult(Url("/full.xml"))),
            "4 new, 2 with their description only");
  ASSERT_TRUE(Stored("/full/3.htm"));
  EXPECT_EQ(Stored("/full/3.htm")->content, std::string(256, 'd'));
  EXPECT_EQ(server.Hits("/full/1.htm"), 1);
  EXPECT_EQ(server.Hits("/full/2.htm"), 1);
  EXPECT_EQ(server.Hits("/full/3.htm"), 0);

  // The feed is read again; the recorded pages are not fetched again.
  RefreshAll();
  // The feed itself is fetched again, while the record of its pages prevents a second fetch even
  // for the page that was refused.
  EXPECT_EQ(server.Hits("/full.xml"), 2);
  EXPECT_EQ(server.Hits("/full/1.htm"), 1);
  EXPECT_EQ(server.Hits("/full/2.htm"), 1);
  EXPECT_EQ(StoredRows().size(), 4u);
}

TEST_F(PipelineTest, PortalLinksLeadToRecentArticlesWithMainTextOnly) {
  const std::string fresh = Gb("新华社报道今日重要新闻");
  const std::string old = Gb("上周发生的一件旧新闻");
  const std::string thin = Gb("只有一句话的简短新闻");
  // Four links, of which one may lead to a stored item: the second article is too old, the third
  // too short, and the last link goes to an index page.
  Serve("/portal/", "<html><body><h2>" + Gb("要闻") + "</h2><ul><li>" +
                        Anchor("2005-03/01/content_1.htm", fresh) + "</li><li>" +
                        Anchor("2005-03/01/content_2.htm", old) + "</li><li>" +
                        Anchor("2005-03/01/content_3.htm", thin) + "</li><li>" +
                        Anchor("index.htm", Gb("返回首页的链接文字")) + "</li></ul></body></html>");
  Serve("/portal/2005-03/01/content_1.htm", ArticlePage(fresh, "2005-03-01 08:00:00"));
  // Four days old by its visible text, although its address says 2005-03/01. The date in the page
  // decides, not the one in the path.
  Serve("/portal/2005-03/01/content_2.htm", ArticlePage(old, "2005-02-25 08:00:00"));
  Serve("/portal/2005-03/01/content_3.htm", ArticlePage(thin, "2005-03-01 08:00:00", true));
  Start({{"/portal/", "门户"}});
  RefreshAll();

  const std::vector<StoredRow> rows = StoredRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].url, Url("/portal/2005-03/01/content_1.htm"));
  EXPECT_EQ(rows[0].title, fresh);
  EXPECT_EQ(rows[0].pubtime, "2005-03-01 08:00:00");
  EXPECT_EQ(rows[0].source, Url("/portal/"));
  EXPECT_EQ(app->Views().newsList.Text(0, list_column::kTitle), fresh);
  EXPECT_EQ(StateImageOf("/portal/"), 1);
  // The index link is dropped by its address alone, before a request is made.
  EXPECT_EQ(server.Hits("/portal/index.htm"), 0);
  const char* const articles[] = {"/portal/2005-03/01/content_1.htm", "/portal/2005-03/01/content_2.htm",
                                  "/portal/2005-03/01/content_3.htm"};
  for (const char* path : articles) {
    EXPECT_EQ(server.Hits(path), 1) << path;
    // Rejected articles are recorded too. Without that, each refresh would fetch them again only
    // to reject them again.
    EXPECT_TRUE(Recorded(path, "/portal/")) << path;
  }

  RefreshAll();
  EXPECT_EQ(server.Hits("/portal/"), 2);
  for (const char* path : articles) EXPECT_EQ(server.Hits(path), 1) << path;
  EXPECT_EQ(StoredRows().size(), 1u);
}

TEST_F(PipelineTest, PagesLinkingToEachOtherThroughBlankAnchorsAreNotCrawledForEver) {
  // Indented image links: their anchor text is only white space.
  const auto blankLink = [](const std::string& url) {
    // The white space around the image is the point: the anchor is not empty text, but nothing is
    // left of it once trimmed.
    return Anchor(url, "\n\t\t\t\t\t\t\t\t\t<img src=\"pic.gif\">\n\t\t\t\t\t\t\t\t\t");
  };
  const auto withLink = [](std::string page, const std::string& link) {
    // The link goes in just before the body's end. The page must contain "</body>", since insert
    // throws when find has found nothing.
    return page.insert(page.find("</body>"), link);
  };
  const std::string headline = Gb("新华社报道今日重要新闻");
  Serve("/loop/", "<html><body>" + Anchor("2005-03/01/c.htm", headline) + blankLink("2005-03/01/a.htm") +
                      "</body></html>");
  Serve("/loop/2005-03/01/c.htm", ArticlePage(headline, "2005-03-01 08:00:00"));
  // Pages a and b link to each other, so a crawler that accepted blank anchors would go round
  // between them.
  Serve("/loop/2005-03/01/a.htm",
        withLink(ArticlePage(Gb("一篇文章的标题"), "2005-03-01 08:00:00"), blankLink("b.htm")));
  Serve("/loop/2005-03/01/b.htm",
        withLink(ArticlePage(Gb("另一篇文章的标题"), "2005-03-01 08:00:00"), blankLink("a.htm")));
  Start({{"/loop/", "环"}});
  RefreshAll();
  EXPECT_EQ(server.Hits("/loop/"), 1);
  EXPECT_EQ(server.Hits("/loop/2005-03/01/c.htm"), 1);
  // Zero hits, not one: the blank link on the portal is already refused, so the circle is never
  // entered. The link with a real headline beside it is still followed.
  EXPECT_EQ(server.Hits("/loop/2005-03/01/a.htm"), 0);
  EXPECT_EQ(server.Hits("/loop/2005-03/01/b.htm"), 0);
  ASSERT_EQ(StoredRows().size(), 1u);
  EXPECT_EQ(StoredRows()[0].title, headline);
}

TEST_F(PipelineTest, ItemsOfAChannelWithALongKeyAreListedCountedAndPathed) {
  const std::string path = "/" + std::string(150, 'k') + "/rss.xml";
  // Guards the test's own premise: with a shorter address a key cut at 128 characters would go
  // unnoticed.
  ASSERT_GE(Url(path).size(), 128u);
  Serve(path, Rss2Feed("UTF-8", Rss2Item("上海举办国际电影节", "@HOST@/long/1.htm", "电影节的描述")));
  Start({{path, "长地址"}});
  RefreshAll();
  ASSERT_EQ(StoredRows().size(), 1u);
  EXPECT_EQ(StoredRows()[0].source, Url(path));
  ASSERT_EQ(app->Views().newsList.RowCount(), 1);
  // The path is built from the name of the channel that the item's source finds; a shortened
  // source would find none.
  EXPECT_EQ(app->Views().newsList.Text(0, list_column::kPath), Gb("长地址"));
  EXPECT_EQ(TotalOf(path), "1");

  // Listed again with the channel chosen, the item is found by the whole key.
  app->Views().newsList.DeleteAllRows();
  ASSERT_TRUE(app->SelectChannel(TreeRowOf(path)));
  InsideOf(*app).loader.Wait();
  ASSERT_EQ(app->Views().newsList.RowCount(), 1);
  EXPECT_EQ(app->Views().newsList.Text(0, list_column::kAddress), Url("/long/1.htm"));
  EXPECT_EQ(app->Views().channelTree.Text(TreeRowOf(path), tree_column::kUnread), "1");
}

TEST_F(PipelineTest, LinksBeyondTheWorkerLimitWaitAndAreEachFetchedOnce) {
  // 20 links against the two workers set in the fixture, so most of them have to queue.
  const std::vector<std::string> articles = ServeBusyPortal(20);
  Start({{"/busy/", "忙"}});
  RefreshAll();
  EXPECT_EQ(StoredRows().size(), articles.size());
  for (const std::string& path : articles) EXPECT_EQ(server.Hits(path), 1) << path;
  CLockGuard queue(InsideOf(*app).locks.queue);
  // The set holds the 20 article links, without the portal's own page. Started asks for the guard
  // of the queue lock, which is released when the test body ends, before the fixture shuts the
  // application down.
  EXPECT_EQ(InsideOf(*app).downloads.Started(queue).Size(), articles.size());
}

TEST_F(PipelineTest, EachChannelsResultCountsWhatEverythingItCausedGave) {
  ServeBusyPortal(3);
  Serve("/feed.xml", Rss2Feed("feed", Rss2Item("上海举办国际电影节", "@HOST@/f/1.htm", "电影节的描述")));
  Start({{"/busy/", "忙"}, {"/feed.xml", "聚合"}, {"/gone.xml", "失效"}});
  RefreshAll();
  // Completes the results, so that links still being worked on for a channel are counted before
  // its line is read.
  app->FinishChannelResults();
  ASSERT_EQ(results.size(), 3u);
  // In the order the channels were added, which is also the order expected of the results and of
  // the stored rows below.
  const std::pair<std::string, std::string> told[] = {
      {Gb("忙"), "not a feed: 3 links harvested, 3 articles stored"},
      {Gb("聚合"), "1 new"},
      {Gb("失效"), "HTTP 404 Not Found"},
  };
  for (size_t i = 0; i < results.size(); ++i) {
    EXPECT_EQ(results[i].name, told[i].first) << i;
    EXPECT_EQ(DescribeChannelResult(results[i]), told[i].second) << i;
    // The time comes from the fixed clock given to Start, so it can be compared exactly.
    EXPECT_EQ(results[i].at, FormatTimestamp(kNow)) << i;
  }
  EXPECT_EQ(DescribeChannelResult(*app->LastResult(Url("/busy/"))), told[0].second);
  CLockGuard guard(InsideOf(*app).locks.database);
  const std::vector<ChannelResultRow> rows = SelectChannelResults(guard, InsideOf(*app).channels);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2].url, Url("/gone.xml"));
  EXPECT_EQ(rows[2].result, "HTTP 404 Not Found");
}

TEST_F(PipelineTest, ShutdownInTheMiddleOfACycleWaitsForWorkersAndAnnouncements) {
  ServeBusyPortal(20);
  Start({{"/busy/", "忙"}});
  InsideOf(*app).scheduler.RefreshAll();
  // Two stored items show that the cycle is under way, with most of the 20 articles normally still
  // to come.
  ASSERT_TRUE(Await([this] { return app->StoredItems() >= 2; }));
  // Destroys the application with downloads still under way; the destructor has to bring its
  // workers to an end before the parts they use are gone.
  app.reset();
  // What was stored before the shutdown is in the closed database.
  Ovalith::Database news;
  news.Open(DataFolder{dir.path()}.NewsDatabase().string());
  int rows = 0;
  // The application's lock went with it, so a local one satisfies the call; no other thread uses
  // this connection.
  DatabaseLock lock;
  SelectNewsList(CLockGuard(lock), news, {"", std::nullopt, std::nullopt},
                 [&](const NewsListRow&) { return ++rows > 0; });
  // At least two, not exactly two, because more articles may be stored between the last poll and
  // the shutdown.
  EXPECT_GE(rows, 2);
}

}  // namespace
}  // namespace quorlane
