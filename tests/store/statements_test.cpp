// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/statements.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "plain_connection.h"
#include "store/header_vfs.h"
#include "store/store_failure.h"
#include "support/capture_diagnostics.h"
#include "support/temp_dir.h"

namespace quorlane {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::PlainConnection;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

// Runs the store's statements against two real files, one for news and one for channels, with the
// tables made before each test. Statements that take a guard get one from Held, which lasts for
// that single call; those that check and then insert are given lock_ and take it themselves. Count
// and the schema checks look past the statements at what the files hold. Several tests open a
// second connection, change a file's bytes or close the store first, to show what another program
// would meet.
class StatementsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    news_.Open(dir_.File("webhtml.ncx"));
    channels_.Open(dir_.File("vellora.ncx"));
    // Both databases have to be open by now, since the call makes the tables of each.
    EnsureStoreTables(Held(), news_, channels_);
  }

  // The lock held for one call, as the caller of each statement holds it.
  CLockGuard<DatabaseLock> Held() { return CLockGuard(lock_); }

  std::string Count(Ovalith::Database& database, const char* sql) {
    // The select is not ended here, so it stays current on that database until the next one
    // replaces it.
    Ovalith::ResultSet* rows = database.Executor().Select(sql);
    return rows->Next() ? rows->FieldText(1) : "";
  }

  bool Store(std::string_view title, std::string_view url, std::string_view pubtime,
             std::string_view source = "http://feed/a") {
    return StoreNewsItemRow(news_, lock_, {title, url, pubtime, source, "content"});
  }

  // SelectChannels fills a vector owned by the caller instead of returning one, so rows read
  // before a failure are not lost.
  std::vector<ChannelRow> Channels() {
    std::vector<ChannelRow> rows;
    SelectChannels(Held(), channels_, rows);
    return rows;
  }

  std::vector<std::string> ListedTitles(const NewsListFilter& filter) {
    std::vector<std::string> titles;
    SelectNewsList(Held(), news_, filter, [&](const NewsListRow& row) {
      titles.emplace_back(row.title);
      // True asks for the next row; false would stop the list.
      return true;
    });
    return titles;
  }

  // Declared before the databases so that it is destroyed after them.
  TempDir dir_;
  DatabaseLock lock_;
  Ovalith::Database news_;
  Ovalith::Database channels_;
};

TEST_F(StatementsTest, FirstStartMakesFourEmptyTablesWithTheirIndexes) {
  for (const char* table : {"news_cont", "news_url"})
    EXPECT_TRUE(news_.GetSchema()->HasObject(table, "table"));
  for (const char* table : {"channels", "disp_tree"}) {
    EXPECT_TRUE(channels_.GetSchema()->HasObject(table, "table"));
  }
  for (const char* index : {"news_cont_url", "news_cont_list", "news_url_url_source"}) {
    EXPECT_TRUE(news_.GetSchema()->HasObject(index, "index")) << index;
  }
  EXPECT_TRUE(channels_.GetSchema()->HasObject("channels_url", "index"));
  EXPECT_EQ(Count(news_, "select count(*) from news_cont"), "0");
  EXPECT_EQ(Count(news_, "select count(*) from news_url"), "0");
  EXPECT_EQ(Count(channels_, "select count(*) from channels"), "0");
  EXPECT_EQ(Count(channels_, "select count(*) from disp_tree"), "0");
  // False means nothing was created, as the fixture has already made the table and its indexes.
  EXPECT_FALSE(EnsureTable(Held(), news_, kNewsContTable));  // nothing left to create
}

