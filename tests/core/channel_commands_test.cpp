// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/commands/channel_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/codepage.h"
#include "core/commands/channels_access.h"
#include "store/statements.h"
#include "support/shared_corpus.h"
#include "support/store_fixture.h"

namespace quorlane {
namespace {

// Runs the channel and directory commands against a real store and checks both their results and
// the rows they leave behind. Channel and Directory write rows straight into the store as a
// starting state; the commands then work through one access object that joins the store, its lock
// and a failure log. Tests that read rows back take the database lock after the commands have
// returned. The import tests feed OPML texts through the same access and follow names, addresses
// and folders into the store.
class ChannelCommandsTest : public testing::StoreFixture {
 protected:
  // The order of these three members matters: the log is built on quiet and the access on the log,
  // and members are constructed in the order of their declaration.
  CSilentDiagnostics quiet;
  CStoreFailureLog failures{quiet};
  ChannelsAccess access{channels, locks.database, failures};
  ChannelsAccess& Access() { return access; }
  // The assertion ends just this helper, not the test that called it, so a test goes on after a
  // failed insert. The return type has to stay void for ASSERT_TRUE to compile.
  void Channel(std::string_view url, std::string_view name, std::string_view directory) {
    ASSERT_TRUE(AddChannel(channels, locks.database, url, name, directory));
  }
  // Stores the id and parent as given, which lets a test leave gaps in the numbering or name a
  // parent that does not exist.
  void Directory(std::string_view name, std::string_view id, std::string_view parent) {
    ASSERT_TRUE(AddDirectory(channels, locks.database, name, id, parent));
  }
};

// A new id is one above the highest id found in directories, their parents and the channels.
// Taking a number that is still named somewhere would put old channels or subdirectories into the
// new directory.
TEST_F(ChannelCommandsTest, ANewDirectoryIdIsAboveEveryIdStillNamed) {
  // EXPECT_EQ is used because the lambda returns a value, which a fatal assertion does not allow.
  const auto made = [this](std::string_view name, int parent) {
    const DirectoryResult result = MakeDirectory(Access(), name, parent);
    EXPECT_EQ(result.status, DirectoryStatus::kMade) << name;
    return result.id;
  };
  EXPECT_EQ(made("first", 0), "00000001");
  Directory("a", "00000004", "00000000");
  // The ids 2 and 3 are free, but the highest is 4, so the next one is 5 and the gap stays.
  EXPECT_EQ(made("second", 0), "00000005");
  // A channel keeps the id of its removed directory; so does a subdirectory as its parent.
  Channel("http://h/1.xml", "one", "00000007");
  // No directory 7 exists; the channel that names it is enough to push the new id to 8.
  EXPECT_EQ(made("third", 0), "00000008");
  Directory("b", "00000009", "00000011");
  // The top level and ids that are no numbers count as 0.
  Channel("http://h/2.xml", "two", "");
  // The highest number is now 11, named just as the parent of b, so c becomes 12. Its own parent 5
  // is the directory "second".
  EXPECT_EQ(made("c", 5), "00000012");

  EXPECT_EQ(MakeDirectory(Access(), "c", 5).status, DirectoryStatus::kDuplicate);
  // A channel still names 7, but no directory has that id, so nothing can be made inside it.
  EXPECT_EQ(MakeDirectory(Access(), "d", 7).status, DirectoryStatus::kNoParent);
  EXPECT_EQ(RemoveDirectory(Access(), 12).status, DirectoryStatus::kRemoved);
  EXPECT_EQ(RemoveDirectory(Access(), 12).status, DirectoryStatus::kNotFound);
  // 0 stands for the top level, which is not a directory that could be removed.
  EXPECT_EQ(RemoveDirectory(Access(), 0).status, DirectoryStatus::kNotFound);
}

// Closes the store and then runs the commands one after another. Each has to report the failure in
// its result, since an exception would end the test at that call.
TEST_F(ChannelCommandsTest, AFailedStatementIsSaidBackAndRecordedNeverThrown) {
  // Stored while the database is still open, so the later search for "news" finds nothing because
  // of the failure and not because the name is unknown.
  Channel("http://h/a.xml", "news", "00000000");
  {
    // The guard lives in a block of its own, so the lock is free again before the commands run
    // with an access that holds the same lock.
    CLockGuard guard(locks.database);
    channels.Close();
  }
  std::string message;
  EXPECT_EQ(FileChannel(Access(), "http://h/b.xml", "b", 0, message), SubscribeStatus::kStoreFailed);
  EXPECT_FALSE(message.empty());
  const DirectoryResult made = MakeDirectory(Access(), "d", 0);
  EXPECT_EQ(made.status, DirectoryStatus::kStoreFailed);
  EXPECT_FALSE(made.message.empty());
  // The status has to differ from kNotFound, or a caller would take a broken store for a missing
  // directory.
  EXPECT_EQ(RemoveDirectory(Access(), 1).status, DirectoryStatus::kStoreFailed);
  EXPECT_FALSE(ListDirectories(Access()).store.Ok());
  EXPECT_FALSE(ReadDirectoryNodes(Access(), true).store.Ok());
  EXPECT_FALSE(DirectoryExists(Access(), 1).store.Ok());
  EXPECT_FALSE(SavedChannelResults(Access()).store.Ok());
  const ChannelLookup lookup = FindChannel(Access(), "news");
  EXPECT_FALSE(lookup.store.Ok());
  // No matches is also the answer for an unknown name, so a caller has to look at the store result
  // to tell the two apart.
  EXPECT_TRUE(lookup.matches.empty());
  EXPECT_FALSE(SubscribeChannelList(Access(), {{"c", "http://h/c.xml"}}).store.Ok());
  EXPECT_FALSE(failures.Messages().empty());
}

TEST_F(ChannelCommandsTest, AChannelIsFoundByItsAddressFirstThenByItsName) {
  Channel("http://h/a.xml", "news", "00000000");
  Channel("http://h/a.xml", "news", "00000001");  // one address in two directories
  Channel("http://h/b.xml", "sport", "00000000");
  Channel("http://h/c.xml", "sport", "00000001");
  Channel("http://h/d.xml", "http://h/b.xml", "00000002");  // a name that is another's address
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"http://h/a.xml", {"http://h/a.xml"}},
      {"news", {"http://h/a.xml"}},
      {"sport", {"http://h/b.xml", "http://h/c.xml"}},
      {"http://h/b.xml", {"http://h/b.xml"}},
      {"weather", {}},
      {"", {}},
  };
  for (const auto& [given, urls] : cases) {
    std::vector<std::string> found;
    for (const ChannelMatch& match : FindChannel(Access(), given).matches) found.push_back(match.url);
    EXPECT_EQ(found, urls) << given;
  }
}

