// SPDX-License-Identifier: GPL-3.0-or-later
// quorlane-cli as a user runs it: the built program in its own process, a temporary data
// folder, feeds served by a local HTTP server.
#include <fcntl.h>
#include <pty.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <ctime>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/codepage.h"
#include "base/version.h"
#include "core/display/news_page.h"
#include "support/http_server.h"
#include "support/temp_dir.h"

// POSIX leaves this declaration to the program. Start passes it on, so the spawned program sees
// the same environment as the test.
extern char** environ;

namespace quorlane {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

// What one run left behind. The exit code also stays -1 when the program could not be started,
// because Run then returns the result untouched.
struct CliResult {
  int exitCode = -1;  // -1: ended by a signal
  std::string out;
  std::string err;
};

std::string Gb(std::string_view utf8) { return Utf8ToGb(utf8); }

// Where the feeds' items link to; nothing fetches it, the full-text rule being off.
std::string Article(std::string_view path) { return "http://127.0.0.1:1" + std::string(path); }

// An RFC 822 date this many seconds before now.
std::string RfcDateBefore(int seconds) {
  // Counted back from the present, because the time windows of the list command are relative to
  // the moment of the run. Items with fixed dates would drop out of them as time passes.
  const std::time_t when = std::time(nullptr) - seconds;
  std::tm utc{};
  gmtime_r(&when, &utc);
  char text[64];
  // The day and month names are English as long as the process stays in the C locale it starts in.
  // The fixed +0000 is right because gmtime_r gave UTC.
  std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S +0000", &utc);
  return text;
}

// One item of a feed. RssFeed pastes the texts in as they are, so markup in a description must
// already be escaped by the caller.
struct FeedItem {
  std::string title;  // UTF-8
  std::string link;
  int age;  // seconds before now
  std::string description;
};

// A GB2312 RSS 2.0 feed from UTF-8 texts; an empty channel title leaves the title element out.
std::string RssFeed(std::string_view channelTitle, const std::vector<FeedItem>& items) {
  std::string feed = "<?xml version=\"1.0\" encoding=\"gb2312\"?>\n<rss version=\"2.0\"><channel>";
  if (!channelTitle.empty()) feed += "<title>" + std::string(channelTitle) + "</title>";
  feed += "<link>http://127.0.0.1/</link>";
  for (const FeedItem& item : items) {
    feed += "<item><title>" + item.title + "</title><link>" + item.link + "</link><pubDate>" +
            RfcDateBefore(item.age) + "</pubDate><description>" + item.description +
            "</description></item>\n";
  }
  // The feed is put together in UTF-8 and converted once at the end, so its bytes agree with the
  // gb2312 named in its first line.
  return Gb(feed + "</channel></rss>");
}

// Each test has its own data folder and, where it needs one, its own server.
class CliTest : public ::testing::Test {
 protected:
  // Runs quorlane-cli with these arguments and --data-dir of the test.
  CliResult Run(const std::vector<std::string>& args, bool withDataDir = true) {
    // Output goes to files and not to pipes, so a program that writes a lot on both streams cannot
    // block while nobody reads. Every run truncates them, so no text of an earlier run remains.
    const std::string outFile = scratch.File("stdout"), errFile = scratch.File("stderr");
    CliResult result;
    const pid_t pid = Start(args, withDataDir, [&](posix_spawn_file_actions_t& actions) {
      posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    });
    if (pid < 0) return result;
    // The files are complete only when the program has ended, so the wait has to come before the
    // reads.
    result.exitCode = Wait(pid);
    result.out = ReadFileBytes(outFile);
    result.err = ReadFileBytes(errFile);
    return result;
  }

  // Runs quorlane-cli with standard output and error on one terminal; out holds what it showed.
  CliResult RunOnTerminal(const std::vector<std::string>& args) {
    // terminal is the side the test reads from; program is the side that becomes the child's
    // standard output and error.
    int terminal = -1, program = -1;
    CliResult result;
    if (openpty(&terminal, &program, nullptr, nullptr, nullptr) != 0) {
      ADD_FAILURE() << "no pseudo-terminal";
      return result;
    }
    const pid_t pid = Start(args, true, [&](posix_spawn_file_actions_t& actions) {
      posix_spawn_file_actions_adddup2(&actions, program, 1);
      posix_spawn_file_actions_adddup2(&actions, program, 2);
      // The child has no use for the reading side and gives up its copy. Its own side stays open
      // as descriptors 1 and 2.
      posix_spawn_file_actions_addclose(&actions, terminal);
    });
    // The test's copy of the program side must go before the loop below. While it was open the
    // terminal would still have a writer, and read would wait for ever after the program had
    // ended.
    close(program);
    if (pid >= 0) {
      char buffer[4096];
      // Linux answers a read with an error once the last writer is gone, so any result of 0 or
      // less ends the loop. Reading comes before Wait, because a program facing a full terminal
      // buffer would block and not end.
      for (ssize_t n; (n = read(terminal, buffer, sizeof buffer)) > 0;) result.out.append(buffer, n);
      result.exitCode = Wait(pid);
    }
    close(terminal);
    return result;
  }

  // Starts the program with no input; wire directs its standard output and error. -1 on failure.
  pid_t Start(std::vector<std::string> args, bool withDataDir,
              const std::function<void(posix_spawn_file_actions_t&)>& wire) {
    // args is a copy, so the caller's vector does not gain the folder. The option goes in front of
    // the command, a position the parser accepts.
    if (withDataDir) args.insert(args.begin(), {"--data-dir", dataDir});
    std::vector<char*> argv{const_cast<char*>(QUORLANE_CLI_PROGRAM)};
    // argv points into the strings of args, so args must not change from here until the program is
    // started. The list has to end with a null pointer.
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Reading from /dev/null reports the end of input at once, so a command that waited for input
    // could not hang the tests.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    wire(actions);
    pid_t pid = 0;
    // posix_spawn returns the error number itself and 0 for success; it does not report through
    // errno.
    const int spawned = posix_spawn(&pid, QUORLANE_CLI_PROGRAM, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned == 0) return pid;
    ADD_FAILURE() << "cannot start " << QUORLANE_CLI_PROGRAM;
    return -1;
  }

  // Blocks until the process has ended and reaps it, so it may be called once per process. An exit
  // with code 2 gives 2, an end by SIGKILL gives -1.
  static int Wait(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Runs a command that must succeed and returns its standard output.
  std::string Ok(std::vector<std::string> args) {
    const CliResult result = Run(args);
    // A wrong exit code is recorded but does not stop the test: the output is returned all the
    // same, and the caller's checks go on with whatever it holds.
    EXPECT_EQ(result.exitCode, 0) << args[0] << ": " << result.err;
    return result.out;
  }

  void Serve(const std::string& path, std::string body, std::string type = "text/xml") {
    // The handler owns the body and its type, so both outlive this call. The bytes go out as
    // given; text meant as GB must be converted before it is passed in.
    server.Get(path, [body = std::move(body), type = std::move(type)](const httplib::Request&,
                                                                      httplib::Response& response) {
      response.set_content(body, type);
    });
  }

  // The lines of a command's output, split at the tabs.
  std::vector<std::vector<std::string>> Rows(std::string_view output) {
    // "a\tb\n" gives one row of two cells, and "a\t\n" also gives two, the second empty, so
    // trailing empty columns still count. Empty output gives no rows.
    std::vector<std::vector<std::string>> rows;
    size_t start = 0;
    while (start < output.size()) {
      size_t end = output.find('\n', start);
      if (end == std::string_view::npos) end = output.size();
      std::vector<std::string> cells;
      std::string_view line = output.substr(start, end - start);
      for (size_t tab; (tab = line.find('\t')) != std::string_view::npos; line.remove_prefix(tab + 1)) {
        cells.emplace_back(line.substr(0, tab));
      }
      cells.emplace_back(line);
      rows.push_back(std::move(cells));
      // When the last line has no newline, end is the size of the output, so start passes it and
      // the loop stops.
      start = end + 1;
    }
    return rows;
  }

  TempDir scratch;
  // Initialised from scratch, so it must stay declared after it. The folder is only named here,
  // not created: a test that needs it beforehand creates it itself. Tests may point it elsewhere,
  // and later runs follow, because Start reads it at each call.
  std::string dataDir = (scratch.path() / "数据").string();
  testing::LocalHttpServer server;
};

TEST_F(CliTest, FirstStartInAnEmptyFolderCreatesBothStoreFiles) {
  const CliResult result = Run({"channels"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, "");
  for (const char* name : {"vellora.ncx", "webhtml.ncx"}) {
    const std::string bytes = ReadFileBytes(std::filesystem::path(dataDir) / name);
    ASSERT_GE(bytes.size(), 16u) << name;
    // The length is given because the 16th byte is a null, which a plain literal would drop. A
    // standard SQLite file begins with a different text of the same length.
    EXPECT_EQ(bytes.substr(0, 16), std::string("Ovalith format1\0", 16)) << name;
  }
}

TEST_F(CliTest, AStandardSqliteFileIsRefusedAndLeftAlone) {
  std::filesystem::create_directories(dataDir);
  const std::string file = dataDir + "/vellora.ncx";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "create table t (x); insert into t values (1);", nullptr, nullptr, nullptr),
            SQLITE_OK);
  // Closed before the bytes are read, so that the copy compared at the end is that of a finished
  // file.
  sqlite3_close(db);
  const std::string before = ReadFileBytes(file);

  // Commands that only list and commands that would change the store are both tried, since neither
  // kind may write to a file it does not recognise.
  for (const char* command : {"channels", "list", "refresh", "clear"}) {
    const CliResult result = Run({command});
    EXPECT_EQ(result.exitCode, 1) << command;
    EXPECT_THAT(result.err, HasSubstr("cannot be opened")) << command;
    EXPECT_THAT(result.err, HasSubstr(dataDir)) << command;
  }
  EXPECT_EQ(ReadFileBytes(file), before);

