// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/header_vfs.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>

#include "store/engine.h"
#include "support/temp_dir.h"

namespace quorlane {
namespace {

using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

// Checks the file layer that swaps the first 16 bytes of a main database, so that the engine sees
// its own header while the disk holds the store's. VfsFile calls the layer's open, read and write
// functions directly, without a database connection, and ReadFileBytes shows what really reached
// the disk. Reads and writes may cover just part of the header, and other offsets, journals and
// unknown header bytes must pass unchanged.
const std::string kEngine(kEngineHeader);
const std::string kFile(kFileHeader);

// One file opened straight through the header VFS.
class VfsFile {
 public:
  VfsFile(const std::string& path, int kind) {
    EXPECT_EQ(EnsureEngine(), SQLITE_OK);
    vfs_ = sqlite3_vfs_find(kHeaderVfsName);
    EXPECT_NE(vfs_, nullptr);
    // The caller supplies the memory for the file object, in the size the VFS names.
    storage_ = std::make_unique<char[]>(static_cast<size_t>(vfs_->szOsFile));
    file_ = reinterpret_cast<sqlite3_file*>(storage_.get());
    EXPECT_EQ(
        vfs_->xOpen(vfs_, path.c_str(), file_, kind | SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
        SQLITE_OK);
  }
  ~VfsFile() {
    // A failed open leaves the method table null, and then there is nothing to close.
    if (file_->pMethods != nullptr) file_->pMethods->xClose(file_);
  }
  VfsFile(const VfsFile&) = delete;
  VfsFile& operator=(const VfsFile&) = delete;

  void Write(const std::string& bytes, sqlite3_int64 offset) {
    ASSERT_EQ(file_->pMethods->xWrite(file_, bytes.data(), static_cast<int>(bytes.size()), offset),
              SQLITE_OK);
  }
  std::string Read(int amount, sqlite3_int64 offset) {
    std::string bytes(static_cast<size_t>(amount), '\0');
    const int rc = file_->pMethods->xRead(file_, bytes.data(), amount, offset);
    // A read past the end of the file is reported as short; that is no failure, and the missing
    // bytes are zero.
    EXPECT_TRUE(rc == SQLITE_OK || rc == SQLITE_IOERR_SHORT_READ) << rc;
    return bytes;
  }

 private:
  sqlite3_vfs* vfs_ = nullptr;
  std::unique_ptr<char[]> storage_;
  sqlite3_file* file_ = nullptr;
};

TEST(HeaderVfsTest, MainDatabaseHeaderIsExchangedBothWays) {
  TempDir dir;
  const std::string path = dir.File("main.ncx");
  VfsFile file(path, SQLITE_OPEN_MAIN_DB);
  file.Write(kEngine + "rest of page one", 0);
  EXPECT_EQ(ReadFileBytes(path), kFile + "rest of page one");
  EXPECT_EQ(file.Read(32, 0), kEngine + "rest of page one");
  // Bytes 3 to 8 must come from the same places in the engine's header, so the exchange has to go
  // by offset and not just by whole headers.
  EXPECT_EQ(file.Read(6, 3), kEngine.substr(3, 6));  // a read inside the header
  // Crosses the edge: four header bytes, then the first four of the page.
  EXPECT_EQ(file.Read(8, 12), kEngine.substr(12) + "rest");
}

TEST(HeaderVfsTest, WriteIntoPartOfTheHeaderKeepsTheDiskStringWhole) {
  TempDir dir;
  const std::string path = dir.File("main.ncx");
  VfsFile file(path, SQLITE_OPEN_MAIN_DB);
  file.Write(kEngine + "page", 0);
  // Writes the last 6 header bytes and 4 bytes of the page. Storing those 6 as given would leave a
  // mixture of both headers on disk.
  file.Write(kEngine.substr(10) + "PAGE", 10);
  EXPECT_EQ(ReadFileBytes(path), kFile + "PAGE");
}

TEST(HeaderVfsTest, OtherBytesAndOtherFilesPassUntouched) {
  TempDir dir;
  const std::string path = dir.File("standard.ncx");
  WriteFileBytes(path, kEngine + "x");
  {
    // A file that carries the engine's own string on disk shows the engine something else.
    VfsFile standard(path, SQLITE_OPEN_MAIN_DB);
    EXPECT_EQ(standard.Read(16, 0), kFile);
    // Offset 100 lies beyond the header, so even the engine's own string is stored as it is.
    standard.Write(kEngine, 100);
    EXPECT_EQ(ReadFileBytes(path).substr(100), kEngine);
  }
  // The kind of file decides: the same string at offset 0 of a journal is not exchanged.
  VfsFile journal(path + "-journal", SQLITE_OPEN_MAIN_JOURNAL);
  journal.Write(kEngine, 0);
  EXPECT_EQ(ReadFileBytes(path + "-journal"), kEngine);
  EXPECT_EQ(journal.Read(16, 0), kEngine);
}

TEST(HeaderVfsTest, RandomHeaderBytesStayAsTheyAre) {
  TempDir dir;
  VfsFile file(dir.File("main.ncx"), SQLITE_OPEN_MAIN_DB);
  const std::string bytes = "0123456789abcdefghij";
  file.Write(bytes, 0);
  EXPECT_EQ(ReadFileBytes(dir.File("main.ncx")), bytes);
  EXPECT_EQ(file.Read(20, 0), bytes);
}

}  // namespace
}  // namespace quorlane
