// SPDX-License-Identifier: GPL-3.0-or-later
// quorlane-cli's account and sync commands as a user runs them, against the Google Reader API
// test server on 127.0.0.1. Most runs have no secret service (the session bus address leads
// nowhere), so the password is given on standard input; one runs GNOME Keyring on a session bus
// of its own.
#include <signal.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "shell_command.h"
#include "support/greader_server.h"
#include "support/temp_dir.h"

namespace quorlane {
namespace {

using testing::GReaderServer;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::ReadFileBytes;
using testing::RunShell;
using testing::ShellQuoted;
using testing::ShellResult;

// Drives the account and sync commands through the shell and checks exit codes, output, the
// server's items and the files left behind. Each Cli() call is a new process, so one step reaches
// the next only through the folders under dir_, the server that lives in the test, and a secret
// service if there is one. AddItem() and SetState() prepare the server's side, Add() stores the
// account, and Sync() exchanges states. The constant is both the password the server accepts and
// the text searched for in files and messages.
constexpr const char* kPassword = "Pw-7f3a9c-k2";

// A session bus in the test's folder with GNOME Keyring's secret service on it, its keyring
// there too, made and unlocked at start. Empty environment when a program is missing.
class PrivateKeyring {
 public:
  // Starts the bus, then the keyring, then waits for the service. Each early return leaves
  // environment_ empty but keeps the process ids gathered so far, so the destructor still ends
  // what was started.
  explicit PrivateKeyring(const testing::TempDir& dir) {
    std::filesystem::create_directories(dir.path() / "run");
    // The XDG rules want a runtime directory that only its owner can enter.
    std::filesystem::permissions(dir.path() / "run", std::filesystem::perms::owner_all);
    testing::WriteFileBytes(
        dir.File("bus.conf"),
        "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\""
        " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\"><busconfig><type>session</type>"
        "<listen>unix:path=" +
            dir.File("bus") +
            "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
            "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
            "<allow own=\"*\"/></policy></busconfig>");
    // The address is printed first and the process id on the line after it, hence the split at the
    // first line end below.
    const ShellResult bus = RunShell("dbus-daemon --config-file=" + ShellQuoted(dir.File("bus.conf")) +
                                         " --fork --print-address=1 --print-pid=1",
                                     dir);
    const size_t end = bus.out.find('\n');
    if (bus.exitCode != 0 || end == std::string::npos) return;
    busPid_ = std::stoi(bus.out.substr(end + 1));
    const std::string environment = "DBUS_SESSION_BUS_ADDRESS=" + ShellQuoted(bus.out.substr(0, end)) +
                                    " XDG_RUNTIME_DIR=" + ShellQuoted(dir.File("run")) +
                                    " XDG_DATA_HOME=" + ShellQuoted(dir.File("share"));
    // The shell returns at once because of the "&", so its exit code says nothing about the
    // daemon; the wait below does. Without the redirection the daemon would hold the pipe open and
    // RunShell() would read until it ended. With --foreground the daemon does not fork away, so
    // the id from "$!" remains its own.
    const ShellResult keyring =
        RunShell("printf keyring | env " + environment +
                     " gnome-keyring-daemon --foreground --unlock --components=secrets "
                     ">/dev/null 2>&1 & echo $!",
                 dir);
    if (keyring.exitCode != 0 || keyring.out.empty()) return;
    keyringPid_ = std::stoi(keyring.out);
    // Ready once the service's name is on the bus.
    if (RunShell("env " + environment + " gdbus wait --session --timeout 20 org.freedesktop.secrets", dir)
            .exitCode == 0)
      environment_ = environment;
  }
  ~PrivateKeyring() {
    // The check matters: kill() with -1 would signal every process the user may signal. The
    // keyring goes before the bus it uses.
    for (const pid_t pid : {keyringPid_, busPid_})
      if (pid > 0) kill(pid, SIGTERM);
  }
  // A copy would signal the same processes a second time.
  PrivateKeyring(const PrivateKeyring&) = delete;
  PrivateKeyring& operator=(const PrivateKeyring&) = delete;