  dataDir = file;  // a file where the folder should be
  const CliResult result = Run({"channels"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_THAT(result.err, HasSubstr("cannot create the folder " + file));
}

// Tables of the right names whose columns are not those the statements read.
TEST_F(CliTest, AFailingStatementEndsTheCommandWithAMessage) {
  std::filesystem::create_directories(dataDir);
  const std::pair<const char*, const char*> files[] = {
      {"vellora.ncx", "create table channels (url, desc); create table disp_tree (name);"},
      {"webhtml.ncx", "create table news_cont (url, pubtime); create table news_url (url, source);"},
  };
  for (const auto& [name, sql] : files) {
    const std::string file = dataDir + "/" + name;
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    std::string bytes = ReadFileBytes(file);
    // A standard file with its first 16 bytes replaced gets past the check on opening. The failure
    // then comes from a statement that names a missing column, and the message is "failed" instead
    // of "cannot be opened".
    bytes.replace(0, 16, std::string("Ovalith format1\0", 16));
    WriteFileBytes(file, bytes);
  }
  const std::vector<std::string> cases[] = {
      {"mkdir", "国内"},
      {"rmdir", "00000001"},
      {"subscribe", "http://127.0.0.1:1/a.xml", "--name", "新闻"},
      {"unsubscribe", "http://127.0.0.1:1/a.xml"},
  };
  for (const auto& args : cases) {
    const CliResult result = Run(args);
    EXPECT_EQ(result.exitCode, 1) << args[0] << ": " << result.err;
    EXPECT_THAT(result.err, HasSubstr("the store in " + dataDir + " failed: ")) << args[0];
  }
}

TEST_F(CliTest, SubscribeMkdirAndRmdirBuildTheChannelTree) {
  Serve("/titled.xml", RssFeed("新华网", {}));
  Serve("/untitled.xml", RssFeed("", {}));
  Serve("/page.htm", "<html><body>no feed</body></html>", "text/html");
  server.Start();
  const std::string titled = server.Url("/titled.xml"), untitled = server.Url("/untitled.xml");

  // Ids are printed with eight digits and are counted across all levels: the directory inside
  // 00000001 becomes 00000002, not a new 1.
  EXPECT_EQ(Ok({"mkdir", "国内"}), "00000001\n");
  EXPECT_EQ(Ok({"mkdir", "北京", "--parent", "00000001"}), "00000002\n");
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string message;  // on standard error
  };
  // The cases share one store and build on each other, so their order matters. The first use of
  // the titled feed at the top level succeeds and the later one is refused; the same address
  // inside 00000002 is accepted. "--dir 1" reaches the directory 00000001 without the zeros, which
  // is why the name there is found to be taken.
  const Case cases[] = {
      {{"subscribe", titled}, 0, ""},  // the feed's own title
      {{"subscribe", untitled, "--name", "无题", "--dir", "00000001"}, 0, ""},
      {{"subscribe", titled, "--dir", "00000002"}, 0, ""},  // the same address elsewhere
      {{"subscribe", untitled}, 1, "the document is not a feed (no channel title); give a name with --name"},
      {{"subscribe", server.Url("/page.htm")}, 1, "is not a feed"},
      {{"subscribe", titled}, 1, "相同名称或描述的频道已存在，请重新编辑。"},
      {{"subscribe", server.Url("/other.xml"), "--name", "无题", "--dir", "1"},
       1,
       "相同名称或描述的频道已存在，请重新编辑。"},
      {{"subscribe", titled, "--dir", "00000099"}, 2, "no directory has the id 00000099"},
      {{"mkdir", "北京", "--parent", "00000001"}, 1, "当前目录中相同名称的子目录已存在，请重新编辑。"},
      {{"mkdir", "北京"}, 0, ""},
      {{"mkdir", "x", "--parent", "7"}, 2, "no directory has the id 7"},
  };
  for (const Case& c : cases) {
    const CliResult result = Run(c.args);
    EXPECT_EQ(result.exitCode, c.exitCode) << c.args[0] << " " << c.args[1] << ": " << result.err;
    // An empty expected message is contained in any text, so the successful cases check nothing on
    // standard error.
    EXPECT_THAT(result.err, HasSubstr(c.message)) << c.args[1];
  }

  using Row = std::vector<std::string>;
  // The first cell is the depth, the second the name and the last the address, which is empty for
  // a directory. Within a level directories stand before channels. The two cells after the name
  // stay empty while no news is stored.
  EXPECT_EQ(Rows(Ok({"channels"})), (std::vector<Row>{
                                        {"0", "国内", "", "", "", ""},
                                        {"1", "北京", "", "", "", ""},
                                        {"2", "新华网", "", "", "", titled},
                                        {"1", "无题", "", "", "", untitled},
                                        {"0", "北京", "", "", "", ""},
                                        {"0", "新华网", "", "", "", titled},
                                    }));

  // The directory's own row goes; its channels, keeping an id that no longer exists, stand at the
  // top level, and so do those of the subdirectory that can no longer be reached.
  Ok({"rmdir", "00000001"});
  EXPECT_EQ(Rows(Ok({"channels"})), (std::vector<Row>{
                                        {"0", "北京", "", "", "", ""},
                                        {"0", "新华网", "", "", "", titled},
                                        {"0", "无题", "", "", "", untitled},
                                        {"0", "新华网", "", "", "", titled},
                                    }));
  // An id that is no longer there counts as a wrong argument and gives 2.
  EXPECT_EQ(Run({"rmdir", "00000001"}).exitCode, 2);

  // Every row of the address goes.
  Ok({"unsubscribe", titled});
  EXPECT_EQ(Rows(Ok({"channels"})),
            (std::vector<Row>{{"0", "北京", "", "", "", ""}, {"0", "无题", "", "", "", untitled}}));
  // An address without a channel, in contrast to an unknown directory id, is a failure of the
  // command and gives 1.
  const CliResult again = Run({"unsubscribe", titled});
  EXPECT_EQ(again.exitCode, 1);
  EXPECT_THAT(again.err, HasSubstr("no channel has the address or name " + titled));
}

// A server with two feeds whose items are one hour, ... one month old.
// A refresh killed while its batch of stored items waits for its commit loses that batch, and
// with it what a conditional request would skip: the next refresh stores every item, once.
TEST_F(CliTest, AKilledRefreshLosesAtMostItsBatchAndTheNextRefreshStoresItAgain) {
  const std::string first = RssFeed("早报", {{"第一条", Article("/f/1.htm"), 600, "一"},
                                             {"第二条", Article("/f/2.htm"), 700, "二"},
                                             {"第三条", Article("/f/3.htm"), 800, "三"}});
  // The first answer carries a tag, and a request that sends the tag back gets 304 without a body.
  // Had the killed refresh kept the tag but lost the items, the next one would be told that
  // nothing changed and the three items would never arrive.
  server.Get("/first.xml", [&first](const httplib::Request& request, httplib::Response& response) {
    if (request.get_header_value("If-None-Match") == "\"v1\"") {
      response.status = 304;
      return;
    }
    response.set_header("ETag", "\"v1\"");
    response.set_content(first, "text/xml");
  });
  // The second channel's answer is held, once armed, until the first refresh has been killed.
  std::mutex mutex;
  std::condition_variable changed;
  // armed lets the fetches made by the subscriptions pass without a hold, asked tells the test
  // that the refresh has reached the second channel, and killed lets the held answer go. The
  // handler runs on a thread of the server, so all three are touched only under the mutex.
  bool armed = false, asked = false, killed = false;
  server.Get("/second.xml", [&](const httplib::Request&, httplib::Response& response) {
    std::unique_lock lock(mutex);
    if (armed) {
      asked = true;
      changed.notify_all();
      // Waiting gives up the mutex, which the test needs in order to see asked. The limit of 20
      // seconds lets the handler return even when the test has stopped early.
      changed.wait_for(lock, std::chrono::seconds(20), [&] { return killed; });
    }
    response.set_content(RssFeed("晚报", {{"第四条", Article("/s/4.htm"), 900, "四"}}), "text/xml");
  });
  server.Start();
  Ok({"subscribe", server.Url("/first.xml")});
  Ok({"subscribe", server.Url("/second.xml")});
  {
    // Armed only now, because each subscribe above fetches its feed for the title and would
    // otherwise be held.
    std::lock_guard lock(mutex);
    armed = true;
  }

  // One channel after another: the second is asked for once the first has been stored.
  const pid_t pid = Start({"refresh"}, true, [&](posix_spawn_file_actions_t& actions) {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  });
  ASSERT_GE(pid, 0);
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(20), [&] { return asked; }));
  }
  // SIGKILL cannot be caught, so the program has no chance to commit. Wait makes sure it is gone,
  // and its file locks with it, before the next command opens the store.
  kill(pid, SIGKILL);
  Wait(pid);
  {
    std::lock_guard lock(mutex);
    killed = true;
    // Disarmed before the next refresh, whose request for the second feed must be answered at
    // once.
    armed = false;
  }
  changed.notify_all();

  Ok({"refresh"});
  std::vector<std::string> urls;
  for (const auto& row : Rows(Ok({"list", "--window", "4"}))) urls.push_back(row.at(4));
  // Sorted so that the comparison does not depend on the order of the list; a missing address or
  // one stored twice still shows.
  std::sort(urls.begin(), urls.end());
  EXPECT_EQ(urls, (std::vector<std::string>{Article("/f/1.htm"), Article("/f/2.htm"), Article("/f/3.htm"),
                                            Article("/s/4.htm")}));
}

// Subscribes two feeds of five items in all, without refreshing, so each test starts with the
// channels known and no news stored. The ages are ten minutes, half an hour, three hours, three
// days and thirty days, which spreads the items over the time windows of the list.
class CliNewsTest : public CliTest {
 protected:
  void SetUp() override {
    Serve("/xinhua.xml",
          RssFeed("新华网", {
                                {"北京今日晴天", Article("/n/1.htm"), 1800, "天气很好，适合出游。"},
                                {"上海股市上涨", Article("/n/2.htm"), 3 * 3600, "股市"},
                                {"广州举办花展", Article("/n/3.htm"), 3 * 86400, "花展"},
                            }));
    Serve("/sports.xml", RssFeed("体育", {
                                             {"足球联赛开幕", Article("/s/1.htm"), 600, "足球"},
                                             {"篮球冠军诞生", Article("/s/2.htm"), 30 * 86400, "篮球"},
                                         }));
    server.Start();
    xinhua = server.Url("/xinhua.xml");
    sports = server.Url("/sports.xml");
    Ok({"subscribe", xinhua});
    Ok({"subscribe", sports});
  }

  // Runs list with these further arguments and keeps the second cell of each row, the title. A row
  // too short for it makes at throw, which fails the test.
  std::vector<std::string> Titles(std::vector<std::string> args) {
    args.insert(args.begin(), "list");
    std::vector<std::string> titles;
    for (const auto& row : Rows(Ok(args))) titles.push_back(row.at(1));
    return titles;
  }

  std::string xinhua, sports;
};

TEST_F(CliNewsTest, RefreshStoresEachItemOnceAndOneChannelAlone) {
  const CliResult one = Run({"refresh", sports});
  EXPECT_EQ(one.exitCode, 0) << one.err;
  EXPECT_EQ(one.out, "1 channels ok, 0 failed, 2 new items stored\n");
  EXPECT_EQ(server.Hits("/sports.xml"), 2);  // the subscription's title fetch and the refresh
  EXPECT_EQ(server.Hits("/xinhua.xml"), 1);

  const CliResult all = Run({"refresh", "--verbose"});
  EXPECT_EQ(all.exitCode, 0) << all.err;
  EXPECT_EQ(all.out, "2 channels ok, 0 failed, 3 new items stored\n");
  EXPECT_THAT(all.err, HasSubstr(GbToUtf8(Gb("完成"))));
  EXPECT_EQ(server.Hits("/xinhua.xml"), 2);
  EXPECT_EQ(Ok({"refresh"}), "2 channels ok, 0 failed, 0 new items stored\n");

  const CliResult unknown = Run({"refresh", server.Url("/none.xml")});
  EXPECT_EQ(unknown.exitCode, 1);
  EXPECT_THAT(unknown.err, HasSubstr("quorlane-cli: no channel has the address or name"));

  const auto rows = Rows(Ok({"channels"}));
  ASSERT_EQ(rows.size(), 2u);
  // Counts are those of the list's time window, one day by default.
  EXPECT_EQ(rows[0], (std::vector<std::string>{"0", "新华网", "2", "2", rows[0][4], xinhua}));
  EXPECT_EQ(rows[1], (std::vector<std::string>{"0", "体育", "1", "1", rows[1][4], sports}));
}

