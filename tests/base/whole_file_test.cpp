// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/whole_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <thread>

#include "support/temp_dir.h"

namespace quorlane {
namespace {

using testing::TempDir;
using testing::WriteFileBytes;

TEST(WholeFile, ReadsEveryByteOfFilesOfEverySize) {
  TempDir dir;
  std::string large(3 * 1024 * 1024 + 17, 'x');
  for (size_t i = 0; i < large.size(); i += 4099) large[i] = static_cast<char>(i % 251);
  // The explicit length 3 keeps the bytes from the embedded null on; without it the string would
  // end after "a".
  for (const std::string& bytes : {std::string(), std::string("a\0b", 3), large}) {
    const std::string path = dir.File("f" + std::to_string(bytes.size()));
    WriteFileBytes(path, bytes);
    std::string contents = "left over";
    ASSERT_TRUE(ReadWholeFile(path, contents));
    EXPECT_EQ(contents, bytes);
  }
}

TEST(WholeFile, ReadsFilesThatReportNoSize) {
  // /proc files report the size 0 and still have contents; a pipe has no size at all.
  std::string contents;
  ASSERT_TRUE(ReadWholeFile("/proc/self/status", contents));
  EXPECT_NE(contents.find("Name:"), std::string::npos);

  TempDir dir;
  const std::string fifo = dir.File("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string sent(200 * 1024, 'p');
  // Opening a pipe for writing blocks until a reader opens it, so the writer needs a thread of its
  // own.
  std::thread writer([&] {
    std::FILE* out = std::fopen(fifo.c_str(), "wb");
    if (out == nullptr) return;
    std::fwrite(sent.data(), 1, sent.size(), out);
    std::fclose(out);
  });
  const bool read = ReadWholeFile(fifo, contents);
  // Joined before the assertion, which returns from the test on failure; destroying a joinable
  // thread would end the program.
  writer.join();
  ASSERT_TRUE(read);
  EXPECT_EQ(contents, sent);
}

TEST(WholeFile, RefusesMissingFilesAndFolders) {
  TempDir dir;
  std::string contents = "left over";
  EXPECT_FALSE(ReadWholeFile(dir.File("missing"), contents));
  EXPECT_TRUE(contents.empty());
  contents = "left over";
  EXPECT_FALSE(ReadWholeFile(dir.path().string(), contents));
  EXPECT_TRUE(contents.empty());
}

}  // namespace
}  // namespace quorlane
