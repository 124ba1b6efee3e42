// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/tracked_memory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace quorlane {

struct CTrackedHeap::Block {
  int32_t size;
  Block* previous;
  Block* next;
};

namespace {

// Keeps the caller's data aligned for any type, whatever the header's size.
constexpr size_t kHeaderSize = (sizeof(CTrackedHeap::Block) + alignof(std::max_align_t) - 1) /
                               alignof(std::max_align_t) * alignof(std::max_align_t);

CTrackedHeap::Block* HeaderOf(const void* pointer) {
  return reinterpret_cast<CTrackedHeap::Block*>(const_cast<char*>(static_cast<const char*>(pointer)) -
                                                kHeaderSize);
}

void* DataOf(CTrackedHeap::Block* block) { return reinterpret_cast<char*>(block) + kHeaderSize; }

// 5 gives 8, 8 stays 8 and 0 stays 0, so an empty block is a header alone. The header keeps the
// unrounded size.
size_t RoundedSize(int32_t size) { return (static_cast<size_t>(size) + 3) & ~static_cast<size_t>(3); }

}  // namespace

void* CTrackedHeap::TrackedAlloc(int32_t size, bool zeroFill) {
  if (size < 0) return nullptr;
  auto* block = static_cast<Block*>(std::malloc(kHeaderSize + RoundedSize(size)));
  if (block == nullptr) return nullptr;
  block->size = size;
  block->next = nullptr;
  {
    CLockGuard guard(lock_);
    block->previous = tail_;
    if (tail_ != nullptr) tail_->next = block;
    tail_ = block;
    if (head_ == nullptr) head_ = block;
    ++live_;
  }
  void* data = DataOf(block);
  if (zeroFill) std::memset(data, 0, static_cast<size_t>(size));
  return data;
}

void CTrackedHeap::TrackedFree(void* pointer) {
  if (pointer == nullptr) return;
  Block* block = HeaderOf(pointer);
  {
    CLockGuard guard(lock_);
    if (block->previous != nullptr) {
      block->previous->next = block->next;
    } else {
      head_ = block->next;
    }
    if (block->next != nullptr) {
      block->next->previous = block->previous;
    } else {
      tail_ = block->previous;
    }
    --live_;
  }
  std::free(block);
}

void* CTrackedHeap::TrackedRealloc(void* pointer, int32_t size) {
  if (pointer == nullptr) return size == 0 ? nullptr : TrackedAlloc(size, true);
  if (size == 0) {
    TrackedFree(pointer);
    return nullptr;
  }
  void* fresh = TrackedAlloc(size, true);
  if (fresh == nullptr) return nullptr;
  std::memcpy(fresh, pointer, static_cast<size_t>(std::min(BlockSize(pointer), size)));
  TrackedFree(pointer);
  return fresh;
}

char* CTrackedHeap::TrackedStrDup(const char* text) {
  if (text == nullptr) return static_cast<char*>(TrackedAlloc(1, true));
  const size_t length = std::strlen(text);
  if (length >= INT32_MAX) return nullptr;
  auto* copy = static_cast<char*>(TrackedAlloc(static_cast<int32_t>(length + 1), true));
  if (copy != nullptr) std::memcpy(copy, text, length + 1);
  return copy;
}

void CTrackedHeap::TrackedFreeAll() {
  Block* block = nullptr;
  {
    CLockGuard guard(lock_);
    block = head_;
    head_ = nullptr;
    tail_ = nullptr;
    live_ = 0;
  }
  while (block != nullptr) {
    Block* next = block->next;
    std::free(block);
    block = next;
  }
}

int32_t CTrackedHeap::BlockSize(const void* pointer) { return HeaderOf(pointer)->size; }

size_t CTrackedHeap::LiveBlocks() const {
  CLockGuard guard(lock_);
  return live_;
}

TrackedBlock& TrackedBlock::operator=(TrackedBlock&& other) noexcept {
  if (this != &other) {
    // The old block must go back to its own heap, so this comes before heap_ changes.
    Reset();
    heap_ = other.heap_;
    pointer_ = other.Release();
  }
  return *this;
}

void TrackedBlock::Reset(void* pointer) {
  if (pointer_ != nullptr && heap_ != nullptr) heap_->TrackedFree(pointer_);
  // heap_ stays as it is, so the new block must come from the same heap.
  pointer_ = pointer;
}

}  // namespace quorlane