TEST_F(StatementsTest, FileIsAStandardDatabaseOnceItsHeaderIsSwappedBack) {
  ASSERT_TRUE(Store("title", "http://a/1", "2005-03-01 10:00:01"));
  // The bytes are read straight from disk, so the store must have let go of the file.
  news_.Close();
  std::string bytes = ReadFileBytes(dir_.File("webhtml.ncx"));
  ASSERT_EQ(bytes.substr(0, 16), kFileHeader);
  bytes.replace(0, 16, kEngineHeader);
  WriteFileBytes(dir_.File("copy.db"), bytes);

  PlainConnection plain(dir_.File("copy.db"));
  EXPECT_EQ(plain.SelectText("pragma integrity_check"), "ok");
  EXPECT_EQ(plain.SelectText("select url from news_cont"), "http://a/1");
  // One more than the three news indexes named in the test above.
  EXPECT_EQ(plain.SelectText("select count(*) from sqlite_master where type = 'index'"), "4");
  // A missing table would fail the query and give empty text, so "0" shows that news_star exists
  // and has no rows.
  EXPECT_EQ(plain.SelectText("select count(*) from news_star"), "0");
}

TEST_F(StatementsTest, DroppedTableIsRepairedWhenNextEnsured) {
  ASSERT_TRUE(Store("title", "http://a/1", "2005-03-01 10:00:01"));
  news_.Executor().Execute("drop table news_cont");
  // The drop went past the store's own statements, so the cached schema is read again to notice
  // it.
  news_.LoadSchema();
  EXPECT_FALSE(news_.GetSchema()->HasObject("news_cont", "table"));

  EnsureNewsTables(Held(), news_);
  EXPECT_TRUE(news_.GetSchema()->HasObject("news_cont", "table"));
  EXPECT_TRUE(news_.GetSchema()->HasObject("news_cont_url", "index"));
  EXPECT_EQ(Count(news_, "select count(*) from news_cont"), "0");
  // The url can be stored again because its earlier row went with the dropped table.
  EXPECT_TRUE(Store("title", "http://a/1", "2005-03-01 10:00:01"));
}

TEST_F(StatementsTest, AStoreWithoutOurIndexesThatCannotBeChangedIsUsedWithoutThem) {
  news_.Executor().Execute("drop index news_cont_url");
  news_.LoadSchema();
  ASSERT_TRUE(Store("kept", "http://a/1", "2005-03-01 10:00:01"));
  news_.Executor().Execute("pragma query_only = 1");  // as on read-only media
  testing::CaptureDiagnostics log;
  // The index cannot be made, so the result is false and one line is logged, but nothing is
  // thrown. The start-up call that follows tries once more, which makes two lines.
  EXPECT_FALSE(EnsureTable(Held(), news_, kNewsContTable, IndexPolicy::kWhenMissing, log));
  EnsureStoreTables(Held(), news_, channels_, log);
  ASSERT_EQ(log.Lines().size(), 2u);
  EXPECT_NE(log.Lines()[0].find("news_cont_url"), std::string::npos);
  EnsureNewsTables(Held(), news_, log);  // a list load does not try again
  EXPECT_EQ(log.Lines().size(), 2u);
  EXPECT_EQ(ListedTitles({"2005-01-01 00:00:00", std::nullopt, std::nullopt}),
            std::vector<std::string>{"kept"});
}

