// SPDX-License-Identifier: GPL-3.0-or-later
// Against a real Tiny Tiny RSS, which scripts/ttrss-test-server.sh starts for the suite; the
// feeds it reads come from a server of the test's own on 127.0.0.1.
#include "sync/ttrss_client.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "store/sync_tables.h"
#include "support/http_server.h"
#include "support/recording_local.h"
#include "support/store_fixture.h"
#include "sync/sync_engine.h"

namespace quorlane {
namespace {

// Drives the Tiny Tiny RSS client, alone and beneath the sync engine, against a live server. A
// global environment starts that server through a shell script, serves feeds from a local HTTP
// server, subscribes to two of them and has them fetched before the first test. The tests reach
// this state through one global, log in with clients of their own, change items, feeds or database
// rows, and check the outcome through a client or the recorded local side. Marks and added items
// stay on the server from test to test, so item totals are compared with a fresh listing or a
// lower bound.
constexpr char kScript[] = QUORLANE_SOURCE_DIR "/scripts/ttrss-test-server.sh";
// The SQL statements below spell this login out, so a change here has to be made there too.
constexpr char kUser[] = "quorlane";
// Quotes and characters outside ASCII go through the JSON body as they are.
constexpr char kPassword[] = "密码 \"s3cret\" &";

// Runs the script; the value is what it printed, empty when it failed.
std::string RunScript(const std::string& arguments, bool* ok = nullptr) {
  // The single quotes let the script's path hold spaces. The arguments go to the shell as they
  // are, so callers quote what needs it.
  const std::string command = std::string("'") + kScript + "' " + arguments;
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  // Reads to the end before pclose, which waits for the script to exit. The buffer has no
  // terminating zero, hence the append by length.
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  const int status = pclose(pipe);
  // pclose gives a wait status, not an exit code, so it is taken apart first. A script ended by a
  // signal counts as failed.
  const bool succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  // An empty result is also what a command that succeeds silently returns; ok tells the two apart.
  // It is not written when popen fails, so callers start it at false.
  if (ok != nullptr) *ok = succeeded;
  return succeeded ? out : std::string();
}

// One instance of the server: up on construction, down on destruction.
class TtrssServer {
 public:
  TtrssServer() {
    // The script inherits the environment, which spares the password's quotes and ampersand a trip
    // through the shell. Both variables must be set before the script runs.
    setenv("TTRSS_USER", kUser, 1);
    setenv("TTRSS_PASSWORD", kPassword, 1);
    const std::string printed = RunScript("up");
    // Takes KEY=VALUE lines. For a last line without a newline, find gives npos, min cuts it to
    // the text's length, and the next start lies past the end, which stops the loop. After a
    // failed start the text is empty and so is the map.
    for (size_t at = 0; at < printed.size();) {
      const size_t end = std::min(printed.find('\n', at), printed.size());
      const std::string line = printed.substr(at, end - at);
      const size_t equals = line.find('=');
      // Splits at the first equals sign, so a value may hold more of them: "A=b=c" gives "A" and
      // "b=c". Lines without one are skipped.
      if (equals != std::string::npos) values_[line.substr(0, equals)] = line.substr(equals + 1);
      at = end + 1;
    }
  }
  ~TtrssServer() {
    // "down" needs the directory that "up" printed; after a failed start there is none to pass.
    if (Up()) RunScript("down '" + Dir() + "'");
  }
  // A copy would run "down" a second time for the same directory.
  TtrssServer(const TtrssServer&) = delete;
  TtrssServer& operator=(const TtrssServer&) = delete;

  // Url and Dir use at(), which throws on a missing key, so a caller checks this first.
  bool Up() const { return values_.count("TTRSS_DIR") > 0 && values_.count("TTRSS_URL") > 0; }
  std::string Url() const { return values_.at("TTRSS_URL"); }
  std::string Dir() const { return values_.at("TTRSS_DIR"); }
  bool Update() const {
    bool ok = false;
    // What the script prints is dropped here; only its exit status counts.
    RunScript("update '" + Dir() + "'", &ok);
    return ok;
  }
  // Statements without double quotes.
  bool Sql(const std::string& statements) const {
    bool ok = false;
    // Within the shell's double quotes the single quotes of SQL strings pass through unchanged,
    // but a dollar sign or a backtick would be expanded.
    RunScript("sql '" + Dir() + "' \"" + statements + "\"", &ok);
    return ok;
  }

