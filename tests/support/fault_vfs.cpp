#include "support/fault_vfs.h"

#include <sqlite3.h>

#include <cstring>
#include <string_view>

namespace quorlane::testing {
namespace {

struct Layer {
  FaultVfs* faults;
  sqlite3_vfs* wrapped;
};

// Our file object; the wrapped layer's file object follows it in the same allocation.
struct FaultFile {
  sqlite3_file base;
  sqlite3_file* real;
  FaultVfs* faults;
  const char* name;  // the engine keeps it valid until the file is closed
};

FaultFile* Ours(sqlite3_file* file) { return reinterpret_cast<FaultFile*>(file); }
sqlite3_file* Real(sqlite3_file* file) { return Ours(file)->real; }
Layer* LayerOf(sqlite3_vfs* vfs) { return static_cast<Layer*>(vfs->pAppData); }
sqlite3_vfs* Wrapped(sqlite3_vfs* vfs) { return LayerOf(vfs)->wrapped; }

int Answer(sqlite3_file* file, FaultyCall call) {
  FaultFile* ours = Ours(file);
  return ours->name == nullptr ? SQLITE_OK : ours->faults->Answer(call, ours->name);
}

int Close(sqlite3_file* file) { return Real(file)->pMethods->xClose(Real(file)); }
int Read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
  return Real(file)->pMethods->xRead(Real(file), buffer, amount, offset);
}
int Write(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
  if (const int rc = Answer(file, FaultyCall::kWrite); rc != SQLITE_OK) return rc;
  return Real(file)->pMethods->xWrite(Real(file), buffer, amount, offset);
}
int Truncate(sqlite3_file* file, sqlite3_int64 size) {
  return Real(file)->pMethods->xTruncate(Real(file), size);
}
int Sync(sqlite3_file* file, int flags) {
  if (const int rc = Answer(file, FaultyCall::kSync); rc != SQLITE_OK) return rc;
  return Real(file)->pMethods->xSync(Real(file), flags);
}
int FileSize(sqlite3_file* file, sqlite3_int64* size) {
  return Real(file)->pMethods->xFileSize(Real(file), size);
}
int Lock(sqlite3_file* file, int level) { return Real(file)->pMethods->xLock(Real(file), level); }
int Unlock(sqlite3_file* file, int level) { return Real(file)->pMethods->xUnlock(Real(file), level); }
int CheckReservedLock(sqlite3_file* file, int* result) {
  return Real(file)->pMethods->xCheckReservedLock(Real(file), result);
}
int FileControl(sqlite3_file* file, int op, void* argument) {
  return Real(file)->pMethods->xFileControl(Real(file), op, argument);
}
int SectorSize(sqlite3_file* file) { return Real(file)->pMethods->xSectorSize(Real(file)); }
int DeviceCharacteristics(sqlite3_file* file) {
  return Real(file)->pMethods->xDeviceCharacteristics(Real(file));
}

// Version 1, as the layer below offers no more.
constexpr sqlite3_io_methods kMethods = {1,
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

int Open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
  FaultFile* ours = Ours(file);
  ours->base.pMethods = nullptr;
  ours->real = reinterpret_cast<sqlite3_file*>(ours + 1);
  ours->real->pMethods = nullptr;
  ours->faults = LayerOf(vfs)->faults;
  ours->name = nullptr;
  if (name != nullptr) {
    const char* slash = std::strrchr(name, '/');
    ours->name = slash != nullptr ? slash + 1 : name;
  }
  const int rc = Wrapped(vfs)->xOpen(Wrapped(vfs), name, ours->real, flags, outFlags);
  if (ours->real->pMethods != nullptr) ours->base.pMethods = &kMethods;
  return rc;
}

int Delete(sqlite3_vfs* vfs, const char* name, int syncDir) {
  return Wrapped(vfs)->xDelete(Wrapped(vfs), name, syncDir);
}
int Access(sqlite3_vfs* vfs, const char* name, int flags, int* result) {
  return Wrapped(vfs)->xAccess(Wrapped(vfs), name, flags, result);
}
int FullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
  return Wrapped(vfs)->xFullPathname(Wrapped(vfs), name, size, out);
}
void* DlOpen(sqlite3_vfs* vfs, const char* name) { return Wrapped(vfs)->xDlOpen(Wrapped(vfs), name); }
void DlError(sqlite3_vfs* vfs, int size, char* message) {
  Wrapped(vfs)->xDlError(Wrapped(vfs), size, message);
}
using Symbol = void (*)();
Symbol DlSym(sqlite3_vfs* vfs, void* handle, const char* name) {
  return Wrapped(vfs)->xDlSym(Wrapped(vfs), handle, name);
}
void DlClose(sqlite3_vfs* vfs, void* handle) { Wrapped(vfs)->xDlClose(Wrapped(vfs), handle); }
int Randomness(sqlite3_vfs* vfs, int size, char* out) {
  return Wrapped(vfs)->xRandomness(Wrapped(vfs), size, out);
}
int Sleep(sqlite3_vfs* vfs, int microseconds) { return Wrapped(vfs)->xSleep(Wrapped(vfs), microseconds); }
int CurrentTime(sqlite3_vfs* vfs, double* now) { return Wrapped(vfs)->xCurrentTime(Wrapped(vfs), now); }
int GetLastError(sqlite3_vfs* vfs, int size, char* out) {
  return Wrapped(vfs)->xGetLastError(Wrapped(vfs), size, out);
}
int CurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* now) {
  return Wrapped(vfs)->xCurrentTimeInt64(Wrapped(vfs), now);
}

}  // namespace

FaultVfs& FaultVfs::Install(const char* wrapped) {
  // Made once and never destroyed: the engine keeps pointers to the layer to the end.
  static FaultVfs* const faults = [wrapped] {
    auto* made = new FaultVfs;
    sqlite3_vfs* below = sqlite3_vfs_find(wrapped);
    if (below == nullptr) return made;  // nothing to stand in for; every Arm then counts nothing
    auto* vfs = new sqlite3_vfs{};
    vfs->iVersion = 2;
    vfs->szOsFile = static_cast<int>(sizeof(FaultFile)) + below->szOsFile;
    vfs->mxPathname = below->mxPathname;
    vfs->zName = below->zName;
    vfs->pAppData = new Layer{made, below};
    vfs->xOpen = Open;
    vfs->xDelete = Delete;
    vfs->xAccess = Access;
    vfs->xFullPathname = FullPathname;
    vfs->xDlOpen = DlOpen;
    vfs->xDlError = DlError;
    vfs->xDlSym = DlSym;
    vfs->xDlClose = DlClose;
    vfs->xRandomness = Randomness;
    vfs->xSleep = Sleep;
    vfs->xCurrentTime = CurrentTime;
    vfs->xGetLastError = GetLastError;
    vfs->xCurrentTimeInt64 = CurrentTimeInt64;
    // Under the same name, so that whoever opens a file through the layer below gets this one.
    const bool wasDefault = sqlite3_vfs_find(nullptr) == below;
    sqlite3_vfs_unregister(below);
    sqlite3_vfs_register(vfs, wasDefault ? 1 : 0);
    return made;
  }();
  return *faults;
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
  if (call != fault_.call || fault_.fileName.empty() || !fileName.starts_with(fault_.fileName)) {
    return SQLITE_OK;
  }
  ++calls_;
  if (fault_.nth <= 0 || calls_ < fault_.nth || (calls_ > fault_.nth && !fault_.sticky)) return SQLITE_OK;
  fired_ = true;
  return fault_.code;
}

}  // namespace quorlane::testing