// A store made before the list had its own index gets it at the next start, and the list is then
// read from the index alone, whatever the filter.
TEST_F(StatementsTest, TheNewsListIsReadFromItsIndexAlone) {
  // Recreates the older layout: an index on the time alone and none for the list.
  news_.Executor().Execute("drop index news_cont_list; create index news_cont_pubtime on news_cont(pubtime)");
  ASSERT_TRUE(Store("kept", "http://a/1", "2005-03-01 10:00:01"));
  EnsureStoreTables(Held(), news_, channels_);
  EXPECT_TRUE(news_.GetSchema()->HasObject("news_cont_list", "index"));
  for (const char* filter :
       {"", " and title like ?", " and source = ?", " and title like ? and source = ?"}) {
    // The plan is asked for this text, not for the one SelectNewsList runs, so the two have to be
    // kept alike by hand.
    const std::string plan =
        std::string("explain query plan select title, source, url, pubtime, readflag from news_cont ") +
        "where pubtime > ?" + filter + " order by pubtime desc";
    // The number of values must equal the number of placeholders or Select throws. The last filter
    // has three: the time, the title and the source.
    const std::vector<Ovalith::Value> values(static_cast<size_t>(std::count(plan.begin(), plan.end(), '?')),
                                             "");
    Ovalith::ResultSet* rows = news_.Executor().Select(plan, values);
    std::string steps;
    while (rows->Next()) steps += rows->FieldText(4) + "\n";
    // COVERING means that the table itself is not read. A sort would add a second line to the
    // plan, so the single line also shows that the index gives the order.
    EXPECT_EQ(steps, "SEARCH news_cont USING COVERING INDEX news_cont_list (pubtime>?)\n") << filter;
  }
  // The title is found by a part of it, together with the source filter.
  EXPECT_EQ(ListedTitles({"2005-01-01 00:00:00", "kep", "http://feed/a"}), std::vector<std::string>{"kept"});
}

TEST_F(StatementsTest, AReadThatHasWhatItNeedsLeavesNoReadLock) {
  ASSERT_TRUE(Store("first", "http://a/1", "2005-03-01 10:00:01"));
  // A second row is needed so that the list stopped after its first row still has something
  // unread.
  ASSERT_TRUE(Store("second", "http://a/2", "2005-03-01 10:00:02"));
  Ovalith::Database other;
  other.Open(dir_.File("webhtml.ncx"));
  struct Case {
    const char* name;
    std::function<void()> read;
  };
  // Each of these returns before its select has run to the end, which is when a statement could be
  // left open.
  const Case cases[] = {
      {"found check", [&] { EXPECT_TRUE(IsNewsItemStored(Held(), news_, "http://a/1")); }},
      {"one item", [&] { EXPECT_TRUE(SelectNewsItem(Held(), news_, "http://a/1")); }},
      {"stopped list",
       [&] {
         SelectNewsList(Held(), news_, {"2005-01-01 00:00:00", std::nullopt, std::nullopt},
                        [](const NewsListRow&) { return false; });
       }},
  };
  for (const Case& c : cases) {
    c.read();
    // A live statement of ours would keep the other program's commit waiting, then failing.
    std::string failure;
    // The message is kept rather than thrown on, so that the check below can name the case that
    // failed.
    try {
      other.Executor().Execute("update news_cont set readflag = 'Y'");
    } catch (const Ovalith::SQLException& e) {
      failure = e.Message();
    }
    EXPECT_EQ(failure, "") << c.name;
  }
}

TEST_F(StatementsTest, ChannelRowsReadBeforeADamagedPageStay) {
  // Without the index the table's pages are the only ones the inserts add, in order.
  channels_.Executor().Execute("drop index channels_url; begin");
  // About three of these rows fit a page of 1024 bytes, so damaging a single page loses a few of
  // the 200 and no more.
  for (int i = 0; i < 200; ++i) {
    const std::string url = "http://feed/" + std::to_string(i) + "/" + std::string(300, 'x');
    channels_.Executor().Execute("insert into channels (url, desc) values (?, ?)", {url, "c"});
  }
  channels_.Executor().Execute("commit");
  channels_.Close();
  // Damage the last page, which holds the last rows.
  const std::string path = dir_.File("vellora.ncx");
  std::string bytes = ReadFileBytes(path);
  // Makes sure that the table has grown well past the first pages, so the damage does not touch
  // the schema.
  ASSERT_GT(bytes.size(), 8192u);
  std::fill(bytes.end() - 1024, bytes.end(), '\xff');
  WriteFileBytes(path, bytes);
  // Opening still works because the schema is on the first page, which is whole.
  channels_.Open(path);

  for (const bool names : {true, false}) {
    // Lives outside the try block, so the rows read before the exception can still be counted.
    std::vector<ChannelRow> rows;
    Ovalith::SQLException failure("none");
    try {
      names ? SelectChannelNames(Held(), channels_, rows) : SelectChannels(Held(), channels_, rows);
    } catch (const Ovalith::SQLException& e) {
      failure = e;
    }
    EXPECT_EQ(CauseOf(failure), StoreFailureCause::kDamaged) << failure.Message();
    // Together the two limits show that the reading got far and did not claim to be complete.
    EXPECT_GT(rows.size(), 150u);
    EXPECT_LT(rows.size(), 200u);
  }
}