 private:
  std::map<std::string, std::string> values_;
};

// RSS feeds on 127.0.0.1 whose items the test sets.
class FeedServer {
 public:
  struct Item {
    // Title and link go into the XML unescaped, so neither may hold an ampersand or a "<".
    std::string title;
    std::string link;
    std::string description;  // HTML, escaped here for the XML
    // Seconds since 1970, in UTC.
    int64_t published = 0;
  };

  FeedServer() {
    // Requests are answered on the HTTP server's threads while the test thread may be in Set, so
    // both take the mutex. "/tech.xml" looks up "tech"; a name never set gets 404, which a test
    // uses as its missing feed.
    http_.Get(R"(/(\w+)\.xml)", [this](const httplib::Request& request, httplib::Response& response) {
      std::lock_guard lock(mutex_);
      const auto feed = bodies_.find(request.matches[1]);
      if (feed == bodies_.end()) {
        response.status = 404;
        return;
      }
      response.set_content(feed->second, "application/rss+xml; charset=utf-8");
    });
    http_.Start();
  }

  std::string Url(const std::string& name) const { return http_.Url("/" + name + ".xml"); }
  void Set(const std::string& name, const std::string& title, const std::vector<Item>& items) {
    std::string body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><rss version=\"2.0\"><channel><title>" +
                       title + "</title><link>http://news.example/</link>";
    for (const auto& item : items) {
      char date[64];
      const time_t when = item.published;
      tm parts{};
      // UTC, to agree with the "+0000" written below: 1704067200 becomes "Mon, 01 Jan 2024
      // 00:00:00 +0000".
      gmtime_r(&when, &parts);
      strftime(date, sizeof date, "%a, %d %b %Y %H:%M:%S +0000", &parts);
      // The link doubles as the guid, by which a reader knows an item again. Serving the same list
      // with one item more therefore adds only that one.
      body += "<item><title>" + item.title + "</title><link>" + item.link + "</link><guid>" + item.link +
              "</guid><description>" + Escaped(item.description) + "</description><pubDate>" + date +
              "</pubDate></item>";
    }
    body += "</channel></rss>";
    // The body is finished before the lock is taken, so a request waits for no more than the move.
    // Set replaces the whole feed rather than adding to it.
    std::lock_guard lock(mutex_);
    bodies_[name] = std::move(body);
  }

 private:
  // Escapes in one pass, so the ampersands it writes are not escaped again. "<p>" becomes
  // "&lt;p&gt;" and "&amp;" becomes "&amp;amp;"; the XML parser then gives back the HTML as it
  // was.
  static std::string Escaped(const std::string& html) {
    std::string out;
    for (const char c : html) {
      if (c == '&')
        out += "&amp;";
      else if (c == '<')
        out += "&lt;";
      else if (c == '>')
        out += "&gt;";
      else
        out += c;
    }
    return out;
  }