TEST_F(CliNewsTest, OnATerminalTheStatusLineIsRedrawnAndTheSummaryStandsOnItsOwnLine) {
  const CliResult result = RunOnTerminal({"refresh", sports});
  EXPECT_EQ(result.exitCode, 0) << result.out;
  // The bar counts channels; the status and connection texts share its line.
  EXPECT_THAT(result.out, HasSubstr("\r\x1b[K[....................] 0/1 状态: "));
  EXPECT_THAT(result.out, HasSubstr(" 连接: 127.0.0.1/sports.xml"));
  // The carriage return and the escape sequence go back to the start of the line and clear it, so
  // the channel's result takes the place of the bar. The terminal turns each newline into "\r\n",
  // which is why the expected text differs from that of a run into files.
  EXPECT_THAT(result.out, HasSubstr("\r\x1b[K体育: 2 new\r\n"));
  EXPECT_THAT(result.out, HasSubstr("[####################] 1/1 "));
  EXPECT_THAT(result.out, HasSubstr("完成\r\n1 channels ok, 0 failed, 2 new items stored\r\n"));
}

TEST_F(CliNewsTest, ARefreshKilledMidwayLeavesAStoreTheNextRefreshCompletes) {
  const std::string errFile = scratch.File("killed");
  const pid_t pid = Start({"refresh", "--verbose"}, true, [&](posix_spawn_file_actions_t& actions) {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  });
  ASSERT_GE(pid, 0);
  // Killed once the second channel's answer has come in (not at all when the refresh ends before).
  const auto answers = [&errFile] {
    const std::string text = ReadFileBytes(errFile), answered = "响应接收完成";
    int count = 0;
    for (size_t at = text.find(answered); at != std::string::npos; at = text.find(answered, at + 1)) ++count;
    return count;
  };
  int status = 0;
  bool ended = false;
  while (!ended && answers() < 2) {
    ended = waitpid(pid, &status, WNOHANG) == pid;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (!ended) {
    kill(pid, SIGKILL);
    Wait(pid);
  }
  EXPECT_LE(Rows(Ok({"list", "--window", "4"})).size(), 5u);
  Ok({"refresh"});
  EXPECT_EQ(Rows(Ok({"list", "--window", "4"})).size(), 5u);
  EXPECT_EQ(ReadFileBytes(std::filesystem::path(dataDir) / "webhtml.ncx").substr(0, 16),
            std::string("Ovalith format1\0", 16));
}

TEST_F(CliNewsTest, ListFollowsTheWindowTheSearchAndTheChannel) {
  Ok({"refresh"});
  const auto rows = Rows(Ok({"list", "--window", "4"}));
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0].size(), 5u);
  EXPECT_EQ(rows[0][0], "N");
  EXPECT_EQ(rows[0][1], "足球联赛开幕");
  EXPECT_EQ(rows[0][2], "体育");
  EXPECT_EQ(rows[0][3].size(), 19u);  // timestamp text
  EXPECT_EQ(rows[0][4], Article("/s/1.htm"));

  using Titles_ = std::vector<std::string>;
  // The windows reach back 1 hour, 6 hours, 1 day, 7 days and a year, and the newest item comes
  // first. Window 0 keeps the items of 10 and 30 minutes, 1 adds the one of 3 hours, 3 the one of
  // 3 days and 4 the one of 30 days. Without a window the day applies, which gives the same three
  // as window 1. A search for % finds all five, as the wildcard of an SQL LIKE does.
  const std::pair<std::vector<std::string>, Titles_> cases[] = {
      {{"--window", "0"}, {"足球联赛开幕", "北京今日晴天"}},
      {{"--window", "1"}, {"足球联赛开幕", "北京今日晴天", "上海股市上涨"}},
      {{}, {"足球联赛开幕", "北京今日晴天", "上海股市上涨"}},
      {{"--window", "3"}, {"足球联赛开幕", "北京今日晴天", "上海股市上涨", "广州举办花展"}},
      {{"--window", "4", "--search", "北京"}, {"北京今日晴天"}},
      {{"--window", "4", "--search", "a"}, {}},
      {{"--window", "4", "--search", "%"},
       {"足球联赛开幕", "北京今日晴天", "上海股市上涨", "广州举办花展", "篮球冠军诞生"}},
      {{"--window", "4", "--search", "火星"}, {}},
      {{"--window", "4", "--channel", xinhua}, {"北京今日晴天", "上海股市上涨", "广州举办花展"}},
      {{"--window", "1", "--channel", sports, "--search", "足球"}, {"足球联赛开幕"}},
  };
  for (const auto& [args, titles] : cases) {
    EXPECT_EQ(Titles(args), titles) << ::testing::PrintToString(args);
  }
}

TEST_F(CliNewsTest, ShowWritesThePageAndMarksTheItemRead) {
  Ok({"refresh"});
  const std::string url = Article("/n/1.htm");
  const std::string page = Ok({"show", url});
  EXPECT_THAT(page, HasSubstr("charset=utf-8"));
  EXPECT_THAT(page, Not(HasSubstr("charset=gb2312")));
  EXPECT_THAT(page, HasSubstr("<h1>北京今日晴天</h1>"));
  EXPECT_THAT(page, HasSubstr("天气很好，适合出游。"));
  EXPECT_THAT(page, HasSubstr("href=\"" + url + "\""));
  // The page stands alone: its style sheet inlined, relative links resolved against the item.
  EXPECT_THAT(page, HasSubstr("res:\"><base href=\"" + url + "\">"));  // after the page's policy
  EXPECT_THAT(page, HasSubstr(".news_header { background: #8492B4;"));
  EXPECT_THAT(page, Not(HasSubstr("res://")));

  for (const auto& row : Rows(Ok({"list"}))) EXPECT_EQ(row[0], row[4] == url ? "Y" : "N") << row[4];
  EXPECT_EQ(Rows(Ok({"channels"})).at(0).at(3), "1");
  Ok({"show", url});  // a read item stays read and counts once
  EXPECT_EQ(Rows(Ok({"channels"})).at(0).at(3), "1");

  const CliResult missing = Run({"show", Article("/n/9.htm")});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(missing.out, "");

  const auto unread = Rows(Ok({"list", "--unread"}));
  EXPECT_EQ(unread.size(), 2u);
  for (const auto& row : unread) EXPECT_EQ(row[0], "N") << row[4];
}

TEST_F(CliTest, ShowWritesAStoredWholeDocumentBehindThePolicyAndDeclaredUtf8) {
  Serve("/whole.xml", RssFeed("整页", {{"整页新闻", Article("/w.htm"), 60,
                                        "&lt;HTML&gt;&lt;head&gt;&lt;meta http-equiv=\"Content-Type\" "
                                        "content=\"text/html; charset=GB2312\"&gt;&lt;/head&gt;"
                                        "&lt;body&gt;正文&lt;/body&gt;&lt;/HTML&gt;"}}));
  server.Start();
  Ok({"subscribe", server.Url("/whole.xml")});
  Ok({"refresh"});
  // Compared as a whole: the policy stands before the document, the declared charset has become
  // utf-8, and the rest, with its upper-case tags, is as the feed gave it. No page heading is put
  // around an item that is a whole document.
  EXPECT_EQ(
      Ok({"show", Article("/w.htm")}),
      "<meta http-equiv=\"Content-Security-Policy\" content=\"" + std::string(kContentSecurityPolicy) +
          "\"><HTML><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"></head>"
          "<body>正文</body></HTML>");
}

TEST_F(CliNewsTest, ClearDeletesTheNewsAndKeepsTheChannels) {
  Ok({"refresh"});
  EXPECT_EQ(Rows(Ok({"list", "--window", "4"})).size(), 5u);
  // Only the stored news goes. The check after the listing makes sure that both subscriptions are
  // still there, and the refresh needs them.
  Ok({"clear"});
  EXPECT_EQ(Ok({"list", "--window", "4"}), "");
  EXPECT_EQ(Rows(Ok({"channels"})).size(), 2u);
  // The same items come back as new ones.
  EXPECT_EQ(Ok({"refresh"}), "2 channels ok, 0 failed, 5 new items stored\n");
}

TEST_F(CliNewsTest, MarksByAddressChannelDirectoryAndAllSayHowManyChanged) {
  std::string directory = Ok({"mkdir", "国际"});
  directory.pop_back();  // the line's end
  Serve("/tennis.xml", RssFeed("网球", {{"网球比赛", Article("/t/1.htm"), 600, "网球"}}));
  Ok({"subscribe", server.Url("/tennis.xml"), "--dir", directory});
  Ok({"refresh"});
  const auto unread = [&] {
    int count = 0;
    for (const auto& row : Rows(Ok({"list", "--window", "4"}))) count += row.at(0) == "N" ? 1 : 0;
    return count;
  };
  const int all = unread();
  ASSERT_GT(all, 3);
  EXPECT_EQ(Ok({"mark-read", Article("/n/1.htm"), Article("/n/2.htm")}), "2 items marked read\n");
  EXPECT_EQ(Ok({"mark-read", Article("/n/1.htm")}), "0 items marked read\n");
  EXPECT_EQ(Ok({"mark-read", "--channel", "体育"}), "2 items marked read\n");
  EXPECT_EQ(unread(), all - 4);
  EXPECT_EQ(Ok({"mark-unread", "--all"}), "4 items marked unread\n");
  const CliResult inDirectory = Run({"mark-read", "--dir", directory});
  EXPECT_EQ(inDirectory.exitCode, 0) << inDirectory.err;
  EXPECT_EQ(unread(), all - std::stoi(inDirectory.out));
  EXPECT_EQ(Ok({"mark-read", "--dir", "0"}),
            std::to_string(all - std::stoi(inDirectory.out)) + " items marked read\n");

  const struct {
    std::vector<std::string> args;
    int exitCode;
    const char* said;
  } refused[] = {
      {{"mark-read"}, 2, "give item addresses, or one of --channel, --dir and --all"},
      {{"mark-read", "--all", "--channel", "体育"}, 2, "one of --channel"},
      {{"mark-read", "--channel", "没有"}, 1, "no channel has the address or name"},
      {{"mark-unread", "--dir", "99"}, 1, "no directory has the id 99"},
      {{"mark-read", Article("/none.htm")}, 1, "no stored item has the address"},
  };
  for (const auto& c : refused) {
    const CliResult result = Run(c.args);
    EXPECT_EQ(result.exitCode, c.exitCode) << c.args.back();
    EXPECT_THAT(result.err, HasSubstr(Gb(c.said))) << c.args.back();
  }
}