TEST_F(ChannelCommandsTest, ImportRefusesKnownNamesAndAddressesAndSkipsWhatCannotBeStored) {
  Channel("http://h/old.xml", "old", "00000001");
  // One byte more than the 511 that a channel text may have.
  const std::string longName(512, 'n');
  const std::string document =
      "<?xml version=\"1.0\"?><opml><body>"
      "<outline text=\" new \" xmlUrl=\" http://h/new.xml \"/>"
      "<outline text=\"old\" xmlUrl=\"http://h/other.xml\"/>"
      "<outline text=\"renamed\" xmlUrl=\"http://h/old.xml\"/>"
      "<outline text=\"new\" xmlUrl=\"http://h/again.xml\"/>"
      "<outline text=\"" +
      longName + "\" xmlUrl=\"http://h/long.xml\"/></body></opml>";
  // The first outline is subscribed with its blanks trimmed. "old" is refused by its name,
  // "renamed" by its address, and the second "new" because the first one is already stored by
  // then. The long name is skipped, not refused.
  const ImportResult result = ImportOpmlDocument(Access(), document);
  EXPECT_TRUE(result.readable);
  EXPECT_EQ(result.subscribed, 1);
  EXPECT_EQ(result.refused, (std::vector<std::string>{"old", "renamed", "new"}));
  EXPECT_EQ(result.skipped, 1);
  EXPECT_EQ(result.failed, 0);
  CLockGuard guard(locks.database);
  std::vector<ChannelRow> rows;
  SelectChannels(guard, channels, rows);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].url, "http://h/new.xml");
  EXPECT_EQ(rows[1].desc, "new");
  EXPECT_EQ(rows[1].directoryId, "");  // the top level
  EXPECT_EQ(GbToUtf8(RefusedNamesMessage(result.refused)),
            "与「old、renamed、new」相同名称或描述的频道已存在，这些频道没有被再次订阅。");
  // Well-formed markup is not enough: without an OPML document in it the text counts as
  // unreadable.
  EXPECT_FALSE(ImportOpmlDocument(Access(), "<html></html>").readable);
}

