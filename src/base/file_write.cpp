// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/file_write.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace quorlane {

// Replaces a file's content; open, write and close failures gather in the stream's state, which is
// tested once after the close.
std::string WriteWholeFile(const std::filesystem::path& path, std::string_view bytes) {
  // Cleared so that an earlier call's error is not given as the cause.
  errno = 0;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (out) return {};
  const int cause = errno;
  return "cannot write " + path.string() + (cause != 0 ? std::string(": ") + std::strerror(cause) : "");
}

}  // namespace quorlane
