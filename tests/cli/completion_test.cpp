// SPDX-License-Identifier: GPL-3.0-or-later
// The bash completion of quorlane-cli as bash runs it, with bash-completion loaded, over a data
// folder that the program itself has filled.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "help_text.h"
#include "shell_command.h"

namespace quorlane {
namespace {

using testing::RunShell;
using testing::ShellQuoted;
using Offers = std::set<std::string>;

// Checks the completion by letting a real bash run it and comparing what it offers, as sets, so
// neither order nor repeats matter. The fixture fills a data folder through the program;
// Complete() then writes a script that sets the variables bash would set, calls the completion
// function directly and prints its replies, which Lines() collects. One test takes its
// expectations from --help, so the two cannot drift apart; the other uses a fixed table that rests
// on what SetUp() stored.
constexpr const char* kBashCompletion = "/usr/share/bash-completion/bash_completion";

// No output gives an empty set, while an offer that is an empty string gives a set holding "", so
// the two stay distinct.
Offers Lines(const std::string& text) {
  Offers lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.insert(line);
  return lines;
}

class CompletionTest : public ::testing::Test {
 protected:
  // A failed ASSERT here keeps the test body from running. One channel name holds a blank, to
  // exercise escaping.
  void SetUp() override {
    ASSERT_TRUE(std::filesystem::exists(kBashCompletion)) << "install the Debian package bash-completion";
    Cli("subscribe http://127.0.0.1:1/a.xml --name '体育 频道'");
    Cli("subscribe http://127.0.0.1:1/b.xml --name 新闻");
    Cli("mkdir 国际");
  }

  // The arguments go to the shell as they are, so a caller quotes what needs it.
  std::string Cli(const std::string& arguments) {
    const testing::ShellResult run =
        RunShell(Program() + " --data-dir " + ShellQuoted(dataDir) + " " + arguments, scratch);
    EXPECT_EQ(run.exitCode, 0) << arguments << ": " << run.err;
    return run.out;
  }

  // What bash offers for the last of these words, typed after "quorlane-cli --data-dir DIR".
  Offers Complete(const std::vector<std::string>& typed) {
    std::string words = Program() + " --data-dir " + ShellQuoted(dataDir);
    for (const std::string& word : typed) words += " " + ShellQuoted(word);
    // For {"refresh", ""} COMP_WORDS has five elements and COMP_CWORD is 4; the function gets the
    // program, "" and "refresh", as bash passes them. Quoting keeps the empty last word. A typed
    // "--format=j" stays one word here.
    const std::string script =
        "source " + ShellQuoted(kBashCompletion) + "\nsource " + ShellQuoted(QUORLANE_COMPLETION) +
        "\nCOMP_WORDS=(" + words +
        ")\nCOMP_CWORD=$((${#COMP_WORDS[@]} - 1))\nCOMP_LINE=\"${COMP_WORDS[*]}\"\nCOMP_POINT=${#COMP_LINE}\n"
        "_quorlane_cli \"${COMP_WORDS[0]}\" \"${COMP_WORDS[COMP_CWORD]}\" \"${COMP_WORDS[COMP_CWORD - 1]}\"\n"
        "for offer in \"${COMPREPLY[@]}\"; do printf '%s\\n' \"$offer\"; done\n";
    testing::WriteFileBytes(scratch.File("complete.sh"), script);
    const testing::ShellResult run =
        RunShell("LC_ALL=C.UTF-8 bash " + ShellQuoted(scratch.File("complete.sh")), scratch);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Whatever a completion writes to standard error would land in the user's command line.
    EXPECT_EQ(run.err, "");
    return Lines(run.out);
  }

  static std::string Program() { return ShellQuoted(QUORLANE_CLI_PROGRAM); }

  testing::TempDir scratch;
  // Initialized from scratch, so it must stay declared after it.
  std::string dataDir = scratch.File("数据");
};

TEST_F(CompletionTest, EveryCommandAndOptionOfTheHelpIsOffered) {
  Offers commands;
  for (const std::string& usage : testing::CommandUsages(Cli("--help")))
    commands.insert(usage.substr(0, usage.find(' ')));
  // CommandUsages() returns nothing for a help text it cannot read.
  ASSERT_FALSE(commands.empty());
  EXPECT_EQ(Complete({""}), commands);
  EXPECT_EQ(Complete({"chan"}), (Offers{"channel-options", "channels"}));
  EXPECT_EQ(Complete({"channels"}), Offers{"channels"});

  const Offers global{"--data-dir", "--help", "--verbose", "--version"};
  EXPECT_EQ(Complete({"--"}), global);
  for (const std::string& command : commands) {
    const std::string help = Cli(command + " --help");
    // Options mentioned only further down the command's help are not expected.
    Offers expected = testing::LongOptions(help.substr(0, help.find('\n')));  // its usage line
    expected.insert(global.begin(), global.end());
    EXPECT_EQ(Complete({command, "--"}), expected) << command;
  }
}

TEST_F(CompletionTest, ValuesAreOfferedFromTheDataFolder) {
  // A channel is offered by name and by address; the blank carries a backslash, so the inserted
  // name stays one word.
  const Offers channels{"体育\\ 频道", "http://127.0.0.1:1/a.xml", "新闻", "http://127.0.0.1:1/b.xml"};
  // "00000001" stands for the directory SetUp() made: directories are offered by number, not by
  // name.
  const struct {
    std::vector<std::string> typed;
    Offers offers;
  } cases[] = {
      {{"refresh", ""}, channels},
      {{"unsubscribe", ""}, channels},
      {{"refresh", "http"}, {"http://127.0.0.1:1/a.xml", "http://127.0.0.1:1/b.xml"}},
      {{"list", "--unread", "--channel", "体"}, {"体育\\ 频道"}},
      {{"refresh", "新闻", ""}, {}},  // one channel only
      {{"subscribe", "http://x/", "--dir", ""}, {"00000001"}},
      {{"mkdir", "北京", "--parent", ""}, {"00000001"}},
      {{"rmdir", ""}, {"00000001"}},
      {{"list", "--format", ""}, {"tsv", "json"}},
      {{"channels", "--format=j"}, {"json"}},
      {{"list", "--window", ""}, {"0", "1", "2", "3", "4"}},
      {{"subscribe", "http://x/", "--name", ""}, {}},  // a free text
      {{"settings", "Thread"}, {"ThreadNumber"}},
      {{"settings", "ThreadNumber", ""}, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Complete(c.typed), c.offers) << ::testing::PrintToString(c.typed);
  }
}

}  // namespace
}  // namespace quorlane
