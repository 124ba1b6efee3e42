#include "cli/commands.h"

#include <strings.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <thread>

#include "base/settings.h"
#include "cli/terminal.h"
#include "core/channel_tree.h"
#include "core/settings_check.h"
#include "core/vellora_app.h"
#include "feeds/codepage.h"
#include "feeds/feed_items.h"
#include "feeds/opml.h"
#include "newsproc/dispatcher.h"
#include "qtsettings/qt_profile.h"
#include "store/statements.h"

namespace quorlane::cli {

namespace {

// The same two ticks as the desktop program's 100 ms timers; a terminal run need not wait as
// long between them, and the cycle counts ticks, not time.
constexpr auto kTick = std::chrono::milliseconds(20);

std::string Gb(std::string_view utf8) { return Utf8ToGb(utf8); }

// A failure the user must hear of: a GB2312 message (paths and arguments, which come as UTF-8,
// converted into it) and the exit code.
int Fail(std::string_view gbMessage, int code = kExitFailed) {
  Complain(gbMessage);
  return code;
}

std::string Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(first, last - first + 1));
}

std::string DirectoryId(int number) {
  char id[16];
  std::snprintf(id, sizeof id, "%08d", number);
  return id;
}

// A document from a local file, else from the web by the direct fetch.
bool ReadDocument(const std::string& place, std::string& document) {
  std::ifstream file(place, std::ios::binary);
  if (file) {
    document.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return true;
  }
  CTerminalCredentials prompt;
  return FetchUrlText(place, document, prompt) == 0;
}

// The page goes out as UTF-8, so its declarations must say so; a stored whole document may
// write its code page in any case.
std::string DeclaredUtf8(std::string page) {
  constexpr std::string_view kGb = "charset=gb2312";
  constexpr std::string_view kUtf8 = "charset=utf-8";
  for (size_t at = 0; at + kGb.size() <= page.size();) {
    if (strncasecmp(page.c_str() + at, kGb.data(), kGb.size()) == 0) {
      page.replace(at, kGb.size(), kUtf8);
      at += kUtf8.size();
    } else {
      ++at;
    }
  }
  return page;
}

// A refresh stores its items one statement at a time, and each statement on its own would be a
// transaction with its own disk syncs. The items of one tick go into one transaction instead.
class CTickTransaction {
 public:
  CTickTransaction(Ovalith::Database& news, CRecursiveLock& lock) : news_(news), lock_(lock) { Run("begin"); }
  ~CTickTransaction() {
    // Another program reading the same store can hold the commit back for a while.
    for (int attempt = 0; attempt < kCommitAttempts && Run("commit") == kBusy; ++attempt) {
      std::this_thread::sleep_for(kTick);
    }
  }
  CTickTransaction(const CTickTransaction&) = delete;
  CTickTransaction& operator=(const CTickTransaction&) = delete;

  // Commits the tick's items and opens the next transaction. A commit held back by another
  // program stays open and is tried again at the next tick.
  void NextTick() {
    if (Run("commit") != kBusy) Run("begin");
  }

 private:
  static constexpr int kBusy = 5;  // the engine's code for a database locked by another connection
  static constexpr int kCommitAttempts = 50;

  // The engine's code of a failure, 0 on success. A failure that ended the transaction leaves
  // the statements to run on their own until the next begin.
  int Run(const char* sql) {
    CLockGuard guard(lock_);
    try {
      news_.Executor().Execute(sql);
      return 0;
    } catch (const Ovalith::SQLException& e) {
      return e.Code() == 0 ? -1 : e.Code();
    }
  }

  Ovalith::Database& news_;
  CRecursiveLock& lock_;
};

void LoadTreeAndList(CVelloraApp& app, const std::optional<std::string>& search = std::nullopt) {
  app.ReloadChannelTree();
  app.Loader().LoadNewsList(search);
}

class CliRun {
 public:
  CliRun(const Arguments& arguments, const std::string& programPath)
      : args_(arguments),
        folder_(ResolveDataFolder(arguments.dataDir)),
        profile_(folder_.isExplicit ? QtProfile(folder_.SettingsFile().string()) : QtProfile()),
        status_(stderr),
        app_(profile_, status_, {.folder = folder_, .programPath = programPath, .diagnostics = &quiet_}) {}