  testing::LocalHttpServer http_;
  std::mutex mutex_;
  std::map<std::string, std::string> bodies_;
};

// Bounds how long one request can hold up the suite when the server does not answer.
TransferLimits ShortLimits() {
  TransferLimits limits;
  limits.connectTimeout = std::chrono::seconds(2);
  limits.totalTimeout = std::chrono::seconds(30);
  return limits;
}

constexpr int kTechItems = 250;  // more than a page
constexpr int64_t kDay = 86400;
constexpr int64_t kFirstDate = 1704067200;  // 2024-01-01

// Each item is a minute later than the one before: item 7 has 1704067200 + 420 = 1704067620. The
// entity in the text is there to show whether it comes back still written as an entity.
FeedServer::Item TechItem(int n) {
  return {"新闻" + std::to_string(n), "http://news.example/" + std::to_string(n),
          "<p>你好 " + std::to_string(n) + " &amp; 世界</p>", kFirstDate + n * 60};
}

// The server for the whole program, with a category "科技" holding the feed "tech" and the feed
// "plain" in none, both fetched once.
struct Shared {
  std::unique_ptr<TtrssServer> server;
  std::unique_ptr<FeedServer> feeds;
  // The ids the server gave on subscribing; the tests compare them with the feed ids in listings.
  std::string techId;
  std::string plainId;
};
// Empty until the environment's SetUp has run, so nothing may read it during static
// initialization.
Shared shared;

// Every call makes a client without a session, so the caller logs in first. Two calls stand for
// two devices on one account.
CTtrssClient Client() {
  return CTtrssClient({AccountKind::kTtrss, shared.server->Url(), kUser}, ShortLimits());
}

class TtrssEnvironment final : public ::testing::Environment {
 public:
  void SetUp() override {
    shared.server = std::make_unique<TtrssServer>();
    shared.feeds = std::make_unique<FeedServer>();
    // A fatal failure in an environment's SetUp keeps GoogleTest from running the tests, while
    // TearDown still runs.
    ASSERT_TRUE(shared.server->Up()) << "the Tiny Tiny RSS test server did not start";
    std::vector<FeedServer::Item> tech;
    for (int n = 0; n < kTechItems; ++n) tech.push_back(TechItem(n));
    // The bodies have to be there before Subscribe, as an address that answers 404 is refused.
    shared.feeds->Set("tech", "科技新闻", tech);
    shared.feeds->Set("plain", "Plain", {{"Plain one", "http://plain.example/1", "plain text", kFirstDate}});
    // The category is made in the database because Subscribe refuses one that does not exist.
    ASSERT_TRUE(
        shared.server->Sql("INSERT INTO ttrss_feed_categories (owner_uid, title) SELECT id, '科技' FROM "
                           "ttrss_users WHERE login = 'quorlane'"));
    CTtrssClient setup = Client();
    ASSERT_TRUE(setup.Login(kPassword).Ok());
    const auto tech_id = setup.Subscribe(shared.feeds->Url("tech"), "", "科技");
    ASSERT_TRUE(tech_id.Ok()) << tech_id.status.detail;
    shared.techId = tech_id.value;
    const auto plain_id = setup.Subscribe(shared.feeds->Url("plain"), "", "");
    ASSERT_TRUE(plain_id.Ok()) << plain_id.status.detail;
    shared.plainId = plain_id.value;
    // Has the server fetch both feeds. The tests count on the 250 + 1 items being there from now
    // on.
    ASSERT_TRUE(shared.server->Update());
  }
  void TearDown() override {
    // Both go here, while main still runs, rather than during static destruction; resetting the
    // server runs its "down".
    shared.feeds.reset();
    shared.server.reset();
  }
};
// The initializer registers the environment before RUN_ALL_TESTS can start. GoogleTest owns and
// deletes the object, so the pointer is never used.
[[maybe_unused]] const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new TtrssEnvironment);

// Every item, page after page.
std::vector<RemoteItem> AllItems(CTtrssClient& client, int64_t newerThan = 0) {
  std::vector<RemoteItem> items;
  ItemQuery query;
  query.newerThan = newerThan;
  // An empty continuation means both "first page" and "no more pages", so the condition can only
  // be tested after a request.
  do {
    auto page = client.ItemsSince(query);
    EXPECT_TRUE(page.Ok()) << page.status.detail;
    // ASSERT needs a function returning void, so a failed page is recorded by EXPECT and ends the
    // loop here, returning what was gathered so far.
    if (!page.Ok()) break;
    items.insert(items.end(), page.value.items.begin(), page.value.items.end());
    query.continuation = page.value.continuation;
  } while (!query.continuation.empty());
  return items;
}

// Tests know an item by the link they gave it, while its id is the server's choice. Of two items
// with one URL the later stays.
std::map<std::string, RemoteItem> ByUrl(const std::vector<RemoteItem>& items) {
  std::map<std::string, RemoteItem> out;
  for (const auto& item : items) out[item.url] = item;
  return out;
}

class TtrssClientTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(shared.server && shared.server->Up()); }

  // Bound anew for every test, since GoogleTest builds a fixture object for each one, after the
  // environment has filled shared.
  TtrssServer& server_ = *shared.server;
  FeedServer& feeds_ = *shared.feeds;
  const std::string& techId_ = shared.techId;
  const std::string& plainId_ = shared.plainId;
};