  // The variables a program needs to reach it.
  const std::string& Environment() const { return environment_; }

 private:
  pid_t busPid_ = -1;
  pid_t keyringPid_ = -1;
  std::string environment_;
};

class SyncCliTest : public ::testing::Test {
 protected:
  // Only the first feed's id is kept, since AddItem() puts its items there; the second stays empty
  // but still counts in "2 feeds".
  SyncCliTest() : server_("reader", kPassword) {
    tech_ = server_.AddFeed("科技新闻", "http://news.example/tech.xml", "科技");
    server_.AddFeed("Plain", "http://plain.example/rss", "");
    server_.Start();
    // Made beforehand because ExpectPasswordInNoFile() walks it, and the directory iterator throws
    // on a folder that does not exist.
    std::filesystem::create_directories(dir_.path() / "config");
  }

  int64_t AddItem(int n, bool read = false, bool starred = false) {
    GReaderServer::Item item;
    item.feedId = tech_;
    item.title = "新闻" + std::to_string(n);
    item.url = Url(n);
    item.content = "<p>正文</p>";
    // Times lie in the recent past and rise with n: item 1 is 999 seconds old, item 2 998.
    item.published = item.crawled = std::time(nullptr) - 1000 + n;
    item.read = read;
    item.starred = starred;
    return server_.AddItem(item);
  }
  static std::string Url(int n) { return "http://news.example/" + std::to_string(n); }

  // The program with its arguments; input, when given, on its standard input.
  ShellResult Cli(const std::vector<std::string>& args, const std::string& input = {}) {
    // secretService_ comes after the dead bus address on purpose: when a variable is assigned
    // twice before a command, the later value wins.
    std::string line =
        "HOME=" + ShellQuoted(dir_.File("home")) + " XDG_CONFIG_HOME=" + ShellQuoted(dir_.File("config")) +
        " DBUS_SESSION_BUS_ADDRESS=" + ShellQuoted("unix:path=" + dir_.File("no-bus")) + " " +
        secretService_ + " " QUORLANE_CLI_PROGRAM " --data-dir " + ShellQuoted(dir_.File("data"));
    for (const std::string& arg : args) line += " " + ShellQuoted(arg);
    // A pipeline's exit status is that of its last command, so exitCode is still the program's.
    // Without input, RunShell() leaves standard input at /dev/null.
    if (!input.empty()) line = "printf '%s\\n' " + ShellQuoted(input) + " | " + line;
    return RunShell(line, scratch_);
  }
  ShellResult Add(const std::string& address) {
    return Cli(
        {"account", "add", "--kind", "greader", "--url", address, "--user", "reader", "--password-stdin"},
        kPassword);
  }
  // An empty password would add no pipe in Cli(), leaving --password-stdin nothing to read.
  ShellResult Sync(const std::string& password = kPassword) {
    return Cli({"sync", "--password-stdin"}, password);
  }

  // Every file under the folders, which must not hold the password.
  void ExpectPasswordInNoFile(const std::vector<std::filesystem::path>& roots) {
    for (const auto& root : roots) {
      for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        // Passes over directories and also sockets, such as the one the private bus listens on.
        if (!entry.is_regular_file()) continue;
        EXPECT_THAT(ReadFileBytes(entry.path().string()), Not(HasSubstr(kPassword))) << entry.path();
      }
    }
  }

