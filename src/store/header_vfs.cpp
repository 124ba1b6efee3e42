#include "store/header_vfs.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace quorlane {
namespace {

constexpr size_t kHeaderSize = 16;
using Header = std::array<char, kHeaderSize>;

// Our file object; the system VFS's own file object follows it in the same allocation.
struct HeaderFile {
  sqlite3_file base;
  sqlite3_file* real;
  bool mainDatabase;
};

HeaderFile* Ours(sqlite3_file* file) { return reinterpret_cast<HeaderFile*>(file); }
sqlite3_file* Real(sqlite3_file* file) { return Ours(file)->real; }
sqlite3_vfs* System(sqlite3_vfs* vfs) { return static_cast<sqlite3_vfs*>(vfs->pAppData); }

// One header string becomes the other; any other bytes stay as they are, so a standard file
// shows the engine a header it refuses.
void ExchangeHeader(Header& header) {
  const std::string_view current(header.data(), header.size());
  std::string_view replacement;
  if (current == kEngineHeader) {
    replacement = kFileHeader;
  } else if (current == kFileHeader) {
    replacement = kEngineHeader;
  } else {
    return;
  }
  std::copy(replacement.begin(), replacement.end(), header.begin());
}

// The header as it lies on disk; bytes past the end of the file read as zero.
int ReadDiskHeader(sqlite3_file* real, Header& header) {
  header.fill(0);
  const int rc = real->pMethods->xRead(real, header.data(), kHeaderSize, 0);
  return rc == SQLITE_IOERR_SHORT_READ ? SQLITE_OK : rc;
}

int Read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
  sqlite3_file* real = Real(file);
  const int rc = real->pMethods->xRead(real, buffer, amount, offset);
  if (!Ours(file)->mainDatabase || offset >= static_cast<sqlite3_int64>(kHeaderSize) ||
      (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ)) {
    return rc;
  }
  auto* bytes = static_cast<char*>(buffer);
  const auto begin = static_cast<size_t>(offset);
  const size_t end = std::min(kHeaderSize, begin + static_cast<size_t>(amount));
  Header header;
  if (begin == 0 && end == kHeaderSize) {
    std::memcpy(header.data(), bytes, kHeaderSize);
  } else if (const int headerRc = ReadDiskHeader(real, header); headerRc != SQLITE_OK) {
    return headerRc;
  }
  ExchangeHeader(header);
  std::memcpy(bytes, header.data() + begin, end - begin);
  return rc;
}

int Write(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
  sqlite3_file* real = Real(file);
  if (!Ours(file)->mainDatabase || offset >= static_cast<sqlite3_int64>(kHeaderSize)) {
    return real->pMethods->xWrite(real, buffer, amount, offset);
  }
  const auto* bytes = static_cast<const char*>(buffer);
  const auto begin = static_cast<size_t>(offset);
  const auto length = static_cast<size_t>(amount);
  const size_t end = std::min(kHeaderSize, begin + length);
  Header header;  // first as the engine sees it, then as it goes to disk
  if (begin == 0 && end == kHeaderSize) {
    std::memcpy(header.data(), bytes, kHeaderSize);
  } else {
    if (const int rc = ReadDiskHeader(real, header); rc != SQLITE_OK) return rc;
    ExchangeHeader(header);
    std::memcpy(header.data() + begin, bytes, end - begin);
  }
  ExchangeHeader(header);
  if (begin == 0 && end == kHeaderSize) {
    std::vector<char> copy(bytes, bytes + length);
    std::memcpy(copy.data(), header.data(), kHeaderSize);
    return real->pMethods->xWrite(real, copy.data(), amount, 0);
  }
  // A write into part of the header: the header goes out whole, the rest of the buffer after it.
  if (const int rc = real->pMethods->xWrite(real, header.data(), kHeaderSize, 0); rc != SQLITE_OK) return rc;
  if (begin + length <= kHeaderSize) return SQLITE_OK;
  const size_t skipped = kHeaderSize - begin;
  return real->pMethods->xWrite(real, bytes + skipped, static_cast<int>(length - skipped), kHeaderSize);
}

int Close(sqlite3_file* file) { return Real(file)->pMethods->xClose(Real(file)); }
int Truncate(sqlite3_file* file, sqlite3_int64 size) {
  return Real(file)->pMethods->xTruncate(Real(file), size);
}
int Sync(sqlite3_file* file, int flags) { return Real(file)->pMethods->xSync(Real(file), flags); }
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

// Version 1 on purpose: without shared memory and memory-mapped pages the engine can use
// neither a write-ahead log nor reads that would pass by the header exchange.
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
  HeaderFile* ours = Ours(file);
  ours->base.pMethods = nullptr;
  ours->real = reinterpret_cast<sqlite3_file*>(ours + 1);
  ours->real->pMethods = nullptr;
  ours->mainDatabase = (flags & SQLITE_OPEN_MAIN_DB) != 0;
  const int rc = System(vfs)->xOpen(System(vfs), name, ours->real, flags, outFlags);
  if (ours->real->pMethods != nullptr) ours->base.pMethods = &kMethods;
  return rc;
}

int Delete(sqlite3_vfs* vfs, const char* name, int syncDir) {
  return System(vfs)->xDelete(System(vfs), name, syncDir);
}
int Access(sqlite3_vfs* vfs, const char* name, int flags, int* result) {
  return System(vfs)->xAccess(System(vfs), name, flags, result);
}
int FullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
  return System(vfs)->xFullPathname(System(vfs), name, size, out);
}
void* DlOpen(sqlite3_vfs* vfs, const char* name) { return System(vfs)->xDlOpen(System(vfs), name); }
void DlError(sqlite3_vfs* vfs, int size, char* message) { System(vfs)->xDlError(System(vfs), size, message); }
using Symbol = void (*)();
Symbol DlSym(sqlite3_vfs* vfs, void* handle, const char* name) {
  return System(vfs)->xDlSym(System(vfs), handle, name);
}
void DlClose(sqlite3_vfs* vfs, void* handle) { System(vfs)->xDlClose(System(vfs), handle); }
int Randomness(sqlite3_vfs* vfs, int size, char* out) {
  return System(vfs)->xRandomness(System(vfs), size, out);
}
int Sleep(sqlite3_vfs* vfs, int microseconds) { return System(vfs)->xSleep(System(vfs), microseconds); }
int CurrentTime(sqlite3_vfs* vfs, double* now) { return System(vfs)->xCurrentTime(System(vfs), now); }
int GetLastError(sqlite3_vfs* vfs, int size, char* out) {
  return System(vfs)->xGetLastError(System(vfs), size, out);
}
int CurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* now) {
  return System(vfs)->xCurrentTimeInt64(System(vfs), now);
}

sqlite3_vfs MakeVfs(sqlite3_vfs* system) {
  sqlite3_vfs vfs{};
  vfs.iVersion = 2;
  vfs.szOsFile = static_cast<int>(sizeof(HeaderFile)) + system->szOsFile;
  vfs.mxPathname = system->mxPathname;
  vfs.zName = kHeaderVfsName;
  vfs.pAppData = system;
  vfs.xOpen = Open;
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

}  // namespace

int RegisterHeaderVfs() {
  sqlite3_vfs* system = sqlite3_vfs_find(nullptr);
  if (system == nullptr) return SQLITE_ERROR;
  // Immutable once made; the engine keeps a pointer to it for the life of the process.
  static sqlite3_vfs vfs = MakeVfs(system);
  return sqlite3_vfs_register(&vfs, 0);
}

}  // namespace quorlane