TEST(TtrssReferenceTest, NumericReferencesOutsideAsciiBecomeUtf8) {
  // The pairs mark the edges. 20320 and x4F60 are the same character; 128512 lies beyond 16 bits
  // and takes four bytes in UTF-8. xD800 is half a surrogate pair, 1114112 is one past the last
  // code point, and the eleven-digit number exceeds 32 bits. In the last pair a broken "&#" must
  // not swallow the reference after it.
  const std::map<std::string, std::string> cases{
      {"<p>&#20320;&#22909;</p>", "<p>你好</p>"},
      {"&#x4F60;&#X597D;", "你好"},
      {"&#128512;", "😀"},
      // ASCII stays written: "&#60;" is a "<" that is text, not markup.
      {"&#60;b&#62; &#38;amp;", "&#60;b&#62; &#38;amp;"},
      {"&amp; &nbsp; &lt;", "&amp; &nbsp; &lt;"},
      // Not references, or none of a character: kept.
      {"&#;&#x;&#20320 &#xD800; &#1114112; &#99999999999;",
       "&#;&#x;&#20320 &#xD800; &#1114112; &#99999999999;"},
      {"a&#", "a&#"},
      {"&#&#20320;", "&#你"},
  };
  for (const auto& [html, decoded] : cases) EXPECT_EQ(DecodeNumericReferences(html), decoded) << html;
}

TEST_F(TtrssClientTest, FoldersFeedsAndItemsWithChineseText) {
  CTtrssClient client = Client();
  ASSERT_TRUE(client.Login(kPassword).Ok());
  const auto folders = client.Folders();
  ASSERT_TRUE(folders.Ok()) << folders.status.detail;
  // Exactly one: having no category must not show up as a folder. The feed "plain" has an empty
  // folder id instead.
  ASSERT_EQ(folders.value.size(), 1u);
  EXPECT_EQ(folders.value[0].title, "科技");
  const auto feeds = client.Feeds();
  ASSERT_TRUE(feeds.Ok()) << feeds.status.detail;
  std::map<std::string, RemoteFeed> byId;
  // Looked up by id, because neither the order of the feeds nor the absence of others is assumed.
  for (const auto& feed : feeds.value) byId[feed.id] = feed;
  ASSERT_EQ(byId.count(techId_), 1u);
  EXPECT_EQ(byId[techId_].title, "科技新闻");
  EXPECT_EQ(byId[techId_].url, feeds_.Url("tech"));
  EXPECT_EQ(byId[techId_].folder, folders.value[0].id);
  EXPECT_EQ(byId[plainId_].folder, "");

  const auto items = ByUrl(AllItems(client));
  // A lower bound, as a test that ran earlier may have added an item.
  ASSERT_GE(items.size(), static_cast<size_t>(kTechItems + 1));
  const RemoteItem& seventh = items.at("http://news.example/7");
  EXPECT_EQ(seventh.title, "新闻7");
  // The Chinese text has to arrive as characters while the entity stays written, or the HTML would
  // change its meaning.
  EXPECT_EQ(seventh.content, "<p>你好 7 &amp; 世界</p>");
  EXPECT_EQ(seventh.feedId, techId_);
  EXPECT_EQ(seventh.published, kFirstDate + 7 * 60);
  EXPECT_EQ(items.at("http://plain.example/1").feedId, plainId_);
}

