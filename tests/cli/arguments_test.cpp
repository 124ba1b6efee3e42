// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/arguments.h"

#include <gtest/gtest.h>

namespace quorlane::cli {
namespace {

std::optional<Arguments> Parse(std::vector<std::string> args, std::string& error) {
  return ParseArguments(args, error);
}

TEST(ArgumentsTest, CommandsWithOptionsAndTheDataFolderAnywhere) {
  std::string error;
  auto a =
      Parse({"--data-dir", "/d", "subscribe", "http://x/rss", "--name", "新闻", "--dir=00000002"}, error);
  ASSERT_TRUE(a) << error;
  EXPECT_EQ(a->command, "subscribe");
  EXPECT_EQ(a->positional, std::vector<std::string>{"http://x/rss"});
  EXPECT_EQ(a->Option("name"), "新闻");
  EXPECT_EQ(a->Option("dir"), "00000002");
  EXPECT_EQ(a->dataDir, "/d");

  a = Parse({"list", "--window", "4", "--data-dir=/e"}, error);
  ASSERT_TRUE(a) << error;
  EXPECT_EQ(a->Option("window"), "4");
  EXPECT_FALSE(a->Option("search"));
  EXPECT_EQ(a->dataDir, "/e");
  EXPECT_TRUE(Parse({"--help"}, error)->help);

  // A flag takes no value, so what follows it stays a positional argument or an option.
  a = Parse({"list", "--unread", "--window", "1"}, error);
  ASSERT_TRUE(a) << error;
  EXPECT_TRUE(a->Flag("unread"));
  EXPECT_EQ(a->Option("window"), "1");
  // An option of one command read before the command: its value is taken with it.
  a = Parse({"--format", "json", "dirs", "--verbose"}, error);
  ASSERT_TRUE(a) << error;
  EXPECT_EQ(a->command, "dirs");
  EXPECT_EQ(a->Option("format"), "json");
  EXPECT_TRUE(a->verbose);
  EXPECT_TRUE(a->positional.empty());
  a = Parse({"refresh", "--help"}, error);
  ASSERT_TRUE(a) << error;
  EXPECT_TRUE(a->help);
  EXPECT_EQ(CommandHelpText(a->command).substr(0, 27), "Usage: quorlane-cli refresh");
}

TEST(ArgumentsTest, BadArgumentsSayWhatIsWrong) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{}, "no command given"},
      {{"fetch"}, "unknown command 'fetch'"},
      {{"subscribe"}, "usage: quorlane-cli subscribe URL [--name NAME] [--dir ID]"},
      {{"channels", "extra"}, "usage: quorlane-cli channels [--results] [--format tsv|json]"},
      {{"list", "--results"}, "'list' has no option --results"},
      {{"list", "\xe4\xb8"}, "an argument is not valid UTF-8"},      // cut short
      {{"list", "\xc0\xaf"}, "an argument is not valid UTF-8"},      // overlong
      {{"list", "\xed\xa0\x80"}, "an argument is not valid UTF-8"},  // a surrogate
      {{"--data-dir=", "list"}, "--data-dir needs a folder"},
      {{"list", "--colour", "red"}, "'list' has no option --colour"},
      {{"list", "--window"}, "option --window needs a value"},
      // An option the command does not have is said to be unknown, wherever it stands, and takes
      // no value away from what follows it.
      {{"list", "--json"}, "'list' has no option --json"},
      {{"--json", "list"}, "'list' has no option --json"},
      {{"list", "--json", "--window", "1"}, "'list' has no option --json"},
      {{"--json"}, "unknown option --json"},
      {{"dirs", "--name", "x"}, "'dirs' has no option --name"},
      {{"list", "--unread=yes"}, "option --unread takes no value"},
      {{"dirs", "--format"}, "option --format needs a value"},
      {{"settings", "a", "b", "c"}, "usage: quorlane-cli settings [NAME [VALUE]]"},
  };
  for (const auto& [args, message] : cases) {
    std::string error;
    EXPECT_FALSE(Parse(args, error));
    EXPECT_EQ(error, message);
  }
}

TEST(ArgumentsTest, HelpListsEveryCommand) {
  const std::string help = HelpText();
  // Walks the command table itself, so a command added there is covered without a change here.
  for (const CommandInfo& command : Commands())
    EXPECT_NE(help.find(command.usage), std::string::npos) << command.name;
}

}  // namespace
}  // namespace quorlane::cli
