// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/file_write.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace quorlane {
namespace {

using testing::ReadFileBytes;
using testing::TempDir;

TEST(FileWriteTest, ReplacesTheFileWhole) {
  TempDir dir;
  const std::string path = dir.File("page.htm");
  ASSERT_EQ(WriteWholeFile(path, "a longer first text"), "");
  ASSERT_EQ(WriteWholeFile(path, std::string("b\0c", 3)), "");
  EXPECT_EQ(ReadFileBytes(path), std::string("b\0c", 3));
}

TEST(FileWriteTest, EveryFailureIsToldWithThePath) {
  TempDir dir;
  const std::string file = dir.File("plain");
  ASSERT_EQ(WriteWholeFile(file, "x"), "");
  // A full device takes the bytes into the stream's buffer and refuses them at the close.
  const std::string paths[] = {file + "/under-a-file.opml", "/dev/full", dir.path().string()};
  for (const std::string& path : paths) {
    const std::string error = WriteWholeFile(path, std::string(100, 'x'));
    EXPECT_NE(error.find(path), std::string::npos) << path << ": " << error;
  }
}

}  // namespace
}  // namespace quorlane