TEST_F(StatementsTest, AnItemIsStoredOnceWhateverItsChannel) {
  EXPECT_FALSE(IsNewsItemStored(Held(), news_, "http://a/1"));
  EXPECT_TRUE(Store("first", "http://a/1", "2005-03-01 10:00:01", "http://feed/a"));
  // Title, time and source all differ; the url alone decides that the item is already there.
  EXPECT_FALSE(Store("again", "http://a/1", "2005-03-02 10:00:01", "http://feed/b"));
  EXPECT_TRUE(IsNewsItemStored(Held(), news_, "http://a/1"));
  EXPECT_EQ(Count(news_, "select count(*) from news_cont"), "1");

  const std::optional<NewsItemRow> item = SelectNewsItem(Held(), news_, "http://a/1");
  ASSERT_TRUE(item.has_value());
  EXPECT_EQ(item->title, "first");
  EXPECT_EQ(item->source, "http://feed/a");
  EXPECT_EQ(item->pubtime, "2005-03-01 10:00:01");
  EXPECT_EQ(item->content, "content");
  EXPECT_EQ(item->readflag, "N");
  MarkNewsItemRead(Held(), news_, "http://a/1");
  EXPECT_EQ(SelectNewsItem(Held(), news_, "http://a/1")->readflag, "Y");
  EXPECT_FALSE(SelectNewsItem(Held(), news_, "http://a/2").has_value());

  // The item is made only when its url is not stored yet, and stored under that url.
  int made = 0;
  const auto make = [&] {
    ++made;
    return NewNewsItem{"made", "http://elsewhere/", "2005-03-03 10:00:01", "http://feed/c", "content"};
  };
  EXPECT_FALSE(StoreNewsItemRow(news_, lock_, "http://a/1", make));
  // The callback must not have run at all for a url already stored, which spares the work of
  // building the item.
  EXPECT_EQ(made, 0);
  EXPECT_TRUE(StoreNewsItemRow(news_, lock_, "http://a/2", make));
  EXPECT_EQ(made, 1);
  EXPECT_EQ(SelectNewsItem(Held(), news_, "http://a/2")->title, "made");
}

