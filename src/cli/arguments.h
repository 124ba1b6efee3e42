// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorlane::cli {

// One command of quorlane-cli as the user wrote it.
struct Arguments {
  std::string command;  // empty with --help alone
  std::vector<std::string> positional;
  std::map<std::string, std::string> options;  // without the leading "--"
  std::vector<std::string> flags;              // options without a value
  std::optional<std::string> dataDir;
  bool help = false;
  bool version = false;
  bool verbose = false;  // status lines also where standard error is no terminal

  bool Flag(std::string_view name) const {
    return std::find(flags.begin(), flags.end(), name) != flags.end();
  }

  std::optional<std::string> Option(const std::string& name) const {
    const auto it = options.find(name);
    return it == options.end() ? std::nullopt : std::optional(it->second);
  }
};

struct CommandInfo {
  std::string_view name;
  int minPositional;
  int maxPositional;
  std::vector<std::string_view> options;  // each takes one value
  std::vector<std::string_view> flags;    // each stands alone
  std::string_view usage;
  std::string_view summary;
  std::string_view details;  // more of the command's --help; may be empty
};

std::span<const CommandInfo> Commands();

// Parses argv (without the program name); on failure returns nothing and sets error.
[[nodiscard]] std::optional<Arguments> ParseArguments(std::span<const std::string> args, std::string& error);

// The text of --help: every command with its usage and summary.
std::string HelpText();
// The text of COMMAND --help.
std::string CommandHelpText(std::string_view command);

}  // namespace quorlane::cli