TEST_F(CliNewsTest, StarsAreListedWhateverTheirAgeAndKeptByClearAndCleanup) {
  Ok({"refresh"});
  const std::string old = Article("/s/2.htm");  // 30 days old
  Ok({"star", old});
  Ok({"star", old});  // already starred: nothing to do
  EXPECT_EQ(Titles({"--starred", "--window", "0"}), std::vector<std::string>{"篮球冠军诞生"});
  Ok({"mark-read", "--all"});
  EXPECT_EQ(Ok({"cleanup", "--older-than", "2", "--dry-run"}), "1 item would be deleted\n");
  EXPECT_EQ(Ok({"cleanup", "--older-than", "2"}).rfind("1 item deleted", 0), 0u);
  EXPECT_EQ(Ok({"cleanup", "--older-than", "2", "--dry-run"}), "0 items would be deleted\n");
  Ok({"clear"});
  EXPECT_EQ(Titles({"--window", "4"}), std::vector<std::string>{"篮球冠军诞生"});
  Ok({"unstar", old});
  EXPECT_EQ(Titles({"--starred"}), std::vector<std::string>{});
  // The cleared items come back as new ones; the starred one was kept.
  EXPECT_EQ(Ok({"refresh"}), "2 channels ok, 0 failed, 4 new items stored\n");

  const struct {
    std::vector<std::string> args;
    int exitCode;
    const char* said;
  } refused[] = {
      {{"star", Article("/none.htm")}, 1, "no stored item has the address"},
      {{"unstar", old}, 1, "no starred item has the address"},
      {{"cleanup"}, 2, "--older-than takes a whole number of days"},
      {{"cleanup", "--older-than", "0"}, 2, "--older-than takes a whole number of days"},
      {{"star"}, 2, "usage: quorlane-cli star URL"},
  };
  for (const auto& c : refused) {
    const CliResult result = Run(c.args);
    EXPECT_EQ(result.exitCode, c.exitCode) << c.args.front();
    EXPECT_THAT(result.err, HasSubstr(c.said)) << c.args.front();
  }
}

// Holds the write lock of a store file as another program's write transaction does: the
// engine's reserved byte, locked by this process. Readers pass, writers wait.
class WriteLockOf {
 public:
  // Opened for reading and writing, since a write lock needs a descriptor open for writing. Such a
  // lock belongs to the process: it holds off the spawned program, but closing any other
  // descriptor of the same file in this process would drop it. The test must therefore not read
  // the store file while the lock is held.
  explicit WriteLockOf(const std::string& file) : fd_(::open(file.c_str(), O_RDWR)) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0x40000001;  // the engine's reserved byte, past the pending byte
    lock.l_len = 1;
    // F_SETLK does not wait, so a lock held by someone else makes the expectation fail at once and
    // does not hang the test.
    EXPECT_EQ(fcntl(fd_, F_SETLK, &lock), 0);
  }
  ~WriteLockOf() { Release(); }
  WriteLockOf(const WriteLockOf&) = delete;
  WriteLockOf& operator=(const WriteLockOf&) = delete;
  // Closing the descriptor drops the lock. Setting it to -1 makes a second call do nothing, which
  // the destructor relies on after an early release.
  void Release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

TEST_F(CliNewsTest, ACommandMeetingAnotherProgramsShortWriteWaitsAndDoesItsWork) {
  Ok({"refresh"});
  {
    WriteLockOf other(dataDir + "/webhtml.ncx");
    // Run blocks this thread until the command has ended, so another one has to let the lock go.
    // The command starts while the lock is held and succeeds only by trying for longer than the
    // half second.
    std::thread release([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      other.Release();
    });
    const CliResult clear = Run({"clear"});
    // The thread refers to the lock object, so it has to end before the block does.
    release.join();
    EXPECT_EQ(clear.exitCode, 0) << clear.err;
  }
  EXPECT_EQ(Ok({"list", "--window", "4"}), "");
}

TEST_F(CliNewsTest, ACommandWhoseWriteCannotBeDoneSaysSoAndFails) {
  Ok({"refresh"});
  const std::string url = Article("/n/1.htm");
  {
    // Held for longer than any program waits.
    WriteLockOf other(dataDir + "/webhtml.ncx");
    // Both commands write: show has to mark the item as read. When that cannot be stored it fails
    // and prints no page at all, hence the empty output.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"clear"}, {"show", url}}) {
      const CliResult result = Run(args);
      EXPECT_EQ(result.exitCode, 1) << args[0];
      EXPECT_THAT(result.err, HasSubstr("the store is locked by another program")) << args[0];
      EXPECT_EQ(result.out, "") << args[0];
    }
  }
  const auto rows = Rows(Ok({"list", "--window", "4"}));
  EXPECT_EQ(rows.size(), 5u);
  // Neither command left half of its work behind: five items are still there and none is marked as
  // read.
  for (const auto& row : rows) EXPECT_EQ(row[0], "N");

  // A folder with the name of the file blocks the write for every user, whereas permission bits
  // would not stop root.
  std::filesystem::create_directory(dataDir + "/Quorlane.ini");  // the settings cannot be saved
  const CliResult settings = Run({"settings", "ThreadNumber", "4"});
  EXPECT_EQ(settings.exitCode, 1);
  EXPECT_THAT(settings.err, HasSubstr("cannot be written"));
}

TEST_F(CliNewsTest, TwoRefreshesOfOneFolderBothFinishAndStoreEachItemOnce) {
  const std::string outA = scratch.File("a.out"), outB = scratch.File("b.out");
  std::vector<pid_t> pids;
  for (const std::string& out : {outA, outB}) {
    // Both processes are started before either is waited for, so that they can run at the same
    // time. Each writes its summary to a file of its own.
    pids.push_back(Start({"refresh"}, true, [&](posix_spawn_file_actions_t& actions) {
      posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }));
  }
  for (const pid_t pid : pids) EXPECT_EQ(Wait(pid), 0);
  // "... N new items stored": the last number of each summary.
  const auto storedBy = [](const std::string& summary) {
    // In "2 channels ok, 0 failed, 3 new items stored" the space before the 3 is found by
    // searching backwards from just before end, and the number read is 3. A run without a summary
    // gives -1, which spoils the sum below.
    const size_t end = summary.find(" new items stored");
    return end == std::string::npos ? -1 : std::stoi(summary.substr(summary.rfind(' ', end - 1) + 1));
  };
  const int stored = storedBy(ReadFileBytes(outA)) + storedBy(ReadFileBytes(outB));
  // How the items divide between the two runs is open, 5 and 0 or 3 and 2 for example. An item
  // counted by both would make the sum larger than 5.
  EXPECT_EQ(stored, 5);
  EXPECT_EQ(Rows(Ok({"list", "--window", "4"})).size(), 5u);
}

TEST_F(CliTest, ImportOpmlReportsTheRefusedNamesTogether) {
  const std::string opml =
      Gb("<?xml version=\"1.0\" encoding=\"gb2312\"?><opml><head><title>频道组</title></head><body>"
         "<outline text=\"新闻\">"
         "<outline type=\"rss\" description=\"新华网\" xmlUrl=\"http://127.0.0.1:1/a.xml\"/>"
         "<outline type=\"rss\" text=\"人民网\" xmlUrl=\"http://127.0.0.1:1/b.xml\"/>"
         "<outline type=\"rss\" title=\"旧名\" xmlUrl=\"http://127.0.0.1:1/old.xml\"/>"
         "<outline type=\"rss\" description=\"体育\" xmlUrl=\"http://127.0.0.1:1/c.xml\"/>"
         "<outline type=\"rss\" xmlUrl=\"http://127.0.0.1:1/nameless.xml\"/>"
         "</outline></body></opml>");
  WriteFileBytes(scratch.path() / "group.opml", opml);
  Serve("/group.opml", opml);
  server.Start();
  Ok({"subscribe", "http://127.0.0.1:1/old.xml", "--name", "旧频道"});
  Ok({"mkdir", "目录"});
  Ok({"subscribe", "http://127.0.0.1:1/d.xml", "--name", "体育", "--dir", "00000001"});

  const CliResult first = Run({"import-opml", scratch.File("group.opml")});
  EXPECT_EQ(first.exitCode, 0) << first.err;
  EXPECT_EQ(first.out, "2 channels subscribed, 1 directory made, 2 refused\n");
  EXPECT_THAT(first.err, HasSubstr("与「旧名、体育」相同名称或描述的频道已存在，这些频道没有被再次订阅。"));

  const CliResult again = Run({"import-opml", server.Url("/group.opml")});
  EXPECT_EQ(again.out, "0 channels subscribed, 4 refused\n");
  EXPECT_THAT(again.err, HasSubstr("与「新华网、人民网、旧名、体育」相同名称"));

  for (const std::string& bad : {scratch.File("missing.opml"), server.Url("/missing.opml")}) {
    const CliResult result = Run({"import-opml", bad});
    EXPECT_EQ(result.exitCode, 1) << bad;
    EXPECT_THAT(result.err, HasSubstr("输入的 OPML 文件名或 Internet 地址不正确。")) << bad;
  }
  EXPECT_EQ(Rows(Ok({"channels"})).size(), 6u);  // four channels and two directories, one the group's folder
}

TEST_F(CliTest, ExportOpmlWritesTheGroupFileByteForByte) {
  const std::string file = scratch.File("out.opml");
  Ok({"export-opml", file});
  const std::string head =
      Gb("<?xml version=\"1.0\" encoding=\"gb2312\" ?>\r\n<opml>\r\n    <head>\r\n"
         "        <title>Quorlane 频道组</title>\r\n    </head>\r\n    <body>\r\n");
  const std::string tail = "    </body>\r\n</opml>";
  EXPECT_EQ(ReadFileBytes(file), head + tail);

  Ok({"subscribe", "http://127.0.0.1:1/a.xml", "--name", "新华网"});
  Ok({"mkdir", "目录"});
  Ok({"subscribe", "http://127.0.0.1:1/b.xml?x=1&y=2", "--name", "A & B \"C\" <D>", "--dir", "00000001"});
  EXPECT_EQ(Ok({"export-opml", file}), "2 channels exported\n");
  EXPECT_EQ(
      ReadFileBytes(file),
      head +
          Gb("        <outline type=\"rss\" text=\"新华网\" title=\"新华网\" description=\"新华网\" "
             "xmlUrl=\"http://127.0.0.1:1/a.xml\"/>\r\n") +
          "        <outline type=\"rss\" text=\"A &amp; B &quot;C&quot; &lt;D&gt;\" "
          "title=\"A &amp; B &quot;C&quot; &lt;D&gt;\" description=\"A &amp; B &quot;C&quot; &lt;D&gt;\" "
          "xmlUrl=\"http://127.0.0.1:1/b.xml?x=1&amp;y=2\"/>\r\n" +
          tail);

  // Read back into a fresh folder, the names come back unchanged.
  dataDir = scratch.File("other");
  EXPECT_EQ(Ok({"import-opml", file}), "2 channels subscribed\n");
  EXPECT_EQ(Rows(Ok({"channels"})).at(1).at(1), "A & B \"C\" <D>");

  // A full disk refuses the bytes only when the file is closed.
  for (const std::string& path :
       {scratch.File("no/such/folder.opml"), file + "/under-a-file.opml", std::string("/dev/full")}) {
    const CliResult unwritable = Run({"export-opml", path});
    EXPECT_EQ(unwritable.exitCode, 1) << path;
    EXPECT_THAT(unwritable.err, HasSubstr("cannot write " + path)) << path;
    EXPECT_THAT(unwritable.out, Not(HasSubstr("exported"))) << path;
  }
}