TEST_F(TtrssClientTest, ReadAndStarredGoBothWays) {
  CTtrssClient here = Client();
  CTtrssClient there = Client();
  ASSERT_TRUE(here.Login(kPassword).Ok());
  ASSERT_TRUE(there.Login(kPassword).Ok());
  // Changes name items by the server's ids, so a listing has to come first. The ids hold for both
  // clients.
  const auto items = ByUrl(AllItems(here));
  const std::string a = items.at("http://news.example/10").id;
  const std::string b = items.at("http://news.example/11").id;
  const std::string c = items.at("http://news.example/12").id;

  // In order: the later change of an item stands.
  const std::vector<Change> changes{{a, ChangeKind::kRead, 1}, {a, ChangeKind::kStar, 2},
                                    {b, ChangeKind::kStar, 3}, {b, ChangeKind::kUnstar, 4},
                                    {c, ChangeKind::kRead, 5}, {c, ChangeKind::kUnread, 6}};
  // Item 10 should end read and starred, 11 without a star, 12 unread. A client that grouped the
  // changes by kind and lost their order could leave 11 starred or 12 read.
  const auto sent = here.SendChanges(changes);
  ASSERT_TRUE(sent.Ok()) << sent.status.detail;
  // All six count as sent, also those that a later change undoes.
  EXPECT_EQ(sent.value, changes.size());
  // Asked through the second client, so the answer comes from the server and not from anything the
  // first one remembers.
  const auto states = there.ItemIdsWithState();
  ASSERT_TRUE(states.Ok()) << states.status.detail;
  const std::set<std::string> unread(states.value.unread.begin(), states.value.unread.end());
  const std::set<std::string> starred(states.value.starred.begin(), states.value.starred.end());
  EXPECT_EQ(unread.count(a), 0u);
  EXPECT_EQ(starred.count(a), 1u);
  EXPECT_EQ(starred.count(b), 0u);
  EXPECT_EQ(unread.count(c), 1u);
  // The unread list has more than a page.
  EXPECT_GT(unread.size(), 200u);

  // The other way: what the other device did shows in the items and the lists.
  ASSERT_TRUE(there.SendChanges({{b, ChangeKind::kRead, 7}, {a, ChangeKind::kUnstar, 8}}).Ok());
  // Item 10 lost its star but keeps the read mark from the first batch: the two states change
  // independently.
  const auto seen = ByUrl(AllItems(here));
  EXPECT_TRUE(seen.at("http://news.example/11").read);
  EXPECT_FALSE(seen.at("http://news.example/10").starred);
  EXPECT_TRUE(seen.at("http://news.example/10").read);
  EXPECT_FALSE(seen.at("http://news.example/12").read);

  // Every unread item of a feed up to a time.
  ASSERT_TRUE(here.MarkFeedRead(plainId_, kFirstDate).Ok());
  // The item is dated exactly at the limit passed, so this also shows that the limit is inclusive.
  EXPECT_TRUE(ByUrl(AllItems(here)).at("http://plain.example/1").read);
}

TEST_F(TtrssClientTest, AfterAWholeListingOnlyNewItemsCome) {
  CTtrssClient client = Client();
  ASSERT_TRUE(client.Login(kPassword).Ok());
  // Reading to the last page matters beyond the count: the calls with 1 below continue from where
  // this listing ended.
  const size_t all = AllItems(client).size();
  ASSERT_GT(all, static_cast<size_t>(kTechItems));
  // Every item is dated after second 1 of 1970, so a filter by date would return them all.
  EXPECT_TRUE(AllItems(client, 1).empty());

  // A new article dated before every other: the server's ids, not the dates, say it is new.
  std::vector<FeedServer::Item> tech;
  // Set replaces the feed, so the old items are served again beside the new one; their unchanged
  // links keep them from counting as new.
  for (int n = 0; n < kTechItems; ++n) tech.push_back(TechItem(n));
  tech.push_back({"旧日新闻", "http://news.example/old", "<p>旧</p>", kFirstDate - 30 * kDay});
  feeds_.Set("tech", "科技新闻", tech);
  ASSERT_TRUE(server_.Update());
  const auto added = AllItems(client, 1);
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(added[0].title, "旧日新闻");
  EXPECT_EQ(added[0].content, "<p>旧</p>");
  // The listing before this one moved the mark on, so the added item does not come twice.
  EXPECT_TRUE(AllItems(client, 1).empty());
  // A listing from the start still has everything.
  EXPECT_EQ(AllItems(client).size(), all + 1);
}

