// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/stacked_vfs.h"

namespace quorlane {
namespace {

// Passes file and VFS calls through to a lower SQLite VFS, so that a layer stacked on it supplies
// only the calls it changes. The forwarding functions find the lower object with Below and hand it
// down as the call's own argument, because the lower methods expect their own layout and not this
// layer's. For a file that pointer is stored by OpenBelow, for a VFS by MakeStackedVfs in
// pAppData, so both must have run before a forwarding function can work.
int Close(sqlite3_file* file) { return Below(file)->pMethods->xClose(Below(file)); }
int Read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
  return Below(file)->pMethods->xRead(Below(file), buffer, amount, offset);
}
int Write(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
  return Below(file)->pMethods->xWrite(Below(file), buffer, amount, offset);
}
int Truncate(sqlite3_file* file, sqlite3_int64 size) {
  return Below(file)->pMethods->xTruncate(Below(file), size);
}
int Sync(sqlite3_file* file, int flags) { return Below(file)->pMethods->xSync(Below(file), flags); }
int FileSize(sqlite3_file* file, sqlite3_int64* size) {
  return Below(file)->pMethods->xFileSize(Below(file), size);
}
int Lock(sqlite3_file* file, int level) { return Below(file)->pMethods->xLock(Below(file), level); }
int Unlock(sqlite3_file* file, int level) { return Below(file)->pMethods->xUnlock(Below(file), level); }
int CheckReservedLock(sqlite3_file* file, int* result) {
  return Below(file)->pMethods->xCheckReservedLock(Below(file), result);
}
int FileControl(sqlite3_file* file, int op, void* argument) {
  return Below(file)->pMethods->xFileControl(Below(file), op, argument);
}
int SectorSize(sqlite3_file* file) { return Below(file)->pMethods->xSectorSize(Below(file)); }
int DeviceCharacteristics(sqlite3_file* file) {
  return Below(file)->pMethods->xDeviceCharacteristics(Below(file));
}

int Delete(sqlite3_vfs* vfs, const char* name, int syncDir) {
  return Below(vfs)->xDelete(Below(vfs), name, syncDir);
}
int Access(sqlite3_vfs* vfs, const char* name, int flags, int* result) {
  return Below(vfs)->xAccess(Below(vfs), name, flags, result);
}
int FullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
  return Below(vfs)->xFullPathname(Below(vfs), name, size, out);
}
void* DlOpen(sqlite3_vfs* vfs, const char* name) { return Below(vfs)->xDlOpen(Below(vfs), name); }
void DlError(sqlite3_vfs* vfs, int size, char* message) { Below(vfs)->xDlError(Below(vfs), size, message); }
using Symbol = void (*)();
Symbol DlSym(sqlite3_vfs* vfs, void* handle, const char* name) {
  return Below(vfs)->xDlSym(Below(vfs), handle, name);
}
void DlClose(sqlite3_vfs* vfs, void* handle) { Below(vfs)->xDlClose(Below(vfs), handle); }
int Randomness(sqlite3_vfs* vfs, int size, char* out) {
  return Below(vfs)->xRandomness(Below(vfs), size, out);
}
int Sleep(sqlite3_vfs* vfs, int microseconds) { return Below(vfs)->xSleep(Below(vfs), microseconds); }
int CurrentTime(sqlite3_vfs* vfs, double* now) { return Below(vfs)->xCurrentTime(Below(vfs), now); }
int GetLastError(sqlite3_vfs* vfs, int size, char* out) {
  return Below(vfs)->xGetLastError(Below(vfs), size, out);
}
int CurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* now) {
  return Below(vfs)->xCurrentTimeInt64(Below(vfs), now);
}

}  // namespace

// The leading 1 is the version. The six nulls are the shared-memory and page-fetch members, which
// the engine does not call at that version. The initialisers are all constants, so the table is
// filled before any start-up code copies it, as header_vfs.cpp does.
const sqlite3_io_methods kPassingFileMethods = {1,
                                                Close,
                                                Read,
                                                Write,
                                                Truncate,
                                                Sync,
                                                FileSize,
                                                Lock,
                                                Unlock,
                                                CheckReservedLock,
                                                FileControl,
                                                SectorSize,
                                                DeviceCharacteristics,
                                                nullptr,
                                                nullptr,
                                                nullptr,
                                                nullptr,
                                                nullptr,
                                                nullptr};

// The lower file object starts ownSize bytes into the block the engine allocated: with 24 bytes of
// our own it lies at byte 24. ownSize must be the value given to MakeStackedVfs, or the lower
// object runs past the end of the block.
int OpenBelow(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, size_t ownSize, int flags,
              int* outFlags, const sqlite3_io_methods* methods) {
  auto* stacked = reinterpret_cast<StackedFile*>(file);
  // Null methods tell the engine that there is nothing to close if the open fails.
  stacked->base.pMethods = nullptr;
  stacked->below = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + ownSize);
  // Cleared so that the test after the open sees only what the lower open put there.
  stacked->below->pMethods = nullptr;
  const int rc = Below(vfs)->xOpen(Below(vfs), name, stacked->below, flags, outFlags);
  // Tests the methods and not rc: a lower open that fails but leaves methods set must still be
  // closed, and the engine closes only a file whose own methods are set.
  if (stacked->below->pMethods != nullptr) stacked->base.pMethods = methods;
  return rc;
}

// Keeps the pointers name and below, so both must outlive the returned object and its copies.
sqlite3_vfs MakeStackedVfs(const char* name, sqlite3_vfs* below, size_t ownSize,
                           int (*open)(sqlite3_vfs*, sqlite3_filename, sqlite3_file*, int, int*)) {
  sqlite3_vfs vfs{};
  // From version 2 the engine may call xCurrentTimeInt64. The members of version 3 stay null and
  // are not looked at.
  vfs.iVersion = 2;
  // The engine allocates this much for each file: 24 bytes of our own over a lower object of 120
  // make 144.
  vfs.szOsFile = static_cast<int>(ownSize) + below->szOsFile;
  // The lower layer writes the full path name, so its limit holds here too.
  vfs.mxPathname = below->mxPathname;
  vfs.zName = name;
  vfs.pAppData = below;
  vfs.xOpen = open;
  vfs.xDelete = Delete;
  vfs.xAccess = Access;
  vfs.xFullPathname = FullPathname;
  vfs.xDlOpen = DlOpen;
  vfs.xDlError = DlError;
  vfs.xDlSym = DlSym;
  vfs.xDlClose = DlClose;
  vfs.xRandomness = Randomness;
  vfs.xSleep = Sleep;
  vfs.xCurrentTime = CurrentTime;
  vfs.xGetLastError = GetLastError;
  vfs.xCurrentTimeInt64 = CurrentTimeInt64;
  return vfs;
}

}  // namespace quorlane
