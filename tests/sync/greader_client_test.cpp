// SPDX-License-Identifier: GPL-3.0-or-later
#include "sync/greader_client.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "support/greader_server.h"
#include "support/http_server.h"

namespace quorlane {
namespace {

using testing::GReaderServer;

// Checks CGReaderClient over real local connections, comparing what it returns with what a
// GReaderServer holds. The fixture registers two feeds and starts the server; a test then adds
// items, makes a client, logs in and only then calls the rest. Hit counts on the server show how
// many requests a call took. Failures that GReaderServer is not used for come from plain
// LocalHttpServer objects with hand-written answers. The short time limits keep a hanging
// connection from stalling the run.
TransferLimits ShortLimits() {
  TransferLimits limits;
  limits.connectTimeout = std::chrono::seconds(2);
  limits.totalTimeout = std::chrono::seconds(10);
  return limits;
}

// Keeps the ids the server gave its two feeds, tech_ inside a folder and plain_ outside of one,
// since items and edits refer to feeds by id.
class GReaderClientTest : public ::testing::Test {
 protected:
  GReaderClientTest() : server_("reader", "s3cret") {
    tech_ = server_.AddFeed("科技新闻", "http://news.example/tech.xml", "科技");
    plain_ = server_.AddFeed("Plain", "http://plain.example/rss", "");
    server_.Start();
  }

  CGReaderClient Client() {
    // The added slash checks that an address ending in one still works; other tests here pass
    // addresses without it.
    return CGReaderClient({AccountKind::kGReader, server_.Address() + "/", "reader"}, ShortLimits());
  }

  // Derives the other values from crawled, so a test can check them from one number: 1700000100
  // gives a url ending in 1700000100 and a published time of 1700000040. Items need different
  // crawled values to get different urls.
  int64_t AddItem(const std::string& feed, const std::string& title, int64_t crawled, bool read = false,
                  bool starred = false) {
    GReaderServer::Item item;
    item.feedId = feed;
    item.title = title;
    item.url = "http://news.example/" + std::to_string(crawled);
    item.content = "<p>正文 " + title + "</p>";
    item.published = crawled - 60;
    item.crawled = crawled;
    item.read = read;
    item.starred = starred;
    return server_.AddItem(item);
  }