TEST_F(TtrssClientTest, SubscriptionsAndWhatTheApiLacks) {
  CTtrssClient client = Client();
  ASSERT_TRUE(client.Login(kPassword).Ok());
  // Served before subscribing, because the address must answer by then.
  feeds_.Set("extra", "额外", {{"额外一", "http://extra.example/1", "一", kFirstDate}});
  const auto added = client.Subscribe(feeds_.Url("extra"), "", "科技");
  ASSERT_TRUE(added.Ok()) << added.status.detail;
  // Subscribed already: the same feed.
  EXPECT_EQ(client.Subscribe(feeds_.Url("extra"), "", "").value, added.value);
  // Asks the server afresh on every call, so each check sees the subscriptions of that moment.
  const auto listed = [&] {
    std::set<std::string> ids;
    for (const auto& feed : client.Feeds().value) ids.insert(feed.id);
    return ids;
  };
  EXPECT_EQ(listed().count(added.value), 1u);
  ASSERT_TRUE(client.Unsubscribe(added.value).Ok());
  EXPECT_EQ(listed().count(added.value), 0u);

  // A braced list is evaluated in the order written, after the Unsubscribe above. The missing
  // category goes with a feed that does exist, so the category alone can cause that refusal.
  const std::map<std::string, SyncStatus> refusals{
      {"missing feed", client.Subscribe(feeds_.Url("missing"), "", "").status},
      {"missing category", client.Subscribe(feeds_.Url("extra"), "", "没有").status},
      {"unsubscribe twice", client.Unsubscribe(added.value)},
      {"rename", client.Rename(techId_, "新名")},
      {"move", client.Move(techId_, "科技", "")},
  };
  for (const auto& [what, status] : refusals) {
    EXPECT_EQ(status.error, SyncError::kProtocol) << what;
    EXPECT_FALSE(status.detail.empty()) << what;
  }
  // The message has to name the category asked for.
  EXPECT_NE(refusals.at("missing category").detail.find("没有"), std::string::npos);
  // The refusal for the missing category must not leave the feed subscribed.
  EXPECT_EQ(listed().count(added.value), 0u);
}

TEST_F(TtrssClientTest, EndedSessionsWrongPasswordsAndAnApiTurnedOff) {
  CTtrssClient client = Client();
  EXPECT_EQ(client.Login("wrong").error, SyncError::kWrongCredentials);
  ASSERT_TRUE(client.Login(kPassword).Ok());
  // The server forgets every session: the client logs in again once, unseen.
  ASSERT_TRUE(server_.Sql("DELETE FROM ttrss_sessions"));
  // Feeds takes no password, so the client has to use the one from the last good Login.
  const auto feeds = client.Feeds();
  EXPECT_TRUE(feeds.Ok()) << feeds.status.detail;

  ASSERT_TRUE(
      server_.Sql("UPDATE ttrss_user_prefs SET value = 'false' WHERE pref_name = 'ENABLE_API_ACCESS'"));
  // The status is held and the setting put back before the checks, so a failed check cannot leave
  // the API off for the tests that follow.
  const SyncStatus off = client.Login(kPassword);
  ASSERT_TRUE(
      server_.Sql("UPDATE ttrss_user_prefs SET value = 'true' WHERE pref_name = 'ENABLE_API_ACCESS'"));
  EXPECT_EQ(off.error, SyncError::kProtocol);
  EXPECT_NE(off.detail.find("enable"), std::string::npos) << off.detail;

  // The password changed on the server while this session ran.
  ASSERT_TRUE(client.Login(kPassword).Ok());
  // A real table, since a temporary one would end with the database session and the restore below
  // is a separate run of the script. Deleting the sessions forces a new login with the remembered
  // password, which no longer fits.
  ASSERT_TRUE(server_.Sql(
      "CREATE TABLE kept AS SELECT id, pwd_hash, salt FROM ttrss_users; "
      "UPDATE ttrss_users SET pwd_hash = 'MODE2:0' WHERE login = 'quorlane'; DELETE FROM ttrss_sessions"));
  // Held until the password is restored, for the same reason as the status above.
  const auto after = client.Folders();
  ASSERT_TRUE(server_.Sql(
      "UPDATE ttrss_users u SET pwd_hash = k.pwd_hash, salt = k.salt FROM kept k WHERE u.id = k.id; "
      "DROP TABLE kept"));
  EXPECT_EQ(after.status.error, SyncError::kWrongCredentials);
  // Shows that the restore worked; later tests log in with this password.
  ASSERT_TRUE(client.Login(kPassword).Ok());
}

TEST(TtrssStoppedServerTest, AServerThatStoppedIsDown) {
  // A server of its own, so that stopping it leaves the shared one running.
  auto server = std::make_unique<TtrssServer>();
  ASSERT_TRUE(server->Up());
  CTtrssClient client({AccountKind::kTtrss, server->Url(), kUser}, ShortLimits());
  ASSERT_TRUE(client.Login(kPassword).Ok());
  // Copied now, because the address is gone with the object that holds it.
  const std::string url = server->Url();
  server.reset();
  EXPECT_EQ(client.Feeds().status.error, SyncError::kServerDown);
  // The first client had a session when the server went away; this one has none, which covers the
  // failure during login.
  CTtrssClient later({AccountKind::kTtrss, url, kUser}, ShortLimits());
  EXPECT_EQ(later.Login(kPassword).error, SyncError::kServerDown);
}

