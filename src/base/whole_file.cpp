// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace quorlane {

namespace {

// Closes the descriptor on every way out.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

// Reads into contents from offset filled until the buffer is full or the file ends; the number
// of bytes now held, or -1 on an error.
ssize_t ReadInto(int fd, std::string& contents, size_t filled) {
  while (filled < contents.size()) {
    const ssize_t n = ::read(fd, contents.data() + filled, contents.size() - filled);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    filled += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(filled);
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::string& contents) {
  contents.clear();
  const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.Get() < 0) return false;
  struct stat status {};
  if (::fstat(file.Get(), &status) != 0 || S_ISDIR(status.st_mode)) return false;
  constexpr size_t kChunk = size_t{64} * 1024;
  size_t filled = 0;
  // The reported size plus one byte, so that a file of the size it reports ends in this read.
  contents.resize(status.st_size > 0 ? static_cast<size_t>(status.st_size) + 1 : kChunk);
  for (;;) {
    const ssize_t held = ReadInto(file.Get(), contents, filled);
    if (held < 0) {
      contents.clear();
      return false;
    }
    filled = static_cast<size_t>(held);
    if (filled < contents.size()) break;
    contents.resize(contents.size() + std::max(kChunk, contents.size() / 2));
  }
  contents.resize(filled);
  return true;
}

}  // namespace quorlane