  GReaderServer server_;
  std::string tech_;
  std::string plain_;
};

TEST(GReaderItemIdTest, LongAndShortFormsNameTheSameItem) {
  // The long form ends in 16 hex digits and the short form is the same number in decimal: 1f is 16
  // + 15 = 31. The case with all digits f is 2^64 - 1, which a signed 64-bit number could not
  // hold.
  const std::map<std::string, std::string> cases{
      {"tag:google.com,2005:reader/item/000000000000001f", "31"},
      {"tag:google.com,2005:reader/item/ffffffffffffffff", "18446744073709551615"},
      {"31", "31"},
      // Not an id of this form: kept as it stands.
      {"tag:google.com,2005:reader/item/zz", "tag:google.com,2005:reader/item/zz"},
  };
  for (const auto& [given, shortId] : cases) {
    EXPECT_EQ(ShortItemId(given), shortId) << given;
    // Going to the long form and back must lose nothing, also for the text that is not an id.
    EXPECT_EQ(ShortItemId(LongItemId(shortId)), shortId) << given;
  }
  EXPECT_EQ(LongItemId("31"), "tag:google.com,2005:reader/item/000000000000001f");
}

TEST_F(GReaderClientTest, ReadsFoldersAndFeedsWithChineseTitles) {
  CGReaderClient client = Client();
  ASSERT_TRUE(client.Login("s3cret").Ok());
  const auto folders = client.Folders();
  ASSERT_TRUE(folders.Ok()) << folders.status.detail;
  ASSERT_EQ(folders.value.size(), 1u);  // the starred state is a tag, not a folder
  EXPECT_EQ(folders.value[0].title, "科技");

  const auto feeds = client.Feeds();
  ASSERT_TRUE(feeds.Ok()) << feeds.status.detail;
  ASSERT_EQ(feeds.value.size(), 2u);
  EXPECT_EQ(feeds.value[0].id, tech_);
  EXPECT_EQ(feeds.value[0].title, "科技新闻");
  EXPECT_EQ(feeds.value[0].url, "http://news.example/tech.xml");
  // A feed refers to its folder by id, not by title, so the two lists have to agree on ids.
  EXPECT_EQ(feeds.value[0].folder, folders.value[0].id);
  EXPECT_EQ(feeds.value[1].folder, "");
}

TEST_F(GReaderClientTest, PagesThroughItemsByContinuationAndNewerThan) {
  // Crawl time by id, so that a fetched item can be checked whatever page or position it came in.
  std::map<std::string, int64_t> crawledOf;
  for (int n = 0; n < 7; ++n) {
    // Times run from 1700000000 to 1700000600 in steps of 100. Odd n goes to tech_ and even n to
    // plain_; item 1 is read and item 2 is starred.
    const int64_t crawled = 1700000000 + n * 100;
    crawledOf[std::to_string(
        AddItem(n % 2 ? tech_ : plain_, "新闻" + std::to_string(n), crawled, n == 1, n == 2))] = crawled;
  }
  CGReaderClient client = Client();
  ASSERT_TRUE(client.Login("s3cret").Ok());

  std::vector<RemoteItem> all;
  ItemQuery query;
  // Seven items at three to a page make pages of 3, 3 and 1.
  query.count = 3;
  int pages = 0;
  do {
    const auto page = client.ItemsSince(query);
    ASSERT_TRUE(page.Ok()) << page.status.detail;
    all.insert(all.end(), page.value.items.begin(), page.value.items.end());
    // The continuation of one page asks for the next; an empty one marks the last page.
    query.continuation = page.value.continuation;
    // Ends the test if the continuation never runs out, where the loop would otherwise go on for
    // ever.
    ASSERT_LT(++pages, 10);
  } while (!query.continuation.empty());
  EXPECT_EQ(pages, 3);
  ASSERT_EQ(all.size(), 7u);
  // Sorting by crawl time makes the index in all equal to the n the item was added with, which the
  // checks below rely on.
  std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.updated < b.updated; });
  for (size_t n = 0; n < all.size(); ++n) {
    const RemoteItem& item = all[n];
    EXPECT_EQ(item.title, "新闻" + std::to_string(n));
    EXPECT_EQ(item.content, "<p>正文 新闻" + std::to_string(n) + "</p>");
    EXPECT_EQ(item.feedId, n % 2 ? tech_ : plain_);
    EXPECT_EQ(item.updated, crawledOf[item.id]);
    EXPECT_EQ(item.published, crawledOf[item.id] - 60);
    EXPECT_EQ(item.url, "http://news.example/" + std::to_string(item.updated));
    EXPECT_EQ(item.read, n == 1) << n;
    EXPECT_EQ(item.starred, n == 2) << n;
  }

  ItemQuery newer;
  // Equal to the crawl time of item 5, so the two results, items 5 and 6, show that the bound
  // itself is included. The later one comes first.
  newer.newerThan = 1700000500;
  const auto recent = client.ItemsSince(newer);
  ASSERT_TRUE(recent.Ok());
  ASSERT_EQ(recent.value.items.size(), 2u);
  EXPECT_EQ(recent.value.items[0].title, "新闻6");
  EXPECT_TRUE(recent.value.continuation.empty());
}

TEST_F(GReaderClientTest, StateChangesGoOutInOrderAndComeBackAsIdLists) {
  const int64_t a = AddItem(tech_, "a", 1700000000);
  const int64_t b = AddItem(tech_, "b", 1700000001, true);
  const int64_t c = AddItem(plain_, "c", 1700000002, false, true);
  CGReaderClient client = Client();
  ASSERT_TRUE(client.Login("s3cret").Ok());

  const auto before = client.ItemIdsWithState();
  ASSERT_TRUE(before.Ok()) << before.status.detail;
  // Newest first: c at second 2, then a at second 0. b was added as read and is left out.
  EXPECT_EQ(before.value.unread, (std::vector<std::string>{std::to_string(c), std::to_string(a)}));
  EXPECT_EQ(before.value.starred, (std::vector<std::string>{std::to_string(c)}));

  const std::string ida = std::to_string(a), idb = std::to_string(b), idc = std::to_string(c);
  // a is read and then unread again: the later change is the one that stays.
  const std::vector<Change> changes{{ida, ChangeKind::kRead, 1},   {idc, ChangeKind::kRead, 2},
                                    {ida, ChangeKind::kUnread, 3}, {idb, ChangeKind::kStar, 4},
                                    {idc, ChangeKind::kUnstar, 5}, {idb, ChangeKind::kUnread, 6}};
  const auto sent = client.SendChanges(changes);
  ASSERT_TRUE(sent.Ok()) << sent.status.detail;
  // All six count as sent, even the first two for a, which cancel each other out.
  EXPECT_EQ(sent.value, changes.size());
  EXPECT_FALSE(server_.FindItem(a)->read);
  EXPECT_FALSE(server_.FindItem(b)->read);
  EXPECT_TRUE(server_.FindItem(b)->starred);
  EXPECT_TRUE(server_.FindItem(c)->read);
  EXPECT_FALSE(server_.FindItem(c)->starred);

  const auto after = client.ItemIdsWithState();
  ASSERT_TRUE(after.Ok());
  // b is now unread and one second newer than a, so it leads; c has been read and is gone from
  // both lists.
  EXPECT_EQ(after.value.unread, (std::vector<std::string>{idb, ida}));
  EXPECT_EQ(after.value.starred, (std::vector<std::string>{idb}));

  // The mark is the crawl time of a, so a is still covered, while b, one second later, is not.
  ASSERT_TRUE(client.MarkFeedRead(tech_, 1700000000).Ok());
  EXPECT_TRUE(server_.FindItem(a)->read);
  EXPECT_FALSE(server_.FindItem(b)->read);  // newer than the mark
}