// The engine over this client, with one client for the program's run as the core keeps it.
class TtrssEngineTest : public testing::StoreFixture {
 protected:
  // The engine is new for each run but the client is not, so what the client remembers of its last
  // listing carries over. The lambda lets the engine read clock_ as the test has moved it.
  SyncResult<SyncCounts> Sync() {
    CSyncEngine engine({locks, news, channels, account_, client_, local_, [this] { return clock_; }});
    return engine.Run(kPassword);
  }
  void Change(const std::string& url, QueuedChange kind) {
    // The queue is written under the database lock, and the guard is passed along with the call.
    // The block ends before the next Sync.
    CLockGuard held(locks.database);
    ASSERT_TRUE(QueueSyncChange(held, news, url, kind, clock_));
  }

  // Members are built in the order declared, so the account has to stand before the client made
  // from it.
  Account account_{AccountKind::kTtrss, shared.server->Url(), kUser};
  CTtrssClient client_{account_, ShortLimits()};
  testing::RecordingLocal local_;
  int64_t clock_ = std::time(nullptr);
};

TEST_F(TtrssEngineTest, FirstSyncThenOnlyChangesBothWays) {
  CTtrssClient other = Client();
  ASSERT_TRUE(other.Login(kPassword).Ok());
  // Counted now rather than fixed, since earlier tests may have added items to the shared server.
  const auto onServer = ByUrl(AllItems(other));

  const auto first = Sync();
  ASSERT_TRUE(first.Ok()) << first.status.detail;
  EXPECT_GE(first.value.feeds, 2);
  EXPECT_EQ(first.value.storedItems, static_cast<int>(onServer.size()));
  EXPECT_EQ(local_.channels.at(shared.feeds->Url("tech")), "科技");
  EXPECT_EQ(local_.channels.at(shared.feeds->Url("plain")), "");
  const auto& item = local_.items.at("http://news.example/30");
  EXPECT_EQ(item.title, "新闻30");
  EXPECT_EQ(item.content, "<p>你好 30 &amp; 世界</p>");
  EXPECT_EQ(item.channel, shared.feeds->Url("tech"));

  clock_ += 60;
  const auto again = Sync();
  ASSERT_TRUE(again.Ok()) << again.status.detail;
  // Nothing changed on the server, so nothing may be stored again; the recorder's own count
  // confirms it.
  EXPECT_EQ(again.value.storedItems, 0);
  EXPECT_EQ(local_.stores, first.value.storedItems);

  // Here to there: a star and a read mark; there to here: an unread mark and a star.
  Change("http://news.example/30", QueuedChange::kStar);
  Change("http://news.example/31", QueuedChange::kRead);
  ASSERT_TRUE(other
                  .SendChanges({{onServer.at("http://news.example/32").id, ChangeKind::kStar, clock_},
                                {onServer.at("http://news.example/33").id, ChangeKind::kRead, clock_}})
                  .Ok());
  clock_ += 60;
  const auto third = Sync();
  ASSERT_TRUE(third.Ok()) << third.status.detail;
  EXPECT_EQ(third.value.sentChanges, 2);
  // Sent changes must leave the queue, or the next run would send them again.
  EXPECT_EQ(SelectSyncQueue(CLockGuard(locks.database), news, 10).size(), 0u);
  const auto states = other.ItemIdsWithState();
  ASSERT_TRUE(states.Ok());
  const std::set<std::string> unread(states.value.unread.begin(), states.value.unread.end());
  const std::set<std::string> starred(states.value.starred.begin(), states.value.starred.end());
  EXPECT_EQ(starred.count(onServer.at("http://news.example/30").id), 1u);
  EXPECT_EQ(unread.count(onServer.at("http://news.example/31").id), 0u);
  EXPECT_TRUE(local_.items.at("http://news.example/32").starred);
  EXPECT_TRUE(local_.items.at("http://news.example/33").read);
  // Change only writes the queue and never touches local_, so this star got there through the sync
  // itself.
  EXPECT_TRUE(local_.items.at("http://news.example/30").starred);
}

}  // namespace
}  // namespace quorlane
