// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace quorlane::testing {

// The other feed readers' test documents beside the project (QUORLANE_SHARED_CORPUS overrides
// where they are); empty when they are not there.
inline std::filesystem::path SharedCorpus(const std::filesystem::path& sourceDir) {
  const char* override = std::getenv("QUORLANE_SHARED_CORPUS");
  std::filesystem::path root =
      override != nullptr ? std::filesystem::path(override) : sourceDir / ".." / "shared" / "corpus";
  return std::filesystem::is_directory(root) ? root : std::filesystem::path();
}

// Calls each with every file below root and its bytes; returns how many files there were.
inline int ForEachCorpusFile(
    const std::filesystem::path& root,
    const std::function<void(const std::filesystem::path&, const std::string&)>& each) {
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    each(entry.path(), std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    ++files;
  }
  return files;
}

}  // namespace quorlane::testing