TEST_F(GReaderClientTest, IdListsFollowTheirContinuation) {
  // More unread items than one page of ids holds.
  for (int n = 0; n < 10001; ++n) {
    // Title and url stay unset because only the ids are fetched here.
    GReaderServer::Item item;
    item.feedId = tech_;
    item.crawled = 1700000000 + n;
    server_.AddItem(item);
  }
  CGReaderClient client = Client();
  ASSERT_TRUE(client.Login("s3cret").Ok());
  const auto states = client.ItemIdsWithState();
  ASSERT_TRUE(states.Ok()) << states.status.detail;
  EXPECT_EQ(states.value.unread.size(), 10001u);
  // Two requests for the unread ids, which overflow one page, and one for the starred list, which
  // is empty.
  EXPECT_EQ(server_.Http().Hits(GReaderServer::Path("/reader/api/0/stream/items/ids")), 3);
}

TEST_F(GReaderClientTest, SubscriptionEditsReachTheServer) {
  CGReaderClient client = Client();
  ASSERT_TRUE(client.Login("s3cret").Ok());
  const auto added = client.Subscribe("http://new.example/feed", "新频道", "科技");
  ASSERT_TRUE(added.Ok()) << added.status.detail;
  // Asks the server for its feeds on each call, so every check sees the state after the latest
  // edit; empty when the id is not there.
  const auto find = [&](const std::string& id) {
    for (const auto& feed : server_.Feeds())
      if (feed.id == id) return std::optional(feed);
    return std::optional<GReaderServer::Feed>();
  };
  // Must stop the test on failure, since the next lines dereference the result.
  ASSERT_TRUE(find(added.value));
  EXPECT_EQ(find(added.value)->title, "新频道");
  EXPECT_EQ(find(added.value)->folder, "科技");

  ASSERT_TRUE(client.Rename(added.value, "改名").Ok());
  // Move takes the folder to leave and the one to enter, by title. The new folder is one that no
  // feed was in before.
  ASSERT_TRUE(client.Move(added.value, "科技", "财经").Ok());
  EXPECT_EQ(find(added.value)->title, "改名");
  EXPECT_EQ(find(added.value)->folder, "财经");
  // An empty target takes the feed out of its folder without putting it in another.
  ASSERT_TRUE(client.Move(added.value, "财经", "").Ok());
  EXPECT_EQ(find(added.value)->folder, "");

  ASSERT_TRUE(client.Unsubscribe(added.value).Ok());
  EXPECT_FALSE(find(added.value));
  // The feed is already gone, so the server's refusal has to come back as an error and not pass
  // for success.
  EXPECT_EQ(client.Unsubscribe(added.value).error, SyncError::kProtocol);
}

