// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "support/temp_dir.h"

// Runs a shell command line as a user types it, for the tests of what is installed beside the
// programs (manual pages, completion).
namespace quorlane::testing {

struct ShellResult {
  int exitCode = -1;  // -1: ended by a signal or not started
  std::string out;
  std::string err;
};

// text in single quotes for /bin/sh.
inline std::string ShellQuoted(std::string_view text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Runs commandLine with /bin/sh; its standard error is kept in scratch.
inline ShellResult RunShell(const std::string& commandLine, const TempDir& scratch) {
  const std::string errFile = scratch.File("shell-stderr");
  ShellResult result;
  std::FILE* pipe = popen(("(" + commandLine + ") 2>" + ShellQuoted(errFile) + " </dev/null").c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.out.append(buffer, n);
  const int status = pclose(pipe);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.err = ReadFileBytes(errFile);
  return result;
}

}  // namespace quorlane::testing
