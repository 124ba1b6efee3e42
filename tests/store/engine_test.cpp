// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/engine.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <cstring>

#include "plain_connection.h"

namespace quorlane {
namespace {

// Checks that memory the SQL engine asks for is counted by EngineHeap, keeps its contents when
// resized, and is given back. Each test calls EnsureEngine before it allocates anything, since the
// heap has to be in place first.
TEST(EngineTest, AllocationsComeFromTheTrackedHeap) {
  ASSERT_EQ(EnsureEngine(), SQLITE_OK);
  // Counts are compared with a starting value because the engine may already hold blocks of its
  // own.
  const size_t before = EngineHeap().LiveBlocks();
  void* block = sqlite3_malloc(10);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(EngineHeap().LiveBlocks(), before + 1);
  sqlite3_free(block);
  EXPECT_EQ(EngineHeap().LiveBlocks(), before);
}

TEST(EngineTest, ResizeKeepsEveryUsableByteAndAlignment) {
  ASSERT_EQ(EnsureEngine(), SQLITE_OK);
  auto* block = static_cast<char*>(sqlite3_malloc(13));
  ASSERT_NE(block, nullptr);
  const auto usable = static_cast<size_t>(sqlite3_msize(block));
  EXPECT_GE(usable, 13u);
  std::memset(block, 'x', usable);  // the engine may use all it is told it has
  auto* grown = static_cast<char*>(sqlite3_realloc(block, 1000));
  ASSERT_NE(grown, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(grown) % 8, 0u);
  EXPECT_GE(sqlite3_msize(grown), 1000u);
  // All usable bytes are compared, not just the 13 asked for, since the whole block was filled.
  for (size_t i = 0; i < usable; ++i) ASSERT_EQ(grown[i], 'x') << i;
  auto* shrunk = static_cast<char*>(sqlite3_realloc(grown, 5));
  ASSERT_NE(shrunk, nullptr);
  EXPECT_EQ(std::memcmp(shrunk, "xxxxx", 5), 0);
  sqlite3_free(shrunk);
}

TEST(EngineTest, ConnectionMemoryIsGivenBackOnClose) {
  ASSERT_EQ(EnsureEngine(), SQLITE_OK);
  const size_t before = EngineHeap().LiveBlocks();
  {
    testing::PlainConnection connection(":memory:");
    connection.Exec("create table t(a); insert into t values ('row')");
    EXPECT_GT(EngineHeap().LiveBlocks(), before);
  }
  // The connection closed at the end of the block above, so its memory must be back by now.
  EXPECT_EQ(EngineHeap().LiveBlocks(), before);
}

}  // namespace
}  // namespace quorlane
