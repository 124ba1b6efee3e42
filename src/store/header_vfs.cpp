// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/header_vfs.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "store/stacked_vfs.h"

namespace quorlane {
namespace {

constexpr size_t kHeaderSize = 16;
using Header = std::array<char, kHeaderSize>;

// Our file object; the system VFS's own file object follows it in the same allocation.
struct HeaderFile {
  StackedFile stacked;
  bool mainDatabase;
};

HeaderFile* Ours(sqlite3_file* file) { return reinterpret_cast<HeaderFile*>(file); }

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
  sqlite3_file* real = Below(file);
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
  sqlite3_file* real = Below(file);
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

const sqlite3_io_methods kMethods = [] {
  sqlite3_io_methods methods = kPassingFileMethods;
  methods.xRead = Read;
  methods.xWrite = Write;
  return methods;
}();

int Open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
  Ours(file)->mainDatabase = (flags & SQLITE_OPEN_MAIN_DB) != 0;
  return OpenBelow(vfs, name, file, sizeof(HeaderFile), flags, outFlags, &kMethods);
}

}  // namespace

int RegisterHeaderVfs() {
  sqlite3_vfs* system = sqlite3_vfs_find(nullptr);
  if (system == nullptr) return SQLITE_ERROR;
  // Immutable once made; the engine keeps a pointer to it for the life of the process.
  static sqlite3_vfs vfs = MakeStackedVfs(kHeaderVfsName, system, sizeof(HeaderFile), Open);
  return sqlite3_vfs_register(&vfs, 0);
}

}  // namespace quorlane