TEST_F(GReaderClientTest, LogsInAgainOnceWhenTheSessionEnds) {
  AddItem(tech_, "a", 1700000000);
  CGReaderClient client = Client();
  ASSERT_TRUE(client.Login("s3cret").Ok());
  // The hits on this path count the logins: 1 at first, then one more for each time the sessions
  // are ended below.
  const std::string login = GReaderServer::Path("/accounts/ClientLogin");
  EXPECT_EQ(server_.Http().Hits(login), 1);

  server_.EndSessions();
  // The caller does not pass the password again, so the client has to log in with the one from
  // Login and repeat the request itself.
  const auto feeds = client.Feeds();
  ASSERT_TRUE(feeds.Ok()) << feeds.status.detail;
  EXPECT_EQ(server_.Http().Hits(login), 2);

  // A change with a stale T token as well.
  server_.EndSessions();
  // The id 1 belongs to the item added at the top, the first this server was given.
  const auto sent = client.SendChanges({{"1", ChangeKind::kRead, 1}});
  ASSERT_TRUE(sent.Ok());
  EXPECT_TRUE(server_.FindItem(1)->read);
  EXPECT_EQ(server_.Http().Hits(login), 3);

  // The password changed on the server meanwhile: the second login is refused, once.
  server_.EndSessions();
  server_.SetPassword("changed");
  EXPECT_EQ(client.Folders().status.error, SyncError::kWrongCredentials);
  // One hit more than before and no further: a refused login is not tried again.
  EXPECT_EQ(server_.Http().Hits(login), 4);
}

TEST_F(GReaderClientTest, FailuresSayWhatAUserCanDo) {
  CGReaderClient wrong = Client();
  EXPECT_EQ(wrong.Login("wrong").error, SyncError::kWrongCredentials);

  // A server that has stopped: nothing accepts the connection.
  testing::LocalHttpServer gone;
  // Started only to obtain an address that nothing listens on once the server has stopped.
  gone.Start();
  const std::string goneAddress = gone.Url("/api/greader.php");
  gone.Stop();
  CGReaderClient down({AccountKind::kGReader, goneAddress, "reader"}, ShortLimits());
  const SyncStatus refused = down.Login("s3cret");
  EXPECT_EQ(refused.error, SyncError::kServerDown);
  EXPECT_FALSE(refused.detail.empty());

  // Answers this client cannot use.
  testing::LocalHttpServer odd;
  // One pattern serves three accounts, and the captured word picks the answer. busy gets 503 and
  // broken gets 500; noauth keeps the status 200, but its body has no Auth line.
  odd.Server().Post("/(busy|broken|noauth)/accounts/ClientLogin",
                    [](const httplib::Request& request, httplib::Response& response) {
                      if (request.matches[1] == "busy") response.status = 503;
                      if (request.matches[1] == "broken") response.status = 500;
                      response.set_content("SID=x\n", "text/plain");
                    });
  // This account can log in and get a token, so the first answer it cannot use is the feed list,
  // which is HTML where JSON is expected.
  odd.Server().Post("/json/accounts/ClientLogin", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("Auth=abc\n", "text/plain");
  });
  odd.Get("/json/reader/api/0/token", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("T1\n", "text/plain");
  });
  odd.Get("/json/reader/api/0/subscription/list", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("<html>not json</html>", "text/html");
  });
  odd.Start();
  // 503 counts as a server that is down, while 500 and a reply without Auth count as protocol
  // errors.
  const std::map<std::string, SyncError> logins{
      {"busy", SyncError::kServerDown}, {"broken", SyncError::kProtocol}, {"noauth", SyncError::kProtocol}};
  for (const auto& [path, error] : logins) {
    CGReaderClient client({AccountKind::kGReader, odd.Url("/" + path), "reader"}, ShortLimits());
    EXPECT_EQ(client.Login("s3cret").error, error) << path;
  }
  CGReaderClient notJson({AccountKind::kGReader, odd.Url("/json"), "reader"}, ShortLimits());
  ASSERT_TRUE(notJson.Login("s3cret").Ok());
  const auto feeds = notJson.Feeds();
  EXPECT_EQ(feeds.status.error, SyncError::kProtocol);
  EXPECT_FALSE(feeds.status.detail.empty());
}

TEST(SyncErrorMessageTest, EachFailureHasItsOwnMessage) {
  std::set<std::string> seen;
  for (const SyncError error : {SyncError::kWrongCredentials, SyncError::kTokenExpired,
                                SyncError::kServerDown, SyncError::kProtocol}) {
    const std::string message = SyncErrorMessage(SyncStatus::Fail(error));
    EXPECT_FALSE(message.empty());
    // insert reports false for a text already in the set, so two errors sharing a message would
    // fail here.
    EXPECT_TRUE(seen.insert(message).second);
  }
  // A status without an error gives no text at all.
  EXPECT_EQ(SyncErrorMessage(SyncStatus{}), "");
  // The detail follows in GB2312.
  EXPECT_NE(SyncErrorMessage(SyncStatus::Fail(SyncError::kProtocol, "坏")).find("(\xBB\xB5)"),
            std::string::npos);
}

}  // namespace
}  // namespace quorlane
