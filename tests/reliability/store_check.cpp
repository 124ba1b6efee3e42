// SPDX-License-Identifier: GPL-3.0-or-later
// Checks database files the way the programs open them, through the header layer, so that a
// test outside the process can judge what a killed or starved program left on disk.
//
//   store_check FILE...           the engine's integrity check of each file; "FILE: ok" or
//                                 its findings; exit 1 when any file is missing or damaged
//   store_check --rows FILE SQL   the rows of one query, tab-separated, one a line
//   store_check --hold reserved|exclusive FILE SECONDS
//                                 holds that lock on the file as another program would,
//                                 says "held" and lets it go after that many seconds
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>

#include "store/database.h"

namespace {

// Database::Open creates what is missing, so only an existing regular file is opened.
bool IsRegularFile(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

bool CheckFile(const std::string& path) {
  if (!IsRegularFile(path)) {
    std::printf("%s: not a regular file\n", path.c_str());
    return false;
  }
  try {
    Ovalith::Database database;
    database.Open(path);
    Ovalith::ResultSet* rows = database.Executor().Select("PRAGMA integrity_check");
    bool ok = true;
    while (rows->Next()) {
      const std::string finding = rows->FieldText(1);
      if (finding != "ok") ok = false;
      std::printf("%s: %s\n", path.c_str(), finding.c_str());
    }
    return ok;
  } catch (const Ovalith::SQLException& e) {
    std::printf("%s: %s\n", path.c_str(), e.what());
    return false;
  }
}

int PrintRows(const std::string& path, const std::string& sql) {
  if (!IsRegularFile(path)) {
    std::fprintf(stderr, "%s: not a regular file\n", path.c_str());
    return 1;
  }
  try {
    Ovalith::Database database;
    database.Open(path);
    Ovalith::ResultSet* rows = database.Executor().Select(sql);
    std::string line;
    while (rows->Next()) {
      line.clear();
      for (int column = 1; rows->GetField(column) != nullptr; ++column) {
        if (column > 1) line += '\t';
        line += rows->FieldText(column);
      }
      std::printf("%s\n", line.c_str());
    }
    return 0;
  } catch (const Ovalith::SQLException& e) {
    std::fprintf(stderr, "%s: %s\n", path.c_str(), e.what());
    return 1;
  }
}

int HoldLock(std::string_view kind, const std::string& path, int seconds) {
  if (!IsRegularFile(path) || (kind != "reserved" && kind != "exclusive")) return 2;
  try {
    Ovalith::Database database;
    database.Open(path);
    database.Executor().Execute(kind == "reserved" ? "BEGIN IMMEDIATE" : "BEGIN EXCLUSIVE");
    std::printf("held\n");
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    database.Executor().Execute("ROLLBACK");
    return 0;
  } catch (const Ovalith::SQLException& e) {
    std::fprintf(stderr, "%s: %s\n", path.c_str(), e.what());
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string_view(argv[1]) == "--rows") return PrintRows(argv[2], argv[3]);
  if (argc == 5 && std::string_view(argv[1]) == "--hold")
    return HoldLock(argv[2], argv[3], std::atoi(argv[4]));
  if (argc < 2) {
    std::fprintf(stderr,
                 "usage: store_check FILE... | --rows FILE SQL | --hold reserved|exclusive FILE SECONDS\n");
    return 2;
  }
  bool ok = true;
  for (int i = 1; i < argc; ++i) ok = CheckFile(argv[i]) && ok;
  return ok ? 0 : 1;
}
