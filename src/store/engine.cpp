// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/engine.h"

#include <sqlite3.h>

#include "base/diagnostics.h"
#include "store/header_vfs.h"

namespace quorlane {
namespace {

// The engine's allocator hook is process-wide, so its heap is the one process-wide object of
// this layer: one lock and one heap for the whole process, made on first use and never
// destroyed, because the engine may hold blocks until the very end of the process.
struct EngineMemory {
  CRecursiveLock lock;
  CTrackedHeap heap{lock};
};

EngineMemory& Memory() {
  static auto* memory = new EngineMemory;
  return *memory;
}

// Every block is asked for at its rounded size, so the size the heap records is exactly the
// usable size the engine is told, and a resize keeps every byte the engine may have used.
int Roundup(int size) { return (size + 7) & ~7; }

void* Malloc(int size) { return Memory().heap.TrackedAlloc(Roundup(size), true); }
void Free(void* pointer) { Memory().heap.TrackedFree(pointer); }
void* Realloc(void* pointer, int size) { return Memory().heap.TrackedRealloc(pointer, Roundup(size)); }
int Size(void* pointer) { return pointer == nullptr ? 0 : CTrackedHeap::BlockSize(pointer); }
int Init(void*) { return SQLITE_OK; }
void Shutdown(void*) {}

int Configure() {
  static constexpr sqlite3_mem_methods kMethods = {Malloc,  Free, Realloc,  Size,
                                                   Roundup, Init, Shutdown, nullptr};
  // Another library of the process may have started the engine first; it then keeps its own
  // allocator, which serves as well, since nothing sweeps the tracked heap.
  if (const int configured = sqlite3_config(SQLITE_CONFIG_MALLOC, &kMethods); configured != SQLITE_OK) {
    Diagnose(DefaultDiagnostics(),
             "the SQL engine was started before this program set it up (%s); it keeps its own allocator\n",
             sqlite3_errstr(configured));
  }
  // The engine's own count of its memory would take a second lock on every allocation, beside
  // the tracked heap's; nothing reads it.
  sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  int rc = sqlite3_initialize();
  if (rc == SQLITE_OK) rc = RegisterHeaderVfs();
  return rc;
}

}  // namespace

int EnsureEngine() {
  // Runs the set-up exactly once; threads that arrive meanwhile wait for its result.
  static const int result = Configure();
  return result;
}

CTrackedHeap& EngineHeap() { return Memory().heap; }

}  // namespace quorlane