TEST_F(StatementsTest, CheckAndInsertHoldTheLockOnce) {
  {
    CLockGuard held(lock_);  // a caller that already holds the lock enters it again
    EXPECT_TRUE(Store("held", "http://held", "2005-03-01 10:00:01"));
  }
  std::vector<std::thread> threads;
  threads.reserve(4);
  std::atomic<int> inserted{0};
  // Four threads try the same 40 urls, which makes 160 calls. If the lock were released between
  // check and insert, two threads could both find a url absent and both insert it.
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([this, &inserted] {
      for (int i = 0; i < 40; ++i) {
        const std::string url = "http://same/" + std::to_string(i);
        if (StoreNewsItemRow(news_, lock_, {"t", url, "2005-03-01 10:00:01", "http://feed/a", ""}))
          ++inserted;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(inserted, 40);  // each url once, whichever thread came first
  // The 40 shared urls and the one stored while the lock was held.
  EXPECT_EQ(Count(news_, "select count(*) from news_cont"), "41");
}

TEST_F(StatementsTest, ListShowsOnlyItemsAfterTheCutoffNewestFirst) {
  // The first two items lie one second before and one second after the cutoff used below.
  Store("before", "http://a/1", "2005-03-01 09:59:59");
  Store("after", "http://a/2", "2005-03-01 10:00:01");
  Store("later", "http://a/3", "2005-03-02 08:00:00", "http://feed/b");
  // Times are given as text of fixed width with the year first, so text order is also time order.
  EXPECT_THAT(ListedTitles({"2005-03-01 10:00:00", {}, {}}), ElementsAre("later", "after"));
  EXPECT_THAT(ListedTitles({"2005-03-01 10:00:00", {}, "http://feed/a"}), ElementsAre("after"));
  EXPECT_THAT(ListedTitles({"2006-01-01 00:00:00", {}, {}}), IsEmpty());

  int announced = 0;
  // The cutoff lets all three items through, so it is the callback's false that ends the list
  // after the newest.
  SelectNewsList(Held(), news_, {"2000-01-01 00:00:00", {}, {}}, [&](const NewsListRow& row) {
    EXPECT_EQ(row.url, "http://a/3");
    EXPECT_EQ(row.source, "http://feed/b");
    EXPECT_EQ(row.pubtime, "2005-03-02 08:00:00");
    EXPECT_EQ(row.readflag, "N");
    ++announced;
    return false;  // a stop request after the first row
  });
  EXPECT_EQ(announced, 1);
}

TEST_F(StatementsTest, TitleSearchBindsTheTextAndKeepsWildcards) {
  const char* titles[] = {"Tom's news", "50% off", "ABC daily", "abc weekly", "plain"};
  for (int n = 0; n < 5; ++n) {
    // Each item is a second later than the one before, so results come in the reverse order of the
    // array.
    Store(titles[n], "http://t/" + std::to_string(n), "2005-03-01 10:00:0" + std::to_string(n));
  }
  struct Case {
    const char* search;
    std::vector<std::string> found;
  };
  // Percent and underscore stay wildcards: "0% o" finds "50% off" because the wildcard takes the
  // percent sign, and "a_c" finds both "abc" and "ABC". Empty text finds every title. A quote is
  // plain data, so the last search matches nothing and the table is still there afterwards.
  const Case cases[] = {
      {"'s", {"Tom's news"}},
      {"abc", {"abc weekly", "ABC daily"}},
      {"0% o", {"50% off"}},
      {"a%y", {"abc weekly", "ABC daily"}},
      {"a_c", {"abc weekly", "ABC daily"}},
      {"", {"plain", "abc weekly", "ABC daily", "50% off", "Tom's news"}},
      {"'; drop table news_cont; --", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ListedTitles({"2005-01-01 00:00:00", c.search, {}}), c.found) << c.search;
  }
  // Two titles match the text, but no item comes from this source, so both conditions must hold.
  EXPECT_THAT(ListedTitles({"2005-01-01 00:00:00", "abc", "http://feed/b"}), IsEmpty());
  EXPECT_TRUE(news_.GetSchema()->HasObject("news_cont", "table"));
}

TEST_F(StatementsTest, HarvestedPagesAreRecordedOncePerChannel) {
  EXPECT_FALSE(IsPageRecorded(Held(), news_, "http://page", "http://feed/a"));
  EXPECT_TRUE(RecordPage(news_, lock_, "http://page", "http://feed/a"));
  EXPECT_FALSE(RecordPage(news_, lock_, "http://page", "http://feed/a"));
  // The same page counts as new for another channel, because the pair of page and channel is what
  // must be unique.
  EXPECT_TRUE(RecordPage(news_, lock_, "http://page", "http://feed/b"));
  EXPECT_TRUE(IsPageRecorded(Held(), news_, "http://page", "http://feed/a"));
  EXPECT_EQ(Count(news_, "select count(*) from news_url"), "2");
}

TEST_F(StatementsTest, DialogRefusesDuplicatesWithinOneDirectory) {
  EXPECT_TRUE(AddDirectory(channels_, lock_, "Sports", "00000001", "00000000"));
  // Refused for its name alone, although the id is new. The next call allows the name again
  // because the parent differs.
  EXPECT_FALSE(AddDirectory(channels_, lock_, "Sports", "00000002", "00000000"));
  EXPECT_TRUE(AddDirectory(channels_, lock_, "Sports", "00000002", "00000001"));
  EXPECT_TRUE(AddChannel(channels_, lock_, "http://feed/a", "Feed A", "00000001"));
  // Within a directory a repeated address is enough for refusal, and so is a repeated name in the
  // next call. In another directory both may occur again.
  EXPECT_FALSE(AddChannel(channels_, lock_, "http://feed/a", "Other name", "00000001"));
  EXPECT_FALSE(AddChannel(channels_, lock_, "http://feed/x", "Feed A", "00000001"));
  EXPECT_TRUE(AddChannel(channels_, lock_, "http://feed/a", "Feed A", "00000002"));

  const auto top = SelectChildDirectories(Held(), channels_, "00000000");
  ASSERT_EQ(top.size(), 1u);
  EXPECT_EQ(top[0].name, "Sports");
  EXPECT_EQ(top[0].id, "00000001");
  EXPECT_EQ(SelectAllDirectories(Held(), channels_).size(), 2u);
  EXPECT_EQ(Count(channels_, "select count(*) from disp_tree where desc is null"), "2");

  DeleteDirectory(Held(), channels_, "00000001");
  // Just the named row goes: the second "Sports", whose parent was the deleted directory, keeps
  // its row.
  EXPECT_EQ(SelectAllDirectories(Held(), channels_).size(), 1u);
  EXPECT_EQ(Channels().size(), 2u);  // its channels keep their rows

  // Gives the news file a row, so that clearing both databases can be seen to work.
  Store("item", "http://a/1", "2005-03-01 10:00:01");
  DeleteEverything(Held(), channels_, news_);
  EXPECT_THAT(Channels(), IsEmpty());
  EXPECT_THAT(SelectAllDirectories(Held(), channels_), IsEmpty());
  EXPECT_EQ(Count(news_, "select count(*) from news_cont"), "0");
}

TEST_F(StatementsTest, ImportedChannelsSitAtTheTopAndAreUniqueEverywhere) {
  EXPECT_TRUE(AddChannel(channels_, lock_, "http://feed/a", "Feed A", "00000003"));
  // The existing channel is in another place, yet its address blocks the import, and in the next
  // call its name does. AddChannel looks at one directory only.
  EXPECT_FALSE(ImportChannel(channels_, lock_, "http://feed/a", "New name"));
  EXPECT_FALSE(ImportChannel(channels_, lock_, "http://feed/new", "Feed A"));
  EXPECT_TRUE(ImportChannel(channels_, lock_, "http://feed/b", "Feed B"));

  const std::vector<ChannelRow> rows = Channels();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].url, "http://feed/b");
  // The directory is null in the table, as the next check shows, and reads as an empty string.
  EXPECT_EQ(rows[1].directoryId, "");
  EXPECT_EQ(Count(channels_, "select count(*) from channels where disp_tree_id is null"), "1");
  std::vector<ChannelRow> names;
  SelectChannelNames(Held(), channels_, names);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0].desc, "Feed A");
}