// Another reader's search folders and programs are skipped and counted; the names it shows are
// taken. A name outside GB2312 leaves as character references and comes back whole.
TEST_F(CliTest, ImportOpmlCountsWhatItSkipsAndExportedNamesComeBackWhole) {
  const std::string peers = scratch.File("peers.opml");
  WriteFileBytes(
      peers,
      "<?xml version=\"1.0\"?><opml version=\"1.0\"><body><outline text=\"News\">"
      "<outline text=\"Ars Technica\" htmlUrl=\"https://arstechnica.com\" "
      "xmlUrl=\"http://127.0.0.1:1/ars.xml\"/>"
      "<outline type=\"rss\" title=\"WIRED\" text=\"WIRED\" description=\"The latest from www.wired.com\" "
      "xmlUrl=\"http://127.0.0.1:1/wired.xml\"/></outline>"
      "<outline text=\"Unread\" type=\"vfolder\" xmlUrl=\"vfolder\">"
      "<outline type=\"rule\" text=\"Read status\"/></outline>"
      "<outline type=\"rss\" title=\"Birdsite\" xmlUrl=\"|~/fetch_tweets.py\"/></body></opml>");
  EXPECT_EQ(Ok({"import-opml", peers}), "2 channels subscribed, 1 directory made, 2 skipped\n");

  Ok({"subscribe", "http://127.0.0.1:1/zhu.xml", "--name", "朱镕基 € 說"});
  const std::string file = scratch.File("out.opml");
  EXPECT_EQ(Ok({"export-opml", file}), "3 channels exported\n");
  EXPECT_THAT(ReadFileBytes(file), HasSubstr(Gb("text=\"朱&#38229;基 &#8364; &#35498;\"")));
  dataDir = scratch.File("other");
  EXPECT_EQ(Ok({"import-opml", file}), "3 channels subscribed\n");
  std::vector<std::string> names;
  for (const auto& row : Rows(Ok({"channels"}))) names.push_back(row.at(1));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Ars Technica", "WIRED", "朱镕基 € 說"}));
}

// RSS 0.91 and 0.92 channels give their items. A relative link is resolved against the feed's
// address, so one relative link in two channels names two pages and both are stored.
TEST_F(CliTest, Rss09xFeedsGiveTheirItemsAndRelativeLinksAreStoredAbsolute) {
  const auto feed = [](const std::string& version, const std::string& items) {
    return Gb("<?xml version=\"1.0\" encoding=\"gb2312\"?>\n<rss version=\"" + version +
              "\"><channel><title>旧格式</title>" + items + "</channel></rss>");
  };
  const std::string item =
      "<item><title>北京今日晴天</title><link>news/1.htm</link><description>天气很好</description></item>";
  Serve("/a/rss.xml", feed("0.91", item));
  Serve("/b/rss.xml",
        feed("0.92",
             item +
                 "<item><title>上海股市上涨</title><link xml:base=\"http://127.0.0.1:1/x/\">2.htm</link>"
                 "<pubDate>" +
                 RfcDateBefore(600) + "</pubDate><description>股市</description></item>"));
  server.Start();
  Ok({"subscribe", server.Url("/a/rss.xml"), "--name", "零点九一"});
  Ok({"subscribe", server.Url("/b/rss.xml"), "--name", "零点九二"});
  const CliResult refresh = Run({"refresh"});
  EXPECT_EQ(refresh.exitCode, 0) << refresh.err;
  EXPECT_EQ(refresh.out, "2 channels ok, 0 failed, 3 new items stored\n");
  std::vector<std::string> links;
  for (const auto& row : Rows(Ok({"list"}))) links.push_back(row.at(4));
  std::vector<std::string> expected = {server.Url("/a/news/1.htm"), server.Url("/b/news/1.htm"),
                                       "http://127.0.0.1:1/x/2.htm"};
  std::sort(links.begin(), links.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(links, expected);
}

TEST_F(CliTest, ADamagedSettingsFileIsSaidOnceAndKeptAsideWhileTheNewValueIsWritten) {
  std::mt19937 random(1);
  std::string garbage(4096, '\0');
  for (char& byte : garbage) byte = static_cast<char>(random());
  const std::filesystem::path file = std::filesystem::path(dataDir) / "Quorlane.ini";
  std::filesystem::create_directories(dataDir);
  WriteFileBytes(file, garbage);
  const CliResult written = Run({"settings", "ThreadNumber", "5"});
  EXPECT_EQ(written.exitCode, 0) << written.err;
  EXPECT_THAT(written.err, HasSubstr("was damaged"));
  EXPECT_THAT(written.err, Not(HasSubstr("cannot be written")));
  EXPECT_TRUE(ReadFileBytes(file.string() + ".damaged") == garbage);
  const CliResult read = Run({"settings", "ThreadNumber"});
  EXPECT_EQ(read.out, "5\n");
  EXPECT_EQ(read.err, "");
}

TEST_F(CliTest, SettingsAreCheckedAsTheDialogChecksThem) {
  struct Case {
    std::string name, value;
    int exitCode;
    std::string message;
  };
  // The number limits are tried at their edges: 10 threads are accepted and 11 refused, 65536 is
  // accepted and 65537 refused. "12abc" shows that the whole text must be a number, not just its
  // beginning. All cases work on one settings file, so the accepted values are those read back
  // below.
  const Case cases[] = {
      {"ThreadNumber", "11", 2, "线程允许的最大数目为 10。"},
      {"ThreadNumber", "0", 2, "至少需要 1 个线程。"},
      {"ThreadNumber", "abc", 2, "abc is not a whole number"},
      {"ThreadNumber", "12abc", 2, "12abc is not a whole number"},
      {"RssMinLenEnable", "yes", 2, "yes is not a whole number"},
      {"ThreadNumber", "", 2, "is not a whole number"},
      {"ThreadNumber", "10", 0, ""},
      {"DownPeriod", "9", 2, "下载周期至少为 10 分钟。"},
      {"DownPeriod", "10", 0, ""},
      {"RssMinLenValue", "65537", 2, "聚合文章长度限制必须在 0 和 65536 之间。"},
      {"RssMinLenValue", "-1", 2, "聚合文章长度限制必须在 0 和 65536 之间。"},
      {"RssMinLenValue", "65536", 0, ""},
      {"Automatic", "1", 0, ""},
      {"ChannelsAtOnce", "17", 2, "ChannelsAtOnce must be between 1 and 16."},
      {"ChannelsAtOnce", "0", 2, "ChannelsAtOnce must be between 1 and 16."},
      {"ChannelsAtOnce", "8", 0, ""},
      {"Colour", "1", 2, "unknown setting 'Colour'"},
  };
  for (const Case& c : cases) {
    const CliResult result = Run({"settings", c.name, c.value});
    EXPECT_EQ(result.exitCode, c.exitCode) << c.name << "=" << c.value << ": " << result.err;
    EXPECT_THAT(result.err, HasSubstr(c.message)) << c.name << "=" << c.value;
  }
  EXPECT_EQ(Ok({"settings", "ThreadNumber"}), "10\n");
  EXPECT_EQ(Ok({"settings", "RssMinLenValue"}), "65536\n");
  const std::string all = Ok({"settings"});
  // Each setting is a line of name, value and explanation, separated by tabs.
  EXPECT_THAT(all, HasSubstr("DownPeriod\t10\tminutes between automatic refreshes (10 or more)\n"));
  EXPECT_THAT(all, HasSubstr("Automatic\t1\t"));
  EXPECT_THAT(all, HasSubstr("RssMinLenEnable\t0\t"));  // "yes" was refused, not stored as 0
  // The window's geometry stands apart, after the values the user sets.
  EXPECT_LT(all.find("FontSize\t"), all.find("\nWindow of the desktop program"));
  // If the heading were missing, find would return the largest possible position. The check before
  // this one would then pass, but this one would fail.
  EXPECT_GT(all.find("Height\t480\t"), all.find("\nWindow of the desktop program"));
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(dataDir) / "Quorlane.ini"));
}

TEST_F(CliTest, InspectShowsWhatTheReadersHandOnWithoutStoring) {
  WriteFileBytes(scratch.path() / "feed.xml",
                 RssFeed("新华网", {{"北京今日晴天", "http://127.0.0.1:1/n/1.htm", 60, "天气很好"},
                                    {"上海股市上涨", "http://127.0.0.1:1/n/2.htm", 120, ""}}));
  WriteFileBytes(scratch.path() / "feed.rdf",
                 Gb("<?xml version=\"1.0\" encoding=\"gb2312\"?>"
                    "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
                    "xmlns=\"http://purl.org/rss/1.0/\"><channel rdf:about=\"http://127.0.0.1:1/\">"
                    "<title>人民网</title></channel>"
                    "<item rdf:about=\"http://127.0.0.1:1/r/1.htm\"><title>广州举办花展</title>"
                    "<link>http://127.0.0.1:1/r/1.htm</link><description>花展</description></item>"
                    "</rdf:RDF>"));
  WriteFileBytes(
      scratch.path() / "feed.atom",
      "<feed xmlns=\"http://www.w3.org/2005/Atom\"><title>T</title><entry><title>北京今日晴天</title>"
      "<link href=\"http://127.0.0.1:1/a/1.htm\"/><summary>晴</summary></entry></feed>");
  Serve("/portal/index.htm",
        Gb("<html><body><a href=\"2026/12/a1.htm\">北京今日晴天，适合出游</a>"
           "<a href=\"/portal/2026/12/a2.htm\">短</a>"
           "<a href=\"/portal/index.htm\">首页首页首页首页</a></body></html>"),
        "text/html");
  server.Start();

  // The first row names the format that was recognised; the items follow, each with title,
  // address, time and length of the description.
  const auto rss = Rows(Ok({"inspect", scratch.File("feed.xml")}));
  ASSERT_EQ(rss.size(), 3u);
  EXPECT_EQ(rss[0], std::vector<std::string>{"RSS 2.0"});
  EXPECT_EQ(rss[1][0], "北京今日晴天");
  EXPECT_EQ(rss[1][1], "http://127.0.0.1:1/n/1.htm");
  EXPECT_EQ(rss[1][2].size(), 19u);
  EXPECT_EQ(rss[1][3], "8");  // four GB2312 characters
  EXPECT_EQ(rss[2][3], "0");

  const auto rdf = Rows(Ok({"inspect", scratch.File("feed.rdf")}));
  ASSERT_EQ(rdf.size(), 2u);
  EXPECT_EQ(rdf[0], std::vector<std::string>{"RDF"});
  EXPECT_EQ(rdf[1][0], "广州举办花展");
  EXPECT_EQ(rdf[1][1], "http://127.0.0.1:1/r/1.htm");
  // The description has two characters of two bytes each: the length counts GB bytes, not
  // characters.
  EXPECT_EQ(rdf[1][3], "4");

  const auto atom = Rows(Ok({"inspect", scratch.File("feed.atom")}));
  ASSERT_EQ(atom.size(), 2u);
  EXPECT_EQ(atom[0], std::vector<std::string>{"Atom"});
  EXPECT_EQ(atom[1][0], "北京今日晴天");
  EXPECT_EQ(atom[1][1], "http://127.0.0.1:1/a/1.htm");

  const auto portal = Rows(Ok({"inspect", server.Url("/portal/index.htm")}));
  // Only the first of the three links is handed on, with its relative address resolved against
  // /portal/. The link with a text of one character and the one that leads back to the page itself
  // are left out.
  EXPECT_EQ(portal, (std::vector<std::vector<std::string>>{
                        {"other"}, {"北京今日晴天，适合出游", server.Url("/portal/2026/12/a1.htm")}}));

  const CliResult missing = Run({"inspect", scratch.File("新闻.xml")});
  EXPECT_EQ(missing.exitCode, 1);
  // The error text is compared whole, so the Chinese file name has to come through unchanged.
  EXPECT_EQ(missing.err, "quorlane-cli: cannot read " + scratch.File("新闻.xml") + "\n");
  EXPECT_EQ(Ok({"list", "--window", "4"}), "");
}

