// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/channel_options_table.h"

#include <gtest/gtest.h>

#include "plain_connection.h"
#include "support/store_fixture.h"

namespace quorlane {
namespace {

// Checks that channel options are kept one row per address in a table that comes into being only
// when a save has something to store. The fixture makes no table up front, so each test starts
// from a store without it, and every helper takes the database lock for its own single call. A row
// with neither option set counts as no row at all: saving one creates no table and removes a row
// already there.
class ChannelOptionsTableTest : public testing::StoreFixture {
 protected:
  std::optional<ChannelOptionsRow> Select(std::string_view url) {
    return SelectChannelOptions(CLockGuard(locks.database), channels, url);
  }
  void Save(const ChannelOptionsRow& row) { SaveChannelOptions(CLockGuard(locks.database), channels, row); }
  bool HasTable() {
    // The cached schema may be older than the table, so it is read again before the question is
    // asked.
    channels.LoadSchema();
    return channels.GetSchema()->HasObject("channel_options", "table");
  }
};

TEST_F(ChannelOptionsTableTest, ReadingWithoutTheTableFindsNothingAndWritesNothing) {
  EXPECT_FALSE(Select("http://a/"));
  EXPECT_TRUE(SelectAllChannelOptions(CLockGuard(locks.database), channels).empty());
  // Forgetting must neither throw nor create the table when there is none.
  ForgetChannelOptions(CLockGuard(locks.database), channels, "http://a/");
  Save({"http://a/", std::nullopt, std::nullopt});  // chooses nothing
  EXPECT_FALSE(HasTable());
}

TEST_F(ChannelOptionsTableTest, RowsAreReplacedPerAddressAndNullMeansTheGlobalChoice) {
  Save({"http://a/", 30, std::nullopt});
  Save({"http://b/", std::nullopt, "tw2s"});
  // Both fields change from 30 and null to 5 and t2s, so the whole row is seen to be replaced.
  Save({"http://a/", 5, "t2s"});
  const auto a = Select("http://a/");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->period, 5);
  EXPECT_EQ(a->conversion, "t2s");
  const auto b = Select("http://b/");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->period, std::nullopt);
  EXPECT_EQ(b->conversion, "tw2s");
  EXPECT_EQ(SelectAllChannelOptions(CLockGuard(locks.database), channels).size(), 2u);

  Save({"http://a/", std::nullopt, std::nullopt});  // back to the global choices: no row
  EXPECT_FALSE(Select("http://a/"));
  ForgetChannelOptions(CLockGuard(locks.database), channels);
  EXPECT_FALSE(Select("http://b/"));
}

TEST_F(ChannelOptionsTableTest, ATableMadeByAnotherConnectionIsSeen) {
  Ovalith::Database other;
  other.Open(dir.File("vellora.ncx"));
  EXPECT_FALSE(Select("http://a/"));  // this connection has read the schema without the table
  // The save goes through the other connection, which creates the table behind this one's cached
  // schema.
  SaveChannelOptions(CLockGuard(locks.database), other, {"http://a/", 60, std::nullopt});
  ASSERT_TRUE(Select("http://a/"));
  EXPECT_EQ(Select("http://a/")->period, 60);
}

TEST_F(ChannelOptionsTableTest, TheFileStaysAStandardDatabaseWithTheFourTablesAsTheyWere) {
  Save({"http://a/", 15, "hk2s"});
  channels.Close();
  testing::PlainConnection plain(testing::StandardCopyOf(dir.File("vellora.ncx"), dir.File("copy.db")));
  EXPECT_EQ(plain.SelectText("pragma integrity_check"), "ok");
  EXPECT_EQ(plain.SelectText("select conversion from channel_options where url = 'http://a/'"), "hk2s");
  // The options have their own table, so the channels table must still show just these four
  // columns.
  EXPECT_EQ(plain.SelectText("select group_concat(name) from pragma_table_info('channels')"),
            "url,desc,disp_tree_id,offline");
}

}  // namespace
}  // namespace quorlane