TEST_F(StatementsTest, CommandsRemoveOnlyWhatTheyName) {
  EXPECT_TRUE(AddDirectory(channels_, lock_, "Dir", "00000001", "00000000"));
  EXPECT_TRUE(AddChannel(channels_, lock_, "http://feed/a", "Feed A", "00000001"));
  EXPECT_TRUE(AddChannel(channels_, lock_, "http://feed/b", "Feed B", "00000001"));
  RecordPage(news_, lock_, "http://page", "http://feed/a");
  Store("item", "http://a/1", "2005-03-01 10:00:01");

  DeleteChannel(Held(), channels_, "http://feed/a");
  ASSERT_EQ(Channels().size(), 1u);
  EXPECT_TRUE(IsNewsItemStored(Held(), news_, "http://a/1"));  // its items stay

  ClearOfflineContent(Held(), news_);
  EXPECT_EQ(Count(news_, "select count(*) from news_cont"), "0");
  // Clearing the items keeps the record of harvested pages, as well as the channels and
  // directories.
  EXPECT_TRUE(IsPageRecorded(Held(), news_, "http://page", "http://feed/a"));
  EXPECT_EQ(Channels().size(), 1u);
  EXPECT_EQ(SelectAllDirectories(Held(), channels_).size(), 1u);
}