// Many times the output that inspect holds in one piece: every line whole and in order.
TEST_F(CliTest, InspectPrintsEveryItemOfALongFeed) {
  constexpr int kItems = 3000;
  std::vector<FeedItem> items;
  items.reserve(kItems);
  for (int i = 0; i < kItems; ++i) {
    // Titles of differing lengths put the piece ends at differing places in a line.
    items.push_back({"新闻" + std::string(static_cast<size_t>(i % 7), '-') + "标题" + std::to_string(i),
                     "http://127.0.0.1:1/n/" + std::to_string(i) + ".htm", 60, "正文"});
  }
  WriteFileBytes(scratch.path() / "long.xml", RssFeed("新华网", items));
  const auto rows = Rows(Ok({"inspect", scratch.File("long.xml")}));
  ASSERT_EQ(rows.size(), items.size() + 1);
  for (size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(rows[i + 1], (std::vector<std::string>{items[i].title, items[i].link, rows[i + 1][2], "4"}));
  }
}

// Serves a feed to the direct fetch of a subscription at once, and keeps a refresh waiting.
void ServeSlowToRefresh(testing::LocalHttpServer& server, const std::string& path, std::string body) {
  server.Get(path, [body = std::move(body)](const httplib::Request& request, httplib::Response& response) {
    // The requests of a refresh are recognised by this exact User-Agent. The delay of 2.5 seconds
    // is longer than the timeout of 1 second that the test sets, while other requests are answered
    // without delay.
    if (request.get_header_value("User-Agent") == "Quorlane") {
      std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    }
    response.set_content(body, "text/xml");
  });
}

TEST_F(CliTest, RefreshTellsEachChannelsOutcomeAndFailsWhenOneFailed) {
  Serve("/good.xml", RssFeed("新闻", {{"北京今日晴天", Article("/n/1.htm"), 600, "天气很好"}}));
  Serve("/page.htm", "<html><body>no feed here</body></html>", "text/html");
  ServeSlowToRefresh(server, "/slow.xml", RssFeed("慢", {}));
  server.Start();
  // No route exists for this path, so the server answers 404. A name is given for this channel,
  // the closed port and the page, since none of them can supply a title.
  Ok({"subscribe", server.Url("/gone.xml"), "--name", "失效"});
  Ok({"subscribe", "http://127.0.0.1:1/closed.xml", "--name", "断开"});
  Ok({"subscribe", server.Url("/slow.xml")});
  Ok({"subscribe", server.Url("/page.htm"), "--name", "网页"});
  Ok({"subscribe", server.Url("/good.xml")});

  // The timeout of one second makes the slow channel fail, while the local answers have ample
  // time. One channel succeeds, and still the exit code is 1.
  const CliResult result = Run({"refresh", "--timeout", "1"});
  EXPECT_EQ(result.exitCode, 1) << result.err;
  EXPECT_EQ(result.out, "1 channels ok, 4 failed, 1 new items stored\n");
  // One line for each channel, in the order of subscription. The text for the slow one breaks off
  // before the measured time, which differs from run to run.
  const std::string lines[] = {
      "失效: HTTP 404 Not Found\n",
      "断开: cannot connect to 127.0.0.1:1\n",
      "慢: timed out after ",
      "网页: not a feed: 0 links harvested, 0 articles stored\n",
      "新闻: 1 new\n",
  };
  size_t previous = 0;
  for (const std::string& line : lines) {
    const size_t at = result.err.find(line);
    EXPECT_NE(at, std::string::npos) << line << " in " << result.err;
    EXPECT_GE(at, previous) << line;  // in the order of the channels
    // A missing line leaves previous as it was, so it is reported once and does not upset the
    // order checks of the lines after it.
    previous = at == std::string::npos ? previous : at;
  }

  // The plain listing keeps its six columns; --results adds the last result and its time.
  EXPECT_EQ(Rows(Ok({"channels"})).at(0).size(), 6u);
  const auto rows = Rows(Ok({"channels", "--results"}));
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0][1], "失效");
  EXPECT_EQ(rows[0][6], "HTTP 404 Not Found");
  EXPECT_EQ(rows[0][7].size(), 19u);  // timestamp text
  EXPECT_EQ(rows[4][6], "1 new");
  // A refresh of one working channel succeeds although the others failed before. Its single item
  // is stored already, so it is not counted as new.
  EXPECT_EQ(Run({"refresh", "新闻"}).out, "1 channels ok, 0 failed, 0 new items stored\n");
}

TEST_F(CliTest, SubscribeSaysWhyItRefused) {
  Serve("/page.htm", "<html><body>no feed</body></html>", "text/html");
  // A title of 600 bytes, over the limit of 511.
  Serve("/long.xml", RssFeed(std::string(600, 'x'), {}));
  server.Start();
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string message;
  };
  // The exit code tells the two kinds of refusal apart: 1 when the address does not answer with a
  // usable feed, 2 when an argument itself is not acceptable. A name of 512 bytes is just one too
  // long. A name makes a title unnecessary, so the last case is accepted although the address
  // answers 404.
  const Case cases[] = {
      {{"subscribe", server.Url("/gone.xml")}, 1, ": HTTP 404 Not Found\n"},
      {{"subscribe", "http://127.0.0.1:1/a.xml"}, 1, ": cannot connect to 127.0.0.1:1\n"},
      {{"subscribe", "ftp://127.0.0.1/a.xml"}, 2, "not an http or https address"},
      {{"subscribe", "ftp://127.0.0.1/a.xml", "--name", "文件"}, 2, "not an http or https address"},
      {{"subscribe", server.Url("/page.htm")},
       1,
       "the document is not a feed (no channel title); give a name with --name"},
      {{"subscribe", server.Url("/long.xml")}, 1, "the channel title is longer than 511 bytes"},
      {{"subscribe", server.Url("/a.xml"), "--name", std::string(512, 'n')}, 2, "longer than 511 bytes"},
      {{"subscribe", server.Url("/a.xml"), "--name", "新\t闻"}, 2, "holds a control character"},
      {{"subscribe", "http://127.0.0.1:1/\xff.xml", "--name", "坏"}, 2, "not valid UTF-8"},
      // With a name the channel is subscribed, with a warning.
      {{"subscribe", server.Url("/gone.xml"), "--name", "失效"},
       0,
       "cannot be fetched now: HTTP 404 Not Found"},
  };
  for (const Case& c : cases) {
    const CliResult result = Run(c.args);
    EXPECT_EQ(result.exitCode, c.exitCode) << c.args[1] << ": " << result.err;
    EXPECT_THAT(result.err, HasSubstr(c.message)) << c.args[1];
    EXPECT_THAT(result.err, ::testing::StartsWith("quorlane-cli: ")) << c.args[1];
  }
  const auto rows = Rows(Ok({"channels"}));
  // Only the accepted case has left a channel; no refusal stored anything.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][1], "失效");
}

TEST_F(CliTest, ANewDirectoryNeverTakesTheIdOfARemovedOne) {
  EXPECT_EQ(Ok({"mkdir", "旧目录"}), "00000001\n");
  Ok({"subscribe", "http://127.0.0.1:1/a.xml", "--name", "旧频道", "--dir", "00000001"});
  Ok({"rmdir", "00000001"});
  // The channel above still carries the id 00000001 after its directory is gone. If the new
  // directory were given that id, the old channel would turn up inside it instead of at the top
  // level.
  EXPECT_EQ(Ok({"mkdir", "新目录"}), "00000002\n");
  EXPECT_EQ(Ok({"dirs"}), "00000002\t00000000\t新目录\n");
  EXPECT_EQ(Rows(Ok({"channels"})), (std::vector<std::vector<std::string>>{
                                        {"0", "新目录", "", "", "", ""},
                                        {"0", "旧频道", "", "", "", "http://127.0.0.1:1/a.xml"},
                                    }));
  EXPECT_THAT(Ok({"rmdir", "--help"}), HasSubstr("keep its id and\nshow at the top level"));
}

TEST_F(CliNewsTest, ChannelsAreNamedByAddressOrNameAndAnAmbiguousNameIsRefused) {
  Ok({"mkdir", "目录"});
  // The name is free inside the directory although a channel at the top level has it. From here on
  // the name alone stands for two channels.
  Ok({"subscribe", "http://127.0.0.1:1/other.xml", "--name", "体育", "--dir", "00000001"});
  Ok({"refresh", "新华网"});
  EXPECT_EQ(Titles({"--window", "4", "--channel", "新华网"}),
            (std::vector<std::string>{"北京今日晴天", "上海股市上涨", "广州举办花展"}));
  // Each of these commands would have to guess which channel is meant. They fail instead and list
  // both addresses, so that the user can repeat the command with one of them.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"refresh", "体育"},
                                               {"unsubscribe", "体育"},
                                               {"list", "--channel", "体育"}}) {
    const CliResult result = Run(args);
    EXPECT_EQ(result.exitCode, 1) << args[0];
    EXPECT_THAT(result.err,
                HasSubstr("quorlane-cli: the name 体育 names 2 channels; give the address of one:\n"
                          "quorlane-cli:   " +
                          sports + "\nquorlane-cli:   http://127.0.0.1:1/other.xml\n"))
        << args[0];
  }
  // An unknown name is an error, and not a list that happens to be empty.
  const CliResult unknown = Run({"list", "--channel", "火星"});
  EXPECT_EQ(unknown.exitCode, 1);
  EXPECT_EQ(unknown.out, "");
  Ok({"unsubscribe", "新华网"});
  // The address settles which of the two channels is meant, so the removal goes through.
  Ok({"unsubscribe", sports});
  EXPECT_EQ(Rows(Ok({"channels"})).size(), 2u);  // the directory and the other 体育
}