  int Run() {
    if (args_.command == "settings") return Settings();
    if (!app_.StoreOpen()) return Fail(Gb(app_.StoreError()));
    // The commands that must not go on silently after a failed statement end here.
    try {
      return RunStoreCommand();
    } catch (const Ovalith::SQLException& e) {
      return Fail(Gb("the store in " + folder_.path.string() + " failed: " + e.Message()));
    }
  }

 private:
  int RunStoreCommand() {
    const std::string& c = args_.command;
    if (c == "subscribe") return Subscribe();
    if (c == "unsubscribe") return Unsubscribe();
    if (c == "mkdir") return MakeDirectory();
    if (c == "rmdir") return RemoveDirectory();
    if (c == "channels") return Channels();
    if (c == "refresh") return Refresh();
    if (c == "list") return List();
    if (c == "show") return Show();
    if (c == "import-opml") return ImportOpml();
    if (c == "export-opml") return ExportOpml();
    if (c == "clear") return Clear();
    return Inspect();
  }

  const std::string& Positional(size_t i) const { return args_.positional[i]; }
  Ovalith::Database& Channels_() { return app_.ChannelDatabase(); }
  CRecursiveLock& DatabaseLock() { return app_.Locks().database; }

  // A directory number given on the command line: 0 (the top level) or an existing directory.
  std::optional<int> Directory(const std::optional<std::string>& given) {
    if (!given) return 0;
    const int number = DirectoryNumber(*given);
    if (number == 0 && Trimmed(*given).find_first_not_of('0') == std::string::npos) return 0;
    CLockGuard guard(DatabaseLock());
    for (const DirectoryRow& row : SelectAllDirectories(Channels_())) {
      if (DirectoryNumber(row.id) == number && number != 0) return number;
    }
    Complain("no directory has the id " + Gb(*given));
    return std::nullopt;
  }

  int Subscribe() {
    const std::string url = Gb(Trimmed(Positional(0)));
    if (url.empty()) return Fail("a channel needs an address", kExitUsage);
    std::string name = Gb(Trimmed(args_.Option("name").value_or("")));
    const std::optional<int> directory = Directory(args_.Option("dir"));
    if (!directory) return kExitUsage;
    if (name.empty()) {
      std::string document;
      CTerminalCredentials prompt;
      if (FetchUrlText(url, document, prompt) == 0) ReadChannelTitle(document, name);
      name = Trimmed(name);
      if (name.empty()) {
        return Fail(Gb("必须输入频道名称。") + "\n" + url + " has no channel title; give one with --name.");
      }
    }
    if (!AddChannel(Channels_(), DatabaseLock(), url, name, DirectoryId(*directory))) {
      return Fail(Gb("相同名称或描述的频道已存在，请重新编辑。"));
    }
    Print(stdout, Gb("已订阅「") + name + Gb("」") + " " + url + "\n");
    return kExitOk;
  }

  int Unsubscribe() {
    const std::string url = Gb(Trimmed(Positional(0)));
    bool found = false;
    {
      CLockGuard guard(DatabaseLock());
      for (const ChannelRow& row : SelectChannels(Channels_())) found = found || row.url == url;
    }
    if (!found) return Fail("no channel has the address " + url);
    app_.DeleteChannel(url);
    return kExitOk;
  }

  int MakeDirectory() {
    const std::string name = Gb(Trimmed(Positional(0)));
    if (name.empty()) return Fail("a directory needs a name", kExitUsage);
    const std::optional<int> parent = Directory(args_.Option("parent"));
    if (!parent) return kExitUsage;
    int highest = 0;
    {
      CLockGuard guard(DatabaseLock());
      for (const DirectoryRow& row : SelectAllDirectories(Channels_())) {
        highest = std::max(highest, DirectoryNumber(row.id));
      }
    }
    const std::string id = DirectoryId(highest + 1);
    if (!AddDirectory(Channels_(), DatabaseLock(), name, id, DirectoryId(*parent))) {
      return Fail(Gb("当前目录中相同名称的子目录已存在，请重新编辑。"));
    }
    std::printf("%s\n", id.c_str());
    return kExitOk;
  }

