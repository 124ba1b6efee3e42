// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/arguments.h"

namespace quorlane::cli {

// Exit codes of quorlane-cli.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;
// sync: the server refused the user name or password (or none could be had), nothing answered,
// or the server's answer could not be read.
inline constexpr int kExitWrongCredentials = 3;
inline constexpr int kExitServerDown = 4;
inline constexpr int kExitProtocol = 5;

// Runs one parsed command against the data folder; programPath is the program's own file.
[[nodiscard]] int RunCommand(const Arguments& arguments, const std::string& programPath);

}  // namespace quorlane::cli