TEST_F(CliTest, InspectTellsTheAnswerAndJudgesAPageAsAnArticle) {
  char today[32];
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(today, sizeof today, "%Y-%m-%d %H:%M", &local);
  std::string text;
  for (int i = 0; i < 40; ++i) text += "今天北京天气晴朗，气温适宜，市民纷纷外出游玩。";
  Serve("/article.htm",
        Gb("<html><body><h1>北京今日晴天</h1><p>" + std::string(today) + "</p><p>" + text +
           "</p></body></html>"),
        "text/html");
  // The same page in UTF-8, its charset given only by the answer's Content-Type.
  Serve("/utf8.htm",
        "<html><body><h1>北京今日晴天</h1><p>" + std::string(today) + "</p><p>" + text + "</p></body></html>",
        "text/html; charset=utf-8");
  server.Start();

  const CliResult gone = Run({"inspect", server.Url("/gone.htm")});
  EXPECT_EQ(gone.exitCode, 1);
  EXPECT_THAT(gone.err, ::testing::StartsWith("quorlane-cli: HTTP 404 Not Found\n"));
  EXPECT_EQ(gone.out, "");

  for (const char* path : {"/article.htm", "/utf8.htm"}) {
    const CliResult page = Run({"inspect", server.Url(path), "--title", "北京今日晴天"});
    EXPECT_EQ(page.exitCode, 0) << path << ": " << page.err;
    EXPECT_EQ(page.out, "other\n") << path;
    EXPECT_THAT(page.err, ::testing::StartsWith("quorlane-cli: HTTP 200 OK\n")) << path;
    EXPECT_THAT(page.err, HasSubstr("as an article: date " + std::string(today) + ":00 (recent)\n")) << path;
    EXPECT_THAT(page.err, HasSubstr(", threshold 256\n")) << path;
    EXPECT_THAT(page.err, Not(HasSubstr("main text 0 bytes"))) << path;
    EXPECT_THAT(page.err, HasSubstr("as an article: headline 北京今日晴天 found\n")) << path;
    EXPECT_THAT(page.err, HasSubstr("as an article: not in the page register\n")) << path;
  }

  // A folder is refused, not crashed on.
  for (const char* command : {"inspect", "import-opml"}) {
    const CliResult folder = Run({command, scratch.path().string()});
    EXPECT_EQ(folder.exitCode, 1) << command;
    EXPECT_THAT(folder.err, HasSubstr(scratch.path().string() + " is a folder")) << command;
  }
}

TEST_F(CliTest, VersionAndTheHelpOfOneCommand) {
  // Run without a data folder, since neither the version nor the help of a command needs one.
  const CliResult version = Run({"--version"}, false);
  EXPECT_EQ(version.exitCode, 0);
  // The literals are joined by the compiler, so the version macro has to be a string literal.
  EXPECT_EQ(version.out, "quorlane-cli " QUORLANE_VERSION "\n");
  const CliResult list = Run({"list", "--help"}, false);
  EXPECT_EQ(list.exitCode, 0);
  EXPECT_THAT(list.out, ::testing::StartsWith("Usage: quorlane-cli list [--window 0-4]"));
  EXPECT_THAT(
      list.out,
      HasSubstr("0 the last hour, 1 the last 6 hours, 2 the last day, 3 the last 7 days,\n4 the last year"));
  EXPECT_THAT(Run({"--data-dir", "", "channels"}, false).err, HasSubstr("--data-dir needs a folder"));
}

TEST_F(CliTest, BadArgumentsExitWithTwo) {
  // Windows 5 and -1 lie just outside the range 0 to 4. The byte \xc3 opens a UTF-8 sequence of
  // two bytes whose second one does not follow, and the last name holds a newline.
  const std::vector<std::string> cases[] = {
      {},
      {"fetch"},
      {"subscribe"},
      {"channels", "extra"},
      {"list", "--colour", "red"},
      {"list", "--window"},
      {"list", "--window", "5"},
      {"list", "--window", "-1"},
      {"list", "--window", "x"},
      {"rmdir", "00000000"},
      {"rmdir", "abc"},
      {"mkdir", "  "},
      {"subscribe", " ", "--name", "无址"},
      {"settings", "a", "b", "c"},
      {"--data-dir", "", "channels"},
      {"refresh", "--timeout", "0"},
      {"channels", "\xc3"},
      {"mkdir", "a\nb"},
  };
  for (const auto& args : cases) {
    const CliResult result = Run(args);
    EXPECT_EQ(result.exitCode, 2) << ::testing::PrintToString(args) << ": " << result.err;
    // Without this check a run that printed nothing would pass, because the loop below would then
    // have no lines to look at.
    EXPECT_NE(result.err, "") << ::testing::PrintToString(args);
    // Messages of several lines must carry the program name on every one of them. Rows splits at
    // tabs as well, so the first cell is the start of the line.
    for (const auto& line : Rows(result.err)) {
      EXPECT_THAT(line[0], ::testing::StartsWith("quorlane-cli: ")) << ::testing::PrintToString(args);
    }
  }
  const CliResult help = Run({"--help"}, false);
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_THAT(help.out, HasSubstr("export-opml FILE"));
}

// A script's redirected standard error holds the channels' results and nothing of the status,
// which a refresh of ten channels once buried under a hundred lines; --verbose asks for it.
TEST_F(CliNewsTest, ARedirectedRefreshWritesNoStatusLineUnlessVerbose) {
  const CliResult quiet = Run({"refresh"});
  EXPECT_EQ(quiet.exitCode, 0) << quiet.err;
  EXPECT_EQ(quiet.err, "新华网: 3 new\n体育: 2 new\n");
  EXPECT_EQ(quiet.out, "2 channels ok, 0 failed, 5 new items stored\n");

  const CliResult verbose = Run({"refresh", "--verbose"});
  EXPECT_EQ(verbose.exitCode, 0) << verbose.err;
  EXPECT_THAT(verbose.err, HasSubstr("[0/2] 状态: "));
  EXPECT_THAT(verbose.err, HasSubstr("新华网: 0 new\n"));
  EXPECT_THAT(verbose.err, HasSubstr("[1/2] "));  // the count follows the channels that ended
  EXPECT_THAT(verbose.err, HasSubstr("[2/2] 完成\n"));
}

// The same records as tab-separated lines and as JSON, with a name and a title that JSON must
// escape.
TEST_F(CliTest, ListingsAndRefreshResultsAsJson) {
  Serve("/q.xml", RssFeed("引号\"频道\"", {{"他说\"好\" C:\\路", Article("/q/1.htm"), 600, "引"}}));
  server.Start();
  const std::string feed = server.Url("/q.xml");
  Ok({"mkdir", "国际"});
  Ok({"subscribe", feed, "--dir", "00000001"});

  const CliResult refreshed = Run({"refresh", "--format", "json"});
  EXPECT_EQ(refreshed.exitCode, 0) << refreshed.err;
  EXPECT_EQ(refreshed.err, "");  // the records say it all, without a summary
  const std::string head = "[\n{\"name\":\"引号\\\"频道\\\"\",\"url\":\"" + feed +
                           "\",\"ok\":true,\"new\":1,\"result\":\"1 new\",\"at\":\"";
  ASSERT_THAT(refreshed.out, ::testing::StartsWith(head));
  EXPECT_EQ(refreshed.out.substr(head.size() + 19), "\"}\n]\n");  // a timestamp, then the end

  const auto tsv = Rows(Ok({"refresh", "--format", "tsv"}));
  ASSERT_EQ(tsv.size(), 1u);
  EXPECT_EQ(tsv[0], (std::vector<std::string>{"引号\"频道\"", feed, "Y", "0", "0 new", tsv[0].at(5)}));

  EXPECT_EQ(Ok({"dirs"}), "00000001\t00000000\t国际\n");
  EXPECT_EQ(Ok({"dirs", "--format", "tsv"}), Ok({"dirs"}));
  EXPECT_EQ(Ok({"dirs", "--format", "json"}),
            "[\n{\"id\":\"00000001\",\"parent\":\"00000000\",\"name\":\"国际\"}\n]\n");
  EXPECT_EQ(Ok({"channels", "--format", "json"}),
            "[\n{\"depth\":0,\"name\":\"国际\",\"total\":0,\"unread\":0,\"status\":\"\",\"url\":\"\"},\n"
            "{\"depth\":1,\"name\":\"引号\\\"频道\\\"\",\"total\":1,\"unread\":1,\"status\":\"\",\"url\":\"" +
                feed + "\"}\n]\n");

  const auto item = Rows(Ok({"list"})).at(0);
  EXPECT_EQ(Ok({"list", "--format", "json"}),
            "[\n{\"read\":false,\"title\":\"他说\\\"好\\\" C:\\\\路\",\"channel\":\"国际│引号\\\"频道\\\"\","
            "\"published\":\"" +
                item.at(3) + "\",\"url\":\"" + Article("/q/1.htm") + "\"}\n]\n");
  // No rows is still a document.
  EXPECT_EQ(Ok({"list", "--format", "json", "--search", "无此标题"}), "[\n]\n");
}

TEST_F(CliTest, AnUnknownOptionOrFormatIsSaidAsSuch) {
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"list", "--json"}, "quorlane-cli: 'list' has no option --json (try 'quorlane-cli --help')\n"},
      {{"refresh", "--json", "新闻"},
       "quorlane-cli: 'refresh' has no option --json (try 'quorlane-cli --help')\n"},
      {{"dirs", "--format", "xml"}, "quorlane-cli: --format takes tsv or json\n"},
  };
  for (const auto& c : cases) {
    const CliResult result = Run(c.args);
    EXPECT_EQ(result.exitCode, 2) << c.args[1];
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.out, "");
  }
}

TEST_F(CliTest, MoveFilesAChannelUnderAnotherDirectoryByTheRulesOfSubscribing) {
  Serve("/a.xml", RssFeed("甲", {}));
  server.Start();
  const std::string a = server.Url("/a.xml"), b = server.Url("/b.xml");
  Ok({"mkdir", "国内"});
  Ok({"mkdir", "国际"});
  Ok({"subscribe", a, "--name", "新闻"});
  Ok({"subscribe", b, "--name", "新闻", "--dir", "2"});  // unreachable, subscribed with a warning
  const struct {
    std::vector<std::string> args;
    int exitCode;
    std::string message;
  } cases[] = {
      {{"move", a, "--dir", "1"}, 0, ""},
      {{"move", a, "--dir", "2"}, 1, "相同名称或描述的频道已存在，请重新编辑。"},
      {{"move", a, "--dir", "9"}, 2, "no directory has the id 9"},
      {{"move", a}, 2, "move needs --dir ID"},
      {{"move", "新闻", "--dir", "1"}, 1, "the name 新闻 names 2 channels"},
      {{"move", server.Url("/none.xml"), "--dir", "1"}, 1, "no channel has the address or name"},
      {{"subscribe", a, "--name", "甲", "--dir", "2"}, 0, ""},
      {{"move", a, "--dir", "0"}, 2, "the channel stands in several directories; name the one it leaves"},
      {{"move", a, "--dir", "0", "--from", "0"}, 2, "stands in no directory 0"},
      {{"move", a, "--dir", "0", "--from", "2"}, 0, ""},
  };
  for (const auto& c : cases) {
    const CliResult result = Run(c.args);
    EXPECT_EQ(result.exitCode, c.exitCode) << c.args.size() << " " << c.args.back() << ": " << result.err;
    EXPECT_THAT(result.err, HasSubstr(c.message));
  }
  using Row = std::vector<std::string>;
  EXPECT_EQ(Rows(Ok({"channels"})), (std::vector<Row>{
                                        {"0", "国内", "", "", "", ""},
                                        {"1", "新闻", "", "", "", a},
                                        {"0", "国际", "", "", "", ""},
                                        {"1", "新闻", "", "", "", b},
                                        {"0", "甲", "", "", "", a},
                                    }));
}

