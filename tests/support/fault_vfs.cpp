// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/fault_vfs.h"

#include <sqlite3.h>

#include <cstring>

#include "store/stacked_vfs.h"

namespace quorlane::testing {
namespace {

// Our file object; the wrapped layer's file object follows it in the same allocation.
struct FaultFile {
  StackedFile stacked;
  const char* name;  // past the last slash; the engine keeps it valid until the file is closed
};

FaultVfs* faults = nullptr;  // set once by Install, before any file of the layer opens

int Answer(sqlite3_file* file, FaultyCall call) {
  const char* name = reinterpret_cast<FaultFile*>(file)->name;
  return name == nullptr ? SQLITE_OK : faults->Answer(call, name);
}

int Write(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
  if (const int rc = Answer(file, FaultyCall::kWrite); rc != SQLITE_OK) return rc;
  return Below(file)->pMethods->xWrite(Below(file), buffer, amount, offset);
}
int Sync(sqlite3_file* file, int flags) {
  if (const int rc = Answer(file, FaultyCall::kSync); rc != SQLITE_OK) return rc;
  return Below(file)->pMethods->xSync(Below(file), flags);
}

const sqlite3_io_methods kMethods = [] {
  sqlite3_io_methods methods = kPassingFileMethods;
  methods.xWrite = Write;
  methods.xSync = Sync;
  return methods;
}();

int Open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
  const char* slash = name != nullptr ? std::strrchr(name, '/') : nullptr;
  reinterpret_cast<FaultFile*>(file)->name = slash != nullptr ? slash + 1 : name;
  return OpenBelow(vfs, name, file, sizeof(FaultFile), flags, outFlags, &kMethods);
}

}  // namespace

FaultVfs& FaultVfs::Install(const char* wrapped) {
  // Made once and never destroyed: the engine keeps pointers to the layer to the end.
  static FaultVfs* const installed = [wrapped] {
    faults = new FaultVfs;
    sqlite3_vfs* below = sqlite3_vfs_find(wrapped);
    if (below == nullptr) return faults;  // nothing to stand in for; every Arm then counts nothing
    // Under the same name, so that whoever opens a file through the layer below gets this one.
    auto* vfs = new sqlite3_vfs(MakeStackedVfs(below->zName, below, sizeof(FaultFile), Open));
    const bool wasDefault = sqlite3_vfs_find(nullptr) == below;
    sqlite3_vfs_unregister(below);
    sqlite3_vfs_register(vfs, wasDefault ? 1 : 0);
    return faults;
  }();
  return *installed;
}

void FaultVfs::Arm(Fault fault) {
  std::lock_guard lock(mutex_);
  fault_ = std::move(fault);
  calls_ = 0;
  fired_ = false;
}

int FaultVfs::Calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

bool FaultVfs::Fired() const {
  std::lock_guard lock(mutex_);
  return fired_;
}

int FaultVfs::Answer(FaultyCall call, std::string_view fileName) {
  std::lock_guard lock(mutex_);
  if (call != fault_.call || fault_.fileName.empty() || !fileName.starts_with(fault_.fileName))
    return SQLITE_OK;
  ++calls_;
  if (fault_.nth <= 0 || calls_ < fault_.nth || (calls_ > fault_.nth && !fault_.sticky)) return SQLITE_OK;
  fired_ = true;
  return fault_.code;
}

}  // namespace quorlane::testing