// The name comes from title or text, and from the description where neither is given, as for
// "own". The scheme of an address is matched without regard to case, so "HTTPS" passes.
TEST_F(ChannelCommandsTest, ImportTakesTheNamesOtherReadersShowAndSkipsWhatIsNoHttpAddress) {
  const std::string document =
      "<?xml version=\"1.0\"?><opml><body><outline text=\"Tech\" description=\"\">"
      "<outline type=\"rss\" title=\"WIRED\" text=\"WIRED\" description=\"The latest from www.wired.com\" "
      "xmlUrl=\"https://www.wired.com/feed/rss\"/>"
      "<outline type=\"rss\" description=\"own\" xmlUrl=\" http://h/own.xml \"/></outline>"
      "<outline text=\"Unread\" title=\"Unread\" type=\"vfolder\" xmlUrl=\"vfolder\">"
      "<outline type=\"rule\" text=\"Read status\" rule=\"unread\"/></outline>"
      "<outline type=\"rss\" title=\"Birdsite\" xmlUrl=\"|~/fetch_tweets.py\"/>"
      "<outline text=\"file\" xmlUrl=\"file:///home/x/feed.xml\"/>"
      "<outline text=\"ftp\" xmlUrl=\"ftp://h/feed.xml\"/>"
      "<outline text=\"https\" xmlUrl=\"HTTPS://h/feed.xml\"/></body></opml>";
  // Reading the group touches no store, so the names and addresses can be checked before anything
  // is subscribed.
  const OpmlGroup group = ReadOpmlGroup(document);
  std::vector<std::pair<std::string, std::string>> listed;
  for (const GroupChannel& channel : group.channels) listed.emplace_back(channel.name, channel.url);
  EXPECT_EQ(listed,
            (std::vector<std::pair<std::string, std::string>>{{"WIRED", "https://www.wired.com/feed/rss"},
                                                              {"own", "http://h/own.xml"},
                                                              {"https", "HTTPS://h/feed.xml"}}));
  const ImportResult result = ImportOpmlDocument(Access(), document);
  EXPECT_TRUE(result.readable);
  EXPECT_EQ(result.subscribed, 3);
  // The four are the search folder, the command, the file and the ftp address. The rule outline
  // has no xmlUrl and is not counted.
  EXPECT_EQ(result.skipped, 4);
  // A group of nothing but search folders reads, and subscribes nothing.
  const ImportResult folders = ImportOpmlDocument(
      Access(), "<opml><body><outline text=\"Unread\" type=\"vfolder\" xmlUrl=\"vfolder\"/></body></opml>");
  EXPECT_TRUE(folders.readable);
  EXPECT_EQ(folders.subscribed, 0);
  // The document is readable although nothing in it can be subscribed, so the folder shows up as
  // skipped and not as an error.
  EXPECT_EQ(folders.skipped, 1);
}

TEST_F(ChannelCommandsTest, ImportKeepsFoldersAsDirectoriesAndReusesTheNamesThereAre) {
  Directory(Utf8ToGb("新闻"), "00000001", "00000000");
  Channel("http://h/old.xml", Utf8ToGb("旧"), "00000001");
  // The whole document is converted to GB, so its bytes agree with the encoding it declares.
  const std::string document = Utf8ToGb(
      "<?xml version=\"1.0\" encoding=\"GB2312\"?><opml><body>"
      "<outline text=\"新闻\"><outline text=\"甲\" xmlUrl=\"http://h/a.xml\"/>"
      "<outline title=\"国际\"><outline text=\"乙\" xmlUrl=\"http://h/b.xml\"/></outline></outline>"
      "<outline text=\" 科技 \"><outline text=\"丙\" xmlUrl=\"http://h/c.xml\"/></outline>"
      "<outline text=\" \"><outline text=\"丁\" xmlUrl=\"http://h/d.xml\"/></outline>"
      "<outline text=\"新闻\"><outline text=\"戊\" xmlUrl=\"http://h/e.xml\"/></outline>"
      "<outline text=\"空\"><outline text=\"旧\" xmlUrl=\"http://h/again.xml\"/></outline>"
      "<outline text=\"己\" xmlUrl=\"http://h/f.xml\"/></body></opml>");
  const ImportResult result = ImportOpmlDocument(Access(), document);
  // Seven channels are offered, and the one named 旧 is refused because that name is already
  // stored.
  EXPECT_EQ(result.subscribed, 6);
  EXPECT_EQ(result.directoriesMade, 2);  // no directory for a folder whose channels were all refused
  EXPECT_EQ(GbToUtf8(ImportSummary(result)),
            "已订阅 6 个频道，新建 2 个目录。\n与「旧」相同名称或描述的频道已存在，这些频道没有被再次订阅。");
  CLockGuard guard(locks.database);
  std::vector<std::string> directories;
  for (const DirectoryTreeRow& row : SelectDirectoryTree(guard, channels)) {
    directories.push_back(GbToUtf8(row.name) + " " + row.id + " in " + row.fatherId);
  }
  // 新闻 occurs twice in the document but stays the one directory that was there before. 国际 is named
  // by its title alone and goes below it, and 科技 loses its blanks.
  EXPECT_EQ(directories, (std::vector<std::string>{"新闻 00000001 in 00000000", "国际 00000002 in 00000001",
                                                   "科技 00000003 in 00000000"}));
  std::vector<ChannelRow> rows;
  SelectChannels(guard, channels, rows);
  std::vector<std::string> placed;
  for (const ChannelRow& row : rows) placed.push_back(GbToUtf8(row.desc) + " " + row.directoryId);
  // The folder with a blank name makes no directory, so 丁 lands at the top level like 己. Both have
  // an empty directory id, which leaves the space at the end.
  EXPECT_EQ(placed, (std::vector<std::string>{"旧 00000001", "甲 00000001", "乙 00000002", "丙 00000003",
                                              "丁 ", "戊 00000001", "己 "}));
}

