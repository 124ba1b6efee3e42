// SPDX-License-Identifier: GPL-3.0-or-later
#include "plain_connection.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "store/engine.h"
#include "store/header_vfs.h"

namespace quorlane::testing {

// Opens a file through the default VFS, without the header exchange, and reports engine errors as
// test failures. StandardCopyOf prepares a store file for such a connection.
PlainConnection::PlainConnection(const std::string& path) {
  EXPECT_EQ(EnsureEngine(), SQLITE_OK);
  EXPECT_EQ(sqlite3_open_v2(path.c_str(), &connection_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
            SQLITE_OK);
}

PlainConnection::~PlainConnection() { sqlite3_close(connection_); }

void PlainConnection::Exec(const char* sql) {
  EXPECT_EQ(sqlite3_exec(connection_, sql, nullptr, nullptr, nullptr), SQLITE_OK)
      << sqlite3_errmsg(connection_);
}

std::string PlainConnection::SelectText(const char* sql) {
  sqlite3_stmt* statement = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(connection_, sql, -1, &statement, nullptr), SQLITE_OK)
      << sqlite3_errmsg(connection_);
  std::string text;
  // The statement is null when the prepare failed; the result then stays empty.
  if (statement != nullptr && sqlite3_step(statement) == SQLITE_ROW) {
    // A null field gives a null pointer, from which no string may be built.
    if (const unsigned char* field = sqlite3_column_text(statement, 0))
      text = reinterpret_cast<const char*>(field);
  }
  // Comes after the copy into text, because it frees the memory of the field.
  sqlite3_finalize(statement);
  return text;
}

std::string StandardCopyOf(const std::string& storeFile, const std::string& copyPath) {
  std::ifstream in(storeFile, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_GE(bytes.size(), kEngineHeader.size()) << storeFile;
  // Puts in as many bytes as it takes out, so every page keeps its offset.
  bytes.replace(0, kEngineHeader.size(), kEngineHeader);
  // The temporary stream closes at the end of this statement, so the copy is complete on return.
  std::ofstream(copyPath, std::ios::binary) << bytes;
  return copyPath;
}

}  // namespace quorlane::testing