  int RemoveDirectory() {
    const std::optional<int> directory = Directory(Positional(0));
    if (!directory) return kExitUsage;
    if (*directory == 0) return Fail("the top level is no directory of its own", kExitUsage);
    CLockGuard guard(DatabaseLock());
    DeleteDirectory(Channels_(), DirectoryId(*directory));
    return kExitOk;
  }

  int Channels() {
    LoadTreeAndList(app_);
    const ReportModel& tree = app_.Views().channelTree;
    for (int row = 0; row < tree.RowCount(); ++row) {
      const ReportRow r = tree.Row(row);
      std::string line = std::to_string(r.depth);
      for (int column : {tree_column::kName, tree_column::kTotal, tree_column::kUnread, tree_column::kStatus,
                         tree_column::kAddress}) {
        line += "\t" + r.cells[column];
      }
      Print(stdout, line + "\n");
    }
    return kExitOk;
  }

  int Refresh() {
    LoadTreeAndList(app_);
    CScheduler& scheduler = app_.Scheduler();
    const bool one = !args_.positional.empty();
    if (one) {
      const std::string url = Gb(Trimmed(Positional(0)));
      const ReportModel& tree = app_.Views().channelTree;
      int found = -1;
      for (int row = 0; row < tree.RowCount() && found < 0; ++row) {
        if (tree.Text(row, tree_column::kAddress) == url) found = row;
      }
      if (found < 0) return Fail("no channel has the address " + url);
      scheduler.RefreshChannel(found);
    } else {
      scheduler.RefreshAll();
    }
    // The ticks run until the cycle (or the one channel's downloads) has ended.
    {
      CTickTransaction transaction(app_.NewsDatabase(), DatabaseLock());
      do {
        app_.SchedulerTick();
        app_.JobQueueTick();
        std::this_thread::sleep_for(kTick);
        transaction.NextTick();
      } while (!scheduler.RefreshAllEnabled() || (!one && scheduler.RefreshRequested()));
    }
    app_.Shutdown();
    status_.EndLine();
    std::printf("%d new items stored\n", app_.StoredItems());
    return kExitOk;
  }

  int List() {
    if (const auto window = args_.Option("window")) {
      const std::string index = Trimmed(*window);
      if (index.size() != 1 || index[0] < '0' || index[0] > '4') {
        return Fail("--window takes 0 to 4", kExitUsage);
      }
      app_.SetTimeWindow(index[0] - '0');
    }
    if (const auto channel = args_.Option("channel")) app_.Current().Set(Gb(Trimmed(*channel)));
    std::optional<std::string> search;
    if (const auto text = args_.Option("search")) search = Gb(Trimmed(*text));
    LoadTreeAndList(app_, search);
    const ReportModel& list = app_.Views().newsList;
    for (int row = 0; row < list.RowCount(); ++row) {
      const ReportRow r = list.Row(row);
      std::string line = r.image == list_image::kUnread ? "N" : "Y";
      for (int column :
           {list_column::kTitle, list_column::kPath, list_column::kPublished, list_column::kAddress}) {
        line += "\t" + r.cells[column];
      }
      Print(stdout, line + "\n");
    }
    return kExitOk;
  }

