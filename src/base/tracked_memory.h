// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/locks.h"

namespace quorlane {

// An allocator that keeps every live block in a doubly linked list, so that whatever is
// still allocated can be released in one sweep at exit. Each block is a header followed by
// the caller's data, rounded up to a multiple of 4 bytes.
class CTrackedHeap {
 public:
  // The list is guarded by memoryLock, which is held only while the list changes.
  explicit CTrackedHeap(CRecursiveLock& memoryLock) : lock_(memoryLock) {}
  ~CTrackedHeap() { TrackedFreeAll(); }  // nothing outlives its heap
  CTrackedHeap(const CTrackedHeap&) = delete;
  CTrackedHeap& operator=(const CTrackedHeap&) = delete;

  // Null when the system has no memory (or size is negative).
  void* TrackedAlloc(int32_t size, bool zeroFill);
  // Null pointer: size 0 gives null, else a zero-filled block. Size 0 frees and gives null.
  // Otherwise a new zero-filled block with the old contents copied; on failure null and the
  // old block stays valid.
  void* TrackedRealloc(void* pointer, int32_t size);
  // A copy of text with its terminating zero; null text gives an empty text.
  char* TrackedStrDup(const char* text);
  void TrackedFree(void* pointer);
  void TrackedFreeAll();

  // The size the caller asked for when the block was made.
  static int32_t BlockSize(const void* pointer);
  size_t LiveBlocks() const;

  struct Block;

 private:
  CRecursiveLock& lock_;
  Block* head_ = nullptr;  // oldest live block
  Block* tail_ = nullptr;  // newest live block
  size_t live_ = 0;
};

// Owns one tracked block and gives it back to its heap at the end of the scope.
class TrackedBlock {
 public:
  TrackedBlock() = default;
  TrackedBlock(CTrackedHeap& heap, void* pointer) : heap_(&heap), pointer_(pointer) {}
  TrackedBlock(TrackedBlock&& other) noexcept : heap_(other.heap_), pointer_(other.Release()) {}
  TrackedBlock& operator=(TrackedBlock&& other) noexcept;
  ~TrackedBlock() { Reset(); }
  TrackedBlock(const TrackedBlock&) = delete;
  TrackedBlock& operator=(const TrackedBlock&) = delete;

  char* get() const { return static_cast<char*>(pointer_); }
  explicit operator bool() const { return pointer_ != nullptr; }
  void* Release() {
    void* p = pointer_;
    pointer_ = nullptr;
    return p;
  }
  void Reset(void* pointer = nullptr);

 private:
  CTrackedHeap* heap_ = nullptr;
  void* pointer_ = nullptr;
};

}  // namespace quorlane