TEST_F(CliTest, ChannelOptionsSetAPeriodAndAConversionAndTheHintSuggestsIt) {
  // One Traditional item in UTF-8, its description long enough to measure.
  std::string description;
  for (int i = 0; i < 8; ++i) description += "香港的經濟會議今天開幕，與會者討論貿易問題。";
  const auto feed = [&](const std::string& link) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><rss version=\"2.0\"><channel><title>t</title>"
           "<item><title>經濟發展與國際貿易</title><link>" +
           Article(link) + "</link><pubDate>" + RfcDateBefore(60) + "</pubDate><description>" + description +
           "</description></item></channel></rss>";
  };
  Serve("/t.xml", feed("/t/1.htm"));
  Serve("/u.xml", feed("/u/1.htm"));
  server.Start();
  const std::string t = server.Url("/t.xml"), u = server.Url("/u.xml");
  Ok({"subscribe", t, "--name", "繁体"});
  Ok({"subscribe", u, "--name", "原文"});

  EXPECT_EQ(Ok({"channel-options", "繁体"}), "period\t10\tdefault\nconvert\toff\tdefault\n");
  Ok({"channel-options", "繁体", "--period", "30", "--convert", "tw2s"});
  EXPECT_EQ(Ok({"channel-options", t}), "period\t30\tchannel\nconvert\ttw2s\tchannel\n");
  Ok({"channel-options", "繁体", "--convert", "t2s"});  // the period stays
  EXPECT_EQ(Ok({"channel-options", t}), "period\t30\tchannel\nconvert\tt2s\tchannel\n");
  Ok({"channel-options", "繁体", "--period", "default"});
  EXPECT_EQ(Ok({"channel-options", t}), "period\t10\tdefault\nconvert\tt2s\tchannel\n");
  const struct {
    std::vector<std::string> args;
    int exitCode;
    std::string message;
  } refused[] = {
      {{"channel-options", "繁体", "--period", "0"}, 2, "--period takes a whole number of minutes"},
      {{"channel-options", "繁体", "--period", "often"}, 2, "--period takes a whole number of minutes"},
      {{"channel-options", "繁体", "--convert", "s2t"},
       2,
       "--convert takes off, t2s, tw2s, tw2sp, hk2s or default"},
      {{"channel-options", "无此频道"}, 1, "no channel has the address or name 无此频道"},
      {{"settings", "ConvertTraditional", "s2t"},
       2,
       "ConvertTraditional is one of off, t2s, tw2s, tw2sp and hk2s"},
  };
  for (const auto& c : refused) {
    const CliResult result = Run(c.args);
    EXPECT_EQ(result.exitCode, c.exitCode) << c.args.back() << ": " << result.err;
    EXPECT_THAT(result.err, HasSubstr(c.message));
  }
  // The global default, for the channels that chose nothing.
  EXPECT_EQ(Ok({"settings", "ConvertTraditional"}), "off\n");
  Ok({"settings", "convertTraditional", "hk2s"});
  EXPECT_EQ(Ok({"channel-options", "原文"}), "period\t10\tdefault\nconvert\thk2s\tdefault\n");
  EXPECT_THAT(Ok({"settings"}), HasSubstr("ConvertTraditional\thk2s\t"));
  Ok({"settings", "ConvertTraditional", "off"});

  EXPECT_THAT(Run({"refresh"}).err,
              HasSubstr("原文: 1 new, mostly Traditional Chinese: try --convert t2s\n"));
  std::map<std::string, std::string> titles;
  for (const auto& row : Rows(Ok({"list"}))) titles[row.at(2)] = row.at(1);
  EXPECT_EQ(titles["繁体"], "经济发展与国际贸易");
  EXPECT_EQ(titles["原文"], "經濟發展與國際貿易");
  std::map<std::string, std::string> results;
  for (const auto& row : Rows(Ok({"channels", "--results"}))) results[row.at(1)] = row.at(6);
  EXPECT_EQ(results["繁体"], "1 new");
  EXPECT_EQ(results["原文"], "1 new, mostly Traditional Chinese: try --convert t2s");
}

// Stored texts keep what GB2312 lacks as references ("&amp;#128512;" in the feed); the records
// show the characters, in both formats, and a reference that the text only shows stays as it is.
TEST_F(CliTest, ReferencesInStoredTextsAreWrittenAsTheirCharacters) {
  Serve("/r.xml", RssFeed("频道&amp;#128512;&amp;#9;甲",
                          {{"笑&amp;#x1F600;", Article("/r/1.htm"), 600, "开心地笑&amp;#128512;"},
                           {"&amp;amp;#128512; 搭&amp;#164578;", Article("/r/2.htm"), 1200, "电梯"}}));
  server.Start();
  Ok({"subscribe", server.Url("/r.xml")});
  Ok({"refresh"});

  const auto rows = Rows(Ok({"list"}));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].at(1), "笑😀");
  EXPECT_EQ(rows[1].at(1), "&#128512; 搭𨋢");
  EXPECT_EQ(rows[0].at(2), "频道😀 甲");  // a tab would part the record
  EXPECT_THAT(Ok({"list", "--format", "json"}),
              HasSubstr("{\"read\":false,\"title\":\"笑😀\",\"channel\":\"频道😀\\t甲\","));
  EXPECT_EQ(Rows(Ok({"channels"})).at(0).at(1), "频道😀 甲");

  const auto found = Rows(Ok({"search", "开心"}));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].at(1), "笑😀");
  EXPECT_EQ(found[0].at(5), "开心地笑😀");
}

// Full-text search over what the refresh stored: by a word only in an item's text, in both
// formats, narrowed by window, channel and limit; what a user types is never query syntax.
TEST_F(CliTest, SearchFindsNewsByItsText) {
  Serve("/energy.xml", RssFeed("能源", {{"山西新闻", Article("/e/1.htm"), 600, "今年山西煤炭产量增长"},
                                        {"旧闻", Article("/e/2.htm"), 3 * 86400, "去年的煤炭价格"}}));
  Serve("/weather.xml",
        RssFeed("天气", {{"北京天气", Article("/w/1.htm"), 600, "北京明天有雨，煤炭需求上升"}}));
  server.Start();
  Ok({"subscribe", server.Url("/energy.xml")});
  Ok({"subscribe", server.Url("/weather.xml")});
  Ok({"refresh"});
  std::map<std::string, std::vector<std::string>> listed;
  for (auto& row : Rows(Ok({"list", "--window", "4"}))) listed[row.at(4)] = row;

  const auto rows = Rows(Ok({"search", "产量"}));
  ASSERT_EQ(rows.size(), 1u);
  const std::vector<std::string>& listedRow = listed[Article("/e/1.htm")];
  EXPECT_EQ(std::vector<std::string>(rows[0].begin(), rows[0].begin() + 5), listedRow);
  EXPECT_EQ(rows[0].at(5), "今年山西煤炭产量增长");
  EXPECT_EQ(Ok({"search", "产量", "--format", "json"}),
            "[\n{\"read\":false,\"title\":\"山西新闻\",\"channel\":\"能源\",\"published\":\"" +
                listedRow.at(3) + "\",\"url\":\"" + Article("/e/1.htm") +
                "\",\"snippet\":\"今年山西煤炭产量增长\"}\n]\n");

  const auto urls = [&](const std::vector<std::string>& args) {
    std::set<std::string> found;
    for (const auto& row : Rows(Ok(args))) found.insert(row.at(4));
    return found;
  };
  const std::set<std::string> all{Article("/e/1.htm"), Article("/e/2.htm"), Article("/w/1.htm")};
  EXPECT_EQ(urls({"search", "煤炭"}), all);
  EXPECT_EQ(urls({"search", "煤炭", "--window", "2"}),
            (std::set<std::string>{Article("/e/1.htm"), Article("/w/1.htm")}));
  EXPECT_EQ(urls({"search", "煤炭", "--channel", "天气"}), std::set<std::string>{Article("/w/1.htm")});
  EXPECT_EQ(urls({"search", "煤炭", "--limit", "2"}).size(), 2u);
  EXPECT_EQ(urls({"search", "北京", "煤炭"}), std::set<std::string>{Article("/w/1.htm")});
  EXPECT_EQ(Ok({"search", "没有的词"}), "");
  EXPECT_EQ(Ok({"search", "没有的词", "--format", "json"}), "[\n]\n");
  for (const char* typed : {"\"煤炭", "煤炭 OR", "NEAR(煤炭", "煤* ^北京", "title:煤炭", "(煤炭))"}) {
    const CliResult result = Run({"search", typed});
    EXPECT_EQ(result.exitCode, 0) << typed << ": " << result.err;
    EXPECT_EQ(result.err, "") << typed;
  }
  EXPECT_EQ(urls({"search", "\"煤炭\""}), all);
  const struct {
    std::vector<std::string> args;
    std::string err;
  } refused[] = {
      {{"search", "煤炭", "--limit", "0"}, "--limit takes a whole number, 1 or more"},
      {{"search", "煤炭", "--window", "5"}, "--window takes 0 to 4"},
      {{"search", "  "}, "give the words to search for"},
  };
  for (const auto& c : refused) {
    const CliResult result = Run(c.args);
    EXPECT_EQ(result.exitCode, 2) << c.err;
    EXPECT_THAT(result.err, HasSubstr(c.err));
  }
}

// The index is derived data: deleted or damaged, no command fails, and the next search or
// reindex builds it again from the store.
TEST_F(CliTest, ADeletedOrDamagedSearchIndexIsRebuilt) {
  Serve("/energy.xml", RssFeed("能源", {{"山西新闻", Article("/e/1.htm"), 600, "今年山西煤炭产量增长"},
                                        {"北京新闻", Article("/e/2.htm"), 700, "北京的煤炭"}}));
  server.Start();
  Ok({"subscribe", server.Url("/energy.xml")});
  Ok({"refresh"});
  const std::filesystem::path index = std::filesystem::path(dataDir) / "search.db";
  ASSERT_TRUE(std::filesystem::exists(index));

  std::filesystem::remove(index);
  EXPECT_EQ(Rows(Ok({"list", "--window", "4"})).size(), 2u);
  const CliResult searched = Run({"search", "煤炭"});
  EXPECT_EQ(searched.exitCode, 0) << searched.err;
  EXPECT_THAT(searched.err, HasSubstr("the search index is being rebuilt"));
  EXPECT_EQ(Rows(searched.out).size(), 2u);
  EXPECT_EQ(Run({"search", "煤炭"}).err, "");  // built once

  WriteFileBytes(index, std::string(8192, '\x5a'));
  EXPECT_EQ(Rows(Ok({"search", "北京"})).size(), 1u);

  const CliResult reindexed = Run({"--verbose", "reindex"});
  EXPECT_EQ(reindexed.exitCode, 0) << reindexed.err;
  EXPECT_EQ(reindexed.out, "2 items indexed\n");
  EXPECT_THAT(reindexed.err, HasSubstr("indexed 2 of 2 items"));
  EXPECT_EQ(Ok({"reindex"}), "2 items indexed\n");
  EXPECT_EQ(Rows(Ok({"search", "山西"})).size(), 1u);

  // A folder where the index would be: every command but search works.
  std::filesystem::remove(index);
  std::filesystem::create_directory(index);
  Ok({"refresh"});
  EXPECT_EQ(Rows(Ok({"list", "--window", "4"})).size(), 2u);
  const CliResult unavailable = Run({"search", "煤炭"});
  EXPECT_EQ(unavailable.exitCode, 1);
  EXPECT_THAT(unavailable.err, HasSubstr("quorlane-cli: the search index is "));
}

}  // namespace
}  // namespace quorlane