TEST_F(StatementsTest, ResultsKeptBeforeTheirKindWasAreReadWithoutOneAndTheTableGainsItAtTheNextSave) {
  EXPECT_TRUE(SelectChannelResults(Held(), channels_).empty());  // no table yet, and none made
  EXPECT_FALSE(channels_.GetSchema()->HasObject("channel_results", "table"));
  // The older layout, with neither the kind nor the failed column.
  channels_.Executor().Execute("create table channel_results(url TEXT, result TEXT, at CHAR(19))");
  channels_.Executor().Execute(
      "insert into channel_results values ('http://old/', '3 new', '2005-03-01 10:00:00')");
  std::vector<ChannelResultRow> rows = SelectChannelResults(Held(), channels_);
  ASSERT_EQ(rows.size(), 1u);
  // Without the columns, a row reads as kind -1 and not failed.
  EXPECT_EQ(rows[0].kind, -1);
  EXPECT_FALSE(rows[0].failed);
  // Saving has to add the missing columns first, since the old table has no place for the last two
  // values.
  SaveChannelResult(Held(), channels_,
                    {"http://new/", "HTTP 404 Not Found", "2005-03-01 11:00:00", -1, true});
  // Replaces the row of the older layout, so two rows remain and not three.
  SaveChannelResult(Held(), channels_, {"http://old/", "2 new", "2005-03-01 11:00:00", 1, false});
  rows = SelectChannelResults(Held(), channels_);
  ASSERT_EQ(rows.size(), 2u);
  // The select promises no order here, so the rows are sorted by url before they are compared.
  std::sort(rows.begin(), rows.end(), [](const auto& x, const auto& y) { return x.url < y.url; });
  EXPECT_EQ(rows[0].url, "http://new/");
  EXPECT_TRUE(rows[0].failed);
  EXPECT_EQ(rows[1].result, "2 new");
  EXPECT_EQ(rows[1].kind, 1);
}

TEST_F(StatementsTest, AMarkOfMoreSourcesThanOneStatementBindsMarksThemAll) {
  std::vector<std::string> sources;
  for (int i = 0; i < 1203; ++i) {
    sources.push_back("http://s" + std::to_string(i) + "/");
    // Each source gets exactly one item, so the number of sources is also the number of rows to be
    // marked.
    ASSERT_TRUE(StoreNewsItemRow(news_, lock_,
                                 {"t", sources.back() + "1", "2005-03-01 10:00:00", sources.back(), ""}));
  }
  std::vector<std::string> heard;
  // The result and the callbacks must add up over however many statements the sources are split
  // into: 1203 rows, each url told once.
  EXPECT_EQ(MarkNews(Held(), news_, NewsScope::kSources, sources, true,
                     [&](std::string_view url) { heard.emplace_back(url); }),
            1203);
  EXPECT_EQ(heard.size(), 1203u);
  EXPECT_EQ(Count(news_, "select count(*) from news_cont where readflag = 'N'"), "0");
  // This scope needs no sources. All rows were marked read above, so turning them back changes
  // 1203 again.
  EXPECT_EQ(MarkNews(Held(), news_, NewsScope::kAll, {}, false), 1203);
}

}  // namespace
}  // namespace quorlane
