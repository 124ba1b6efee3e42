// SPDX-License-Identifier: GPL-3.0-or-later
// quorlane-cli: the headless front end over the same data folder and settings as the desktop program.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/version.h"
#include "cli/arguments.h"
#include "cli/commands.h"

namespace {

// Turns the process arguments into one parsed command and an exit code. A parse error is printed
// to stderr and ends with the usage code, version and help are answered here without touching the
// data folder, and everything else goes to RunCommand along with the path of the running program.
std::string ProgramPath(const char* argv0) {
  char path[4096];
  // readlink adds no terminating zero, so the string is built from the returned length; on failure
  // or an empty result argv[0] stands in.
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string(argv0);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  const auto arguments = quorlane::cli::ParseArguments(args, error);
  if (!arguments) {
    std::fprintf(stderr, "quorlane-cli: %s (try 'quorlane-cli --help')\n", error.c_str());
    return quorlane::cli::kExitUsage;
  }
  if (arguments->version) {
    std::puts("quorlane-cli " QUORLANE_VERSION);
    return 0;
  }
  if (arguments->help) {
    const std::string help = arguments->command.empty() ? quorlane::cli::HelpText()
                                                        : quorlane::cli::CommandHelpText(arguments->command);
    std::fputs(help.c_str(), stdout);
    return 0;
  }
  return quorlane::cli::RunCommand(*arguments, ProgramPath(argv[0]));
}
