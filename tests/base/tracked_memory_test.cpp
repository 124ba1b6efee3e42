// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/tracked_memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

namespace quorlane {
namespace {

class TrackedMemoryTest : public ::testing::Test {
 protected:
  CRecursiveLock lock;
  CTrackedHeap heap{lock};
};

TEST_F(TrackedMemoryTest, AllocZeroFillsAndRoundsTheDataArea) {
  auto* p = static_cast<unsigned char*>(heap.TrackedAlloc(5, true));
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(p[i], 0);
  EXPECT_EQ(CTrackedHeap::BlockSize(p), 5);
  std::memset(p, 0xAB, 8);  // the rounded area (5 -> 8 bytes) is the caller's to use
  EXPECT_EQ(heap.LiveBlocks(), 1u);
  heap.TrackedFree(p);
  EXPECT_EQ(heap.LiveBlocks(), 0u);
  EXPECT_EQ(heap.TrackedAlloc(-1, true), nullptr);
}

TEST_F(TrackedMemoryTest, ReallocShrinksAndGrows) {
  auto* p = static_cast<unsigned char*>(heap.TrackedAlloc(100, false));
  for (int i = 0; i < 100; ++i) p[i] = static_cast<unsigned char>(i + 1);
  auto* small = static_cast<unsigned char*>(heap.TrackedRealloc(p, 10));
  ASSERT_NE(small, nullptr);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(small[i], i + 1);
  EXPECT_EQ(CTrackedHeap::BlockSize(small), 10);
  EXPECT_EQ(heap.LiveBlocks(), 1u);

  auto* big = static_cast<unsigned char*>(heap.TrackedAlloc(100, false));
  for (int i = 0; i < 100; ++i) big[i] = static_cast<unsigned char>(i + 1);
  big = static_cast<unsigned char*>(heap.TrackedRealloc(big, 200));
  ASSERT_NE(big, nullptr);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(big[i], i + 1);
  for (int i = 100; i < 200; ++i) EXPECT_EQ(big[i], 0);
  EXPECT_EQ(heap.LiveBlocks(), 2u);
}

TEST_F(TrackedMemoryTest, ReallocNullAndZeroRules) {
  EXPECT_EQ(heap.TrackedRealloc(nullptr, 0), nullptr);
  void* p = heap.TrackedRealloc(nullptr, 16);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(CTrackedHeap::BlockSize(p), 16);
  EXPECT_EQ(heap.TrackedRealloc(p, 0), nullptr);
  EXPECT_EQ(heap.LiveBlocks(), 0u);
}

TEST_F(TrackedMemoryTest, StrDupCopiesAndNullGivesEmptyText) {
  char* copy = heap.TrackedStrDup("新闻 news");
  EXPECT_STREQ(copy, "新闻 news");
  // Null yields a real block holding just the terminator, so it has to be freed like the others.
  char* empty = heap.TrackedStrDup(nullptr);
  ASSERT_NE(empty, nullptr);
  EXPECT_STREQ(empty, "");
  heap.TrackedFree(empty);
  heap.TrackedFree(copy);
  heap.TrackedFree(nullptr);
  EXPECT_EQ(heap.LiveBlocks(), 0u);
}

TEST_F(TrackedMemoryTest, FreeingTheMiddleBlockKeepsTheOthersLinked) {
  void* a = heap.TrackedAlloc(4, true);
  void* b = heap.TrackedAlloc(4, true);
  void* c = heap.TrackedAlloc(4, true);
  heap.TrackedFree(b);
  EXPECT_EQ(heap.LiveBlocks(), 2u);
  heap.TrackedFree(a);  // head goes: c must now be head and tail
  heap.TrackedFree(c);
  EXPECT_EQ(heap.LiveBlocks(), 0u);
  // The list is empty again and still works.
  void* d = heap.TrackedAlloc(4, true);
  heap.TrackedFreeAll();
  EXPECT_EQ(heap.LiveBlocks(), 0u);
  (void)d;
  heap.TrackedFreeAll();  // on an empty list: nothing happens
}

TEST_F(TrackedMemoryTest, FreeAllReleasesWhatIsLeftAndTheHeapStaysUsable) {
  // The sizes run from 0 to 49, so a block of size 0 counts as live too.
  for (int i = 0; i < 50; ++i) heap.TrackedAlloc(i, true);
  EXPECT_EQ(heap.LiveBlocks(), 50u);
  heap.TrackedFreeAll();  // a leak would show under AddressSanitizer
  EXPECT_EQ(heap.LiveBlocks(), 0u);
  heap.TrackedFree(heap.TrackedAlloc(8, false));
}

TEST_F(TrackedMemoryTest, ManyThreadsAllocateAndFreeConcurrently) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([this] {
      std::vector<void*> mine;
      for (int i = 0; i < 2000; ++i) {
        mine.push_back(heap.TrackedAlloc(i % 64, true));
        // Blocks 0, 3, 6 and so on go at once and the rest at the end, so insertions and removals
        // from eight threads mix.
        if (i % 3 == 0) {
          heap.TrackedFree(mine.back());
          mine.pop_back();
        }
      }
      for (void* p : mine) heap.TrackedFree(p);
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(heap.LiveBlocks(), 0u);
}

TEST_F(TrackedMemoryTest, TrackedBlockGivesItsBlockBack) {
  {
    TrackedBlock block(heap, heap.TrackedStrDup("x"));
    TrackedBlock moved = std::move(block);
    // The move empties the source; otherwise both owners would free the same block.
    EXPECT_FALSE(block);
    EXPECT_STREQ(moved.get(), "x");
    EXPECT_EQ(heap.LiveBlocks(), 1u);
  }
  EXPECT_EQ(heap.LiveBlocks(), 0u);
}

}  // namespace
}  // namespace quorlane