  GReaderServer server_;
  testing::TempDir dir_;
  // Holds the captured standard error, apart from the program's own folders.
  testing::TempDir scratch_;
  std::string tech_;
  std::string secretService_;  // the environment of a secret service; empty: none answers
};

TEST_F(SyncCliTest, AccountAndSyncRoundTripWithoutThePasswordInAnyFile) {
  const int64_t first = AddItem(1);
  const int64_t second = AddItem(2, true, true);
  ASSERT_EQ(Add(server_.Address()).exitCode, 0);

  const ShellResult shown = Cli({"account", "show"});
  ASSERT_EQ(shown.exitCode, 0) << shown.err;
  EXPECT_THAT(shown.out, HasSubstr("kind\tgreader\nurl\t" + server_.Address() + "\nuser\treader\n"));
  EXPECT_THAT(shown.out, HasSubstr("no secret service answers"));

  const ShellResult synced = Sync();
  ASSERT_EQ(synced.exitCode, 0) << synced.err;
  // The second item arrives already read and starred; states that come with a new item are not
  // counted as changed.
  EXPECT_EQ(synced.out, "2 feeds, 2 new items, 0 states changed, 0 changes sent\n");
  const ShellResult listed = Cli({"list", "--window", "4"});
  EXPECT_THAT(listed.out, HasSubstr("新闻1"));
  EXPECT_THAT(listed.out, HasSubstr(Url(2)));
  const ShellResult channels = Cli({"channels"});
  EXPECT_THAT(channels.out, HasSubstr("reader@127.0.0.1"));
  EXPECT_THAT(channels.out, HasSubstr("科技新闻"));

  // Here to there: a read mark and a star; there to here: the second item unstarred.
  ASSERT_EQ(Cli({"mark-read", Url(1)}).exitCode, 0);
  ASSERT_EQ(Cli({"star", Url(1)}).exitCode, 0);
  // The item loses both its read mark and its star, yet the next sync reports 1 state changed: it
  // counts items. The mark and the star on item 1 are 2 changes sent.
  server_.SetState(second, false, false, std::time(nullptr) + 5);
  const ShellResult both = Sync();
  ASSERT_EQ(both.exitCode, 0) << both.err;
  EXPECT_EQ(both.out, "2 feeds, 0 new items, 1 states changed, 2 changes sent\n");
  EXPECT_TRUE(server_.FindItem(first)->read);
  EXPECT_TRUE(server_.FindItem(first)->starred);
  EXPECT_THAT(Cli({"list", "--window", "4", "--starred"}).out, Not(HasSubstr(Url(2))));

  // The settings file lives in the data folder here; nothing under either folder holds it.
  ExpectPasswordInNoFile({dir_.path() / "data", dir_.path() / "config"});
  // Shows that the account did reach the disk, so the search above had something to look through.
  EXPECT_THAT(ReadFileBytes((dir_.path() / "data" / "Quorlane.ini").string()), HasSubstr("reader"));

  // Removing the account leaves its channels in place.
  ASSERT_EQ(Cli({"account", "remove"}).exitCode, 0);
  EXPECT_EQ(Cli({"account", "show"}).exitCode, 1);
  EXPECT_THAT(Cli({"channels"}).out, HasSubstr("科技新闻"));
}

TEST_F(SyncCliTest, EachFailureHasItsExitCodeAndOneMessage) {
  AddItem(1);
  // Answers the login with a web page, as an address that belongs to some other site would.
  testing::LocalHttpServer garbled;
  garbled.Server().Post("/api/greader.php/accounts/ClientLogin", [](const auto&, auto& response) {
    response.set_content("<html>welcome</html>", "text/html");
  });
  garbled.Start();
  testing::LocalHttpServer gone;
  gone.Start();
  // Taken while the server still runs; after Stop() nothing listens at it.
  const std::string goneAddress = gone.Url("/api/greader.php");
  gone.Stop();

  // An empty password means that sync runs without --password-stdin; unavailable applies to
  // server_ alone.
  struct Case {
    const char* what;
    std::string address;
    std::string password;
    bool unavailable;
    int exitCode;
    std::string message;
  };
  // Exit code 3 stands for a missing or refused password, 4 for a server that cannot be reached or
  // is down, 5 for an answer that makes no sense.
  const std::vector<Case> cases = {
      {"wrong password", server_.Address(), "nope", false, 3, "用户名或密码错误"},
      {"no password", server_.Address(), "", false, 3, "--password-stdin"},
      {"server in maintenance", server_.Address(), kPassword, true, 4, "无法连接服务器"},
      {"nothing listening", goneAddress, kPassword, false, 4, "无法连接服务器"},
      {"not a Google Reader API", garbled.Url("/api/greader.php"), kPassword, false, 5,
       "服务器的回答无法读取"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Adding succeeds even where nothing listens, so the failure shows up only in sync. From the
    // second case on, an account is already there.
    ASSERT_EQ(Add(c.address).exitCode, 0);
    server_.SetUnavailable(c.unavailable);
    const ShellResult result = c.password.empty() ? Cli({"sync"}) : Sync(c.password);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    EXPECT_EQ(result.out, "");
    // Counts the occurrences, since a message printed twice would pass a plain substring check.
    size_t times = 0;
    for (size_t at = result.err.find(c.message); at != std::string::npos;
         at = result.err.find(c.message, at + 1))
      ++times;
    EXPECT_EQ(times, 1u) << result.err;
    EXPECT_THAT(result.err, Not(HasSubstr(kPassword)));
  }
  server_.SetUnavailable(false);
  // Nothing of it was stored: the channels are as before the failures.
  EXPECT_THAT(Cli({"channels"}).out, Not(HasSubstr("科技新闻")));
}

TEST_F(SyncCliTest, AccountAddRefusesWhatItCannotUse) {
  // Exit code 2 is for a command line that cannot be used: an unknown kind, a missing address, an
  // unknown subcommand.
  EXPECT_EQ(Cli({"account", "add", "--kind", "nntp", "--url", "http://x/", "--user", "u"}).exitCode, 2);
  EXPECT_EQ(Cli({"account", "add", "--kind", "greader", "--user", "u"}).exitCode, 2);
  EXPECT_EQ(Cli({"account", "rename"}).exitCode, 2);
  // None of the refused calls left an account behind, so sync ends with 1 and points to the
  // command that makes one.
  const ShellResult none = Cli({"sync"});
  EXPECT_EQ(none.exitCode, 1);
  EXPECT_THAT(none.err, HasSubstr("account add"));
}

TEST_F(SyncCliTest, ThePasswordGoesToTheSecretServiceAndSyncFindsItThere) {
  // Declared before the keyring, so the daemons are told to stop before their folder's object
  // goes.
  testing::TempDir keyringDir;
  const PrivateKeyring keyring(keyringDir);
  if (keyring.Environment().empty()) GTEST_SKIP() << "no dbus-daemon, gnome-keyring-daemon or gdbus";
  // From here on Cli() runs the program against the private bus.
  secretService_ = keyring.Environment();
  AddItem(1);
  const ShellResult added = Add(server_.Address());
  ASSERT_EQ(added.exitCode, 0);
  EXPECT_THAT(added.err, HasSubstr("kept in the secret service"));
  EXPECT_THAT(Cli({"account", "show"}).out, HasSubstr("password\tkept in the secret service\n"));

  // No password given: the service's is taken.
  const ShellResult synced = Cli({"sync"});
  ASSERT_EQ(synced.exitCode, 0) << synced.err;
  // Only AddItem(1) ran in this test, hence one new item.
  EXPECT_EQ(synced.out, "2 feeds, 1 new items, 0 states changed, 0 changes sent\n");
  // The keyring keeps it encrypted.
  ExpectPasswordInNoFile({dir_.path() / "data", dir_.path() / "config", keyringDir.path()});

  // Adding the same address and user again without a password shows that removal also took the
  // stored one out of the service; had it stayed, this sync would find it instead of ending with
  // 3.
  ASSERT_EQ(Cli({"account", "remove"}).exitCode, 0);
  ASSERT_EQ(
      Cli({"account", "add", "--kind", "greader", "--url", server_.Address(), "--user", "reader"}).exitCode,
      0);
  EXPECT_THAT(Cli({"account", "show"}).out, HasSubstr("password\tnot kept\n"));
  EXPECT_EQ(Cli({"sync"}).exitCode, 3);
}

}  // namespace
}  // namespace quorlane
