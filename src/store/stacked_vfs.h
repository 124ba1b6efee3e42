// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sqlite3.h>

#include <cstddef>

namespace quorlane {

// A file-access layer over another one: its file object begins with StackedFile and holds the
// lower layer's file object after its own; every call it does not change passes down.
struct StackedFile {
  sqlite3_file base;
  sqlite3_file* below;
};

inline sqlite3_file* Below(sqlite3_file* file) { return reinterpret_cast<StackedFile*>(file)->below; }
inline sqlite3_vfs* Below(sqlite3_vfs* vfs) { return static_cast<sqlite3_vfs*>(vfs->pAppData); }

// File methods that pass every call down. Version 1 on purpose: without shared memory and
// memory-mapped pages the engine can use neither a write-ahead log nor reads that pass the layer.
// A layer copies them and replaces the calls it changes.
extern const sqlite3_io_methods kPassingFileMethods;

// Opens the lower layer's file behind the layer's own file object of ownSize bytes (which begins
// with a StackedFile); the file takes methods once the lower file is open.
int OpenBelow(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, size_t ownSize, int flags,
              int* outFlags, const sqlite3_io_methods* methods);

// A layer named name over below, whose files are ownSize bytes of its own followed by below's,
// opened by open; every other call passes down.
sqlite3_vfs MakeStackedVfs(const char* name, sqlite3_vfs* below, size_t ownSize,
                           int (*open)(sqlite3_vfs*, sqlite3_filename, sqlite3_file*, int, int*));

}  // namespace quorlane