// The channel lists of other readers subscribe under the names those readers show.
TEST_F(ChannelCommandsTest, OtherReadersListsImportWithTheirNames) {
  // The path is worked out from where this source file lies, two levels below the project root.
  const std::filesystem::path root =
      testing::SharedCorpus(std::filesystem::path(__FILE__).parent_path() / ".." / "..");
  // The lists are not part of the project, so without them the test is skipped and does not fail.
  if (root.empty()) GTEST_SKIP() << "no shared corpus beside the project";
  struct Case {
    const char* file;
    int subscribed;
    int skipped;
    std::pair<std::string, std::string> channel;  // one of them, (name, url)
  };
  // The first two cases import the same file and look for a different channel each time.
  const Case cases[] = {
      {"rssguard/feeds-en_US.opml", 22, 0, {"WIRED", "https://www.wired.com/feed/rss"}},
      {"rssguard/feeds-en_US.opml", 22, 0, {"Latest from TechRadar", "https://www.techradar.com/feeds.xml"}},
      {"liferea/feedlist_en.opml",
       14,
       2,
       {"Gorilla vs. Bear", "https://www.gorillavsbear.net/category/mp3/feed/"}},
      {"newsboat/test/data/example.opml", 7, 0, {"Notes by Mike", "https://blogs.example.com/~mike/.rss"}},
      {"newsboat/test/data/piped.opml",
       1,
       1,
       {"example.com website (Atom feed)", "https://example.com/feed.atom"}},
  };
  for (const Case& c : cases) {
    // Binary mode keeps the bytes as they are, so line ends and encoding reach the import
    // unchanged.
    std::ifstream in(root / c.file, std::ios::binary);
    const std::string document((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const ImportResult result = ImportOpmlDocument(Access(), document);
    EXPECT_EQ(result.subscribed, c.subscribed) << c.file;
    EXPECT_EQ(result.skipped, c.skipped) << c.file;
    EXPECT_TRUE(result.refused.empty()) << c.file;
    // Taken after the import and released at the end of each round, so the next import finds the
    // lock free.
    CLockGuard guard(locks.database);
    std::vector<ChannelRow> rows;
    SelectChannels(guard, channels, rows);
    EXPECT_TRUE(std::any_of(
        rows.begin(), rows.end(),
        [&](const ChannelRow& row) { return row.desc == c.channel.first && row.url == c.channel.second; }))
        << c.file << ": " << c.channel.first;
    // The store has to be empty before the next case. Otherwise the second import of the same file
    // would have its channels refused and the counts would be wrong. The rows are a copy, so
    // deleting while walking through them does no harm.
    for (const ChannelRow& row : rows) DeleteChannel(guard, channels, row.url);
  }
}

// The limit counts bytes: 511 pass and 512 do not. Tab, line feed and 0x7F are refused as control
// characters, while GB bytes, which lie above 0x7F, and the empty text are accepted.
TEST(ChannelTextTest, LongTextsAndControlCharactersAreRefused) {
  const std::pair<std::string, bool> cases[] = {
      {"", true},
      {std::string(511, 'a'), true},
      {std::string(512, 'a'), false},
      {Utf8ToGb("新华网"), true},
      {"a\tb", false},
      {"a\nb", false},
      {"a\x7f", false},
  };
  for (const auto& [text, accepted] : cases) {
    // The check returns a value when it refuses, so an empty result means that the text is
    // accepted.
    EXPECT_EQ(!CheckChannelText("the name", text).has_value(), accepted) << text.size();
  }
}

}  // namespace
}  // namespace quorlane