  int Show() {
    const std::string url = Gb(Trimmed(Positional(0)));
    app_.ReloadChannelTree();
    if (app_.ShowNewsItem(url, nullptr) != CNewsDisplay::Outcome::kShown) {
      return Fail("no stored item has the address " + url);
    }
    std::ifstream page(DisplayFilesIn(app_.TempFolder()).page, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(page)), std::istreambuf_iterator<char>());
    Print(stdout, DeclaredUtf8(bytes));
    return kExitOk;
  }

  int ImportOpml() {
    std::string document;
    std::string title;
    std::vector<OpmlChannel> channels;
    if (!ReadDocument(Positional(0), document) || !ReadOpmlChannels(document, title, channels) ||
        channels.empty()) {
      return Fail(Gb("输入的 OPML 文件名或 Internet 地址不正确。"));
    }
    std::string refused;
    int imported = 0;
    for (const OpmlChannel& channel : channels) {
      if (channel.name.empty() || channel.name.size() >= 512 || channel.url.size() >= 512) continue;
      const std::string url = Trimmed(channel.url);
      const std::string name = Trimmed(channel.name);
      try {
        if (ImportChannel(Channels_(), DatabaseLock(), url, name)) {
          ++imported;
        } else {
          refused += (refused.empty() ? "" : Gb("、")) + name;
        }
      } catch (const Ovalith::SQLException&) {
        // This channel is skipped.
      }
    }
    if (!refused.empty()) {
      Complain(Gb("与「") + refused + Gb("」相同名称或描述的频道已存在，这些频道没有被再次订阅。"));
    }
    std::printf("%d channels subscribed\n", imported);
    return kExitOk;
  }

  int ExportOpml() {
    std::vector<OpmlChannel> rows;
    {
      CLockGuard guard(DatabaseLock());
      try {
        for (const ChannelRow& row : SelectChannelNames(Channels_())) rows.push_back({row.desc, row.url});
      } catch (const Ovalith::SQLException&) {
        // The rows read so far are written.
      }
    }
    const std::string bytes = WriteOpmlExport(rows);
    std::ofstream out(Positional(0), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) return Fail("cannot write " + Gb(Positional(0)));
    std::printf("%zu channels exported\n", rows.size());
    return kExitOk;
  }

  int Clear() {
    app_.ClearOfflineContent();
    return kExitOk;
  }

  int Settings() {
    if (args_.positional.empty()) {
      for (const IntSetting& setting : settings::IntSettings()) {
        std::printf("%s\t%d\n", std::string(setting.name).c_str(), ReadSetting(profile_, setting));
      }
      return kExitOk;
    }
    const IntSetting* setting = settings::FindIntSetting(Positional(0));
    if (setting == nullptr) return Fail("unknown setting '" + Gb(Positional(0)) + "'", kExitUsage);
    if (args_.positional.size() == 1) {
      std::printf("%d\n", ReadSetting(profile_, *setting));
      return kExitOk;
    }
    const int value = LeadingNumber(Trimmed(Positional(1)));
    if (const auto message = CheckSetting(*setting, value)) return Fail(*message, kExitUsage);
    WriteSetting(profile_, *setting, value);
    profile_.Sync();
    return kExitOk;
  }

  // Keeps what the feed readers hand on, to print it; nothing is stored.
  class CollectingSink final : public FeedItemSink {
   public:
    void StoreFeedItem(std::string_view title, std::string_view, std::string_view link,
                       std::string_view publicationTime, std::string_view description) override {
      lines.push_back(std::string(title) + "\t" + std::string(link) + "\t" + std::string(publicationTime) +
                      "\t" + std::to_string(description.size()) + "\n");
    }
    std::vector<std::string> lines;
  };

  int Inspect() {
    std::string document;
    const std::string place = Positional(0);
    if (!ReadDocument(place, document)) return Fail("cannot read " + Gb(place));
    // Here the readers' diagnostic lines are wanted: they tell why a channel gives no news.
    DiagnosticsSink& diagnostics = DefaultDiagnostics();
    const std::string source = Gb(place);
    const char* kind = "other";
    CollectingSink items;
    if (LooksLikeFeed(document)) {
      if (ReadRdfItems(source, document, items, CurrentTimeValue, diagnostics)) {
        kind = "RDF";
      } else {
        items.lines.clear();
        if (ReadRss2Items(source, document, items, CurrentTimeValue, diagnostics)) kind = "RSS 2.0";
      }
    }
    std::printf("%s\n", kind);
    if (std::string_view(kind) == "other") {
      items.lines.clear();
      HarvestLinks(
          source, source, document,
          [&items](std::string_view title, std::string_view, std::string_view url, std::string_view) {
            items.lines.push_back(std::string(title) + "\t" + std::string(url) + "\n");
          },
          std::chrono::milliseconds(0));
    }
    for (const std::string& line : items.lines) Print(stdout, line);
    return kExitOk;
  }

  const Arguments& args_;
  SilentDiagnostics quiet_;  // the text tools' lines would only clutter a refresh
  DataFolder folder_;
  QtProfile profile_;
  CTerminalStatus status_;
  CVelloraApp app_;
};

}  // namespace

int RunCommand(const Arguments& arguments, const std::string& programPath) {
  CliRun run(arguments, programPath);
  return run.Run();
}

}  // namespace quorlane::cli
