// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sqlite3.h>

#include <string>

namespace quorlane::testing {

// A connection through the system's own VFS: the file as a standard engine sees it.
class PlainConnection {
 public:
  explicit PlainConnection(const std::string& path);
  ~PlainConnection();
  PlainConnection(const PlainConnection&) = delete;
  PlainConnection& operator=(const PlainConnection&) = delete;

  // Runs constant statements; fails the test on an engine error.
  void Exec(const char* sql);
  // First column of the first row, empty when there is none.
  std::string SelectText(const char* sql);

 private:
  sqlite3* connection_ = nullptr;
};

// Writes a copy of a closed store file with the engine's own header in its first 16 bytes, so
// that a plain connection reads it as a standard engine would; returns the copy's path.
std::string StandardCopyOf(const std::string& storeFile, const std::string& copyPath);

}  // namespace quorlane::testing
