// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/runtime/data_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace quorlane {

namespace {

std::optional<std::string> Environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

}  // namespace

DataFolder ResolveDataFolder(const std::optional<std::string>& commandLineFolder) {
  if (commandLineFolder && !commandLineFolder->empty()) return {*commandLineFolder, true};
  if (auto folder = Environment("QUORLANE_DATA_DIR")) return {*folder, true};
  if (auto data = Environment("XDG_DATA_HOME")) return {std::filesystem::path(*data) / "Quorlane", false};
  const auto home = Environment("HOME");
  return {std::filesystem::path(home ? *home : ".") / ".local" / "share" / "Quorlane", false};
}

bool EnsureFolder(const std::filesystem::path& folder, std::string& error) {
  std::error_code code;
  std::filesystem::create_directories(folder, code);
  if (code || !std::filesystem::is_directory(folder, code)) {
    error = "cannot create the folder " + folder.string() + ": " + (code ? code.message() : "not a folder");
    return false;
  }
  return true;
}

std::filesystem::path PrivateTempFolder(std::string& error) {
  std::filesystem::path folder;
  if (auto runtime = Environment("XDG_RUNTIME_DIR")) {
    folder = std::filesystem::path(*runtime) / "quorlane";
  } else {
    std::error_code code;
    folder = std::filesystem::temp_directory_path(code) / ("quorlane-" + std::to_string(::getuid()));
  }
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    error = "cannot create " + folder.string() + ": " + std::strerror(errno);
    return {};
  }
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid() ||
      (info.st_mode & 077) != 0) {
    error = folder.string() + " is not a private folder of this user";
    return {};
  }
  return folder;
}

}  // namespace quorlane
