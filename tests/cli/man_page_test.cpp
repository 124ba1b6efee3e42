// SPDX-License-Identifier: GPL-3.0-or-later
// The manual pages as man renders them: without a warning, and describing every command and
// option that the programs' own --help lists, so a command added to a program without its page
// fails here.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "help_text.h"
#include "shell_command.h"

namespace quorlane {
namespace {

using ::testing::HasSubstr;
using testing::LongOptions;
using testing::RunShell;
using testing::ShellQuoted;

// Text with every run of blanks and line ends as one space, so that a line the page wraps
// still reads as it does in --help.
std::string Flattened(const std::string& text) {
  std::string flat;
  for (const char c : text) {
    const bool blank = c == ' ' || c == '\t' || c == '\n';
    if (!blank)
      flat += c;
    else if (flat.empty() || flat.back() != ' ')
      flat += ' ';
  }
  return flat;
}

class ManPageTest : public ::testing::Test {
 protected:
  // The page as man shows it, wide enough that no usage line is cut within a word.
  std::string Rendered(const std::string& page) {
    const testing::ShellResult shown =
        RunShell("MANWIDTH=120 LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l " + ShellQuoted(page), scratch);
    EXPECT_EQ(shown.exitCode, 0) << page << ": " << shown.err;
    EXPECT_EQ(shown.err, "") << page;  // groff's warnings
    return shown.out;
  }

  std::string Help(const std::string& program) {
    const testing::ShellResult help =
        RunShell("QT_QPA_PLATFORM=offscreen " + ShellQuoted(program) + " --help", scratch);
    EXPECT_EQ(help.exitCode, 0) << program << ": " << help.err;
    return help.out;
  }

  testing::TempDir scratch;
};

TEST_F(ManPageTest, EachPageHasTheSectionsOfAProgramAndEveryOptionOfItsHelp) {
  const struct {
    std::string page;
    std::string program;
  } cases[] = {
      {QUORLANE_MAN_DIR "/quorlane-cli.1", QUORLANE_CLI_PROGRAM},
      {QUORLANE_MAN_DIR "/quorlane.1", QUORLANE_PROGRAM},
  };
  for (const auto& c : cases) {
    const std::string page = Rendered(c.page);
    for (const char* section : {"\nNAME\n", "\nSYNOPSIS\n", "\nDESCRIPTION\n", "\nOPTIONS\n",
                                "\nEXIT STATUS\n", "\nENVIRONMENT\n", "\nFILES\n", "\nSEE ALSO\n"}) {
      EXPECT_THAT(page, HasSubstr(section)) << c.page;
    }
    const std::set<std::string> described = LongOptions(page);
    for (const std::string& option : LongOptions(Help(c.program))) {
      EXPECT_TRUE(described.count(option)) << c.page << " says nothing of " << option;
    }
  }
}

TEST_F(ManPageTest, TheCliPageDescribesEveryCommandAsItsHelpWritesIt) {
  const std::string page = Flattened(Rendered(QUORLANE_MAN_DIR "/quorlane-cli.1"));
  const std::vector<std::string> usages = testing::CommandUsages(Help(QUORLANE_CLI_PROGRAM));
  ASSERT_FALSE(usages.empty());
  for (const std::string& usage : usages) {
    EXPECT_THAT(page, HasSubstr(" " + usage + " ")) << "quorlane-cli.1 lacks " << usage;
  }
}

}  // namespace
}  // namespace quorlane
