// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/channel_cache.h"

#include <gtest/gtest.h>

#include "plain_connection.h"
#include "support/store_fixture.h"

namespace quorlane {
namespace {

// Checks that a channel's cached row is replaced when its address is stored again, and that rows
// are dropped one at a time or all together. The cache table is made before each test, on top of
// what the base fixture sets up. StoreChannelCache is given the lock itself and is called without
// holding it, while the reading, forgetting and table calls need a guard that already holds it.
class ChannelCacheTest : public testing::StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    // True means that something was created, so this also shows that the base fixture leaves the
    // table out.
    ASSERT_TRUE(EnsureTable(CLockGuard(locks.database), channels, kChannelCacheTable));
  }
  std::optional<ChannelCacheRow> Select(std::string_view url) {
    CLockGuard guard(locks.database);
    return SelectChannelCache(guard, channels, url);
  }
};

TEST_F(ChannelCacheTest, RowsAreReplacedPerAddressAndForgotten) {
  StoreChannelCache(channels, locks.database, "http://a/feed.xml", {"\"v1\"", "", 1});
  StoreChannelCache(channels, locks.database, "http://b/", {"", "Tue, 01 Mar 2005 10:00:00 GMT", 2});
  // All three fields differ from the first store, so a field left over from the old row would
  // show.
  StoreChannelCache(channels, locks.database, "http://a/feed.xml",
                    {"\"v2\"", "Wed, 02 Mar 2005 10:00:00 GMT", 3});
  const auto a = Select("http://a/feed.xml");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->etag, "\"v2\"");
  EXPECT_EQ(a->lastModified, "Wed, 02 Mar 2005 10:00:00 GMT");
  EXPECT_EQ(a->result, 3);
  ASSERT_TRUE(Select("http://b/"));
  EXPECT_EQ(Select("http://b/")->result, 2);
  EXPECT_FALSE(Select("http://c/"));

  ForgetChannelCache(CLockGuard(locks.database), channels, "http://b/");
  EXPECT_FALSE(Select("http://b/"));
  EXPECT_TRUE(Select("http://a/feed.xml"));
  ForgetChannelCache(CLockGuard(locks.database), channels);
  EXPECT_FALSE(Select("http://a/feed.xml"));
}

TEST_F(ChannelCacheTest, TheFileStaysAStandardDatabaseWithTheTableInIt) {
  StoreChannelCache(channels, locks.database, "http://a/feed.xml", {"\"v1\"", "", 1});
  EXPECT_FALSE(
      EnsureTable(CLockGuard(locks.database), channels, kChannelCacheTable));  // nothing left to create
  // The copy is made from the bytes on disk, so the store is closed first.
  channels.Close();
  testing::PlainConnection plain(testing::StandardCopyOf(dir.File("vellora.ncx"), dir.File("copy.db")));
  EXPECT_EQ(plain.SelectText("pragma integrity_check"), "ok");
  EXPECT_EQ(plain.SelectText("select etag from channel_cache where url = 'http://a/feed.xml'"), "\"v1\"");
}

}  // namespace
}  // namespace quorlane
