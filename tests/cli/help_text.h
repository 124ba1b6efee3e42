// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

// What quorlane-cli's --help lists, read as a user reads it, for the tests of the files that
// must follow it (manual pages, completion).
namespace quorlane::testing {

// Every long option a text names: "--" and a lower-case word with hyphens.
inline std::set<std::string> LongOptions(std::string_view text) {
  const auto letter = [](char c) { return c >= 'a' && c <= 'z'; };
  std::set<std::string> options;
  for (size_t at = text.find("--"); at != std::string_view::npos; at = text.find("--", at + 2)) {
    size_t end = at + 2;
    if (end >= text.size() || !letter(text[end])) continue;
    while (end < text.size() && (letter(text[end]) || text[end] == '-')) ++end;
    options.emplace(text.substr(at, end - at));
    at = end - 2;
  }
  return options;
}

// The usage of every command that --help lists under "Commands:", each as "NAME ARGUMENTS":
// a line there is "  USAGE  summary", the usage ending where two blanks part it from the
// summary. Empty when a line does not read so.
inline std::vector<std::string> CommandUsages(const std::string& help) {
  constexpr std::string_view kHeading = "Commands:\n";
  const size_t start = help.find(kHeading);
  if (start == std::string::npos) return {};
  std::vector<std::string> usages;
  std::istringstream lines(help.substr(start + kHeading.size()));
  for (std::string line; std::getline(lines, line);) {
    if (line.empty()) continue;
    const size_t end = line.find("  ", 2);
    if (!line.starts_with("  ") || line[2] == ' ' || end == std::string::npos) return {};
    usages.push_back(line.substr(2, end - 2));
  }
  return usages;
}

}  // namespace quorlane::testing
