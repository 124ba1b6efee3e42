#include "cli/commands.h"

#include <strings.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <thread>

#include "base/ascii.h"
#include "base/codepage.h"
#include "base/settings.h"
#include "cli/settings_text.h"
#include "cli/terminal.h"
#include "core/commands/channel_commands.h"
#include "core/commands/document_probe.h"
#include "core/commands/document_source.h"
#include "core/commands/settings_check.h"
#include "core/display/style_sheet.h"
#include "core/runtime/vellora_app.h"
#include "qtsettings/qt_profile.h"

namespace quorlane::cli {

namespace {

// The same two ticks as the desktop program's 100 ms timers; a terminal run need not wait as
// long between them, and the cycle counts ticks, not time.
constexpr auto kTick = std::chrono::milliseconds(10);
// A refresh commits its stored items in batches rather than with a disk sync per channel; a run
// killed meanwhile loses at most one batch, which the next refresh stores again.
constexpr CStoreBatch::Holding kCommitEvery{std::chrono::milliseconds(500), 1000};

std::string Gb(std::string_view utf8) { return Utf8ToGb(utf8); }

// A failure the user must hear of: a GB2312 message (paths and arguments, which come as UTF-8,
// converted into it) and the exit code.
int Fail(std::string_view gbMessage, int code = kExitFailed) {
  Complain(gbMessage);
  return code;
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

StoreResult LoadTreeAndList(CVelloraApp& app, const std::optional<std::string>& search = std::nullopt) {
  StoreResult tree = app.ReloadChannelTree();
  StoreResult list = app.Loader().LoadNewsList(search);
  return tree.Ok() ? list : tree;
}

// The limits of a refresh: --timeout bounds the connection and a stalled transfer.
TransferLimits RefreshLimits(const Arguments& arguments) {
  TransferLimits limits;
  if (const auto timeout = arguments.Option("timeout")) {
    if (const auto seconds = WholeNumber(*timeout); seconds && *seconds > 0) {
      limits.connectTimeout = std::chrono::seconds(*seconds);
      limits.lowSpeedTime = std::chrono::seconds(*seconds);
    }
  }
  return limits;
}

class CliRun {
 public:
  CliRun(const Arguments& arguments, const std::string& programPath)
      : args_(arguments),
        folder_(ResolveDataFolder(arguments.dataDir)),
        profile_(folder_.isExplicit ? QtProfile(folder_.SettingsFile().string()) : QtProfile()),
        status_(stderr),
        app_(profile_, status_,
             {.folder = folder_,
              .programPath = programPath,
              .limits = RefreshLimits(arguments),
              .diagnostics = &quiet_,
              .onChannelResult = [this](const ChannelResult& result) { ChannelEnded(result); },
              .holdCommits = kCommitEvery}) {}

  int Run() {
    if (args_.command == "settings") return Settings();
    if (!app_.StoreOpen()) return Fail(Gb(app_.StoreError()));
    // The commands that must not go on silently after a failed statement end here.
    try {
      return RunStoreCommand();
    } catch (const Ovalith::SQLException& e) {
      return Fail(Gb("the store in " + folder_.path.string() + " failed: " + e.what()));
    }
  }

 private:
  int RunStoreCommand() {
    const std::string& c = args_.command;
    if (c == "subscribe") return Subscribe();
    if (c == "unsubscribe") return Unsubscribe();
    if (c == "mkdir") return MakeDirectory();
    if (c == "rmdir") return RemoveDirectory();
    if (c == "dirs") return Directories();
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
  ChannelsAccess Access() { return {app_.ChannelDatabase(), app_.Locks().database}; }

  // A directory given on the command line: 0 (the top level) or an existing directory.
  std::optional<int> Directory(const std::optional<std::string>& given) {
    if (!given) return 0;
    const std::optional<int> number = WholeNumber(*given);
    if (number && *number >= 0 && DirectoryExists(Access(), *number)) return *number;
    Complain("no directory has the id " + Gb(*given));
    return std::nullopt;
  }

  // The channel named by an address or a name; nothing (after saying why) when there is no
  // such channel or the name is ambiguous.
  std::optional<ChannelMatch> Channel(const std::string& given) {
    const std::string text = Gb(TrimmedWhiteSpace(given));
    ChannelLookup lookup = FindChannel(Access(), text);
    if (lookup.Found()) return lookup.matches.front();
    if (lookup.matches.empty()) {
      Complain("no channel has the address or name " + text);
      return std::nullopt;
    }
    std::string message = "the name " + text + " names " + std::to_string(lookup.matches.size()) +
                          " channels; give the address of one:";
    for (const ChannelMatch& match : lookup.matches) message += "\n  " + match.url;
    Complain(message);
    return std::nullopt;
  }

  int Subscribe() {
    SubscribeRequest request;
    request.url = Gb(TrimmedWhiteSpace(Positional(0)));
    if (request.url.empty()) return Fail("a channel needs an address", kExitUsage);
    request.name = Gb(TrimmedWhiteSpace(args_.Option("name").value_or("")));
    const std::optional<int> directory = Directory(args_.Option("dir"));
    if (!directory) return kExitUsage;
    request.directory = *directory;
    CTerminalCredentials prompt;
    const SubscribeResult result = SubscribeChannel(Access(), request, prompt);
    switch (result.status) {
      case SubscribeStatus::kSubscribed:
        break;
      case SubscribeStatus::kBadText:
      case SubscribeStatus::kNotHttp:
        return Fail(DescribeSubscribeFailure(result, request.url), kExitUsage);
      default:
        return Fail(DescribeSubscribeFailure(result, request.url));
    }
    if (result.unreachable) {
      Complain("warning: " + request.url + " cannot be fetched now: " + DescribeFetchOutcome(result.fetch));
    }
    Print(stdout, Gb("已订阅「") + result.name + Gb("」") + " " + request.url + "\n");
    return kExitOk;
  }

  int Unsubscribe() {
    const auto channel = Channel(Positional(0));
    if (!channel) return kExitFailed;
    if (const StoreResult result = app_.DeleteChannel(channel->url); !result.Ok())
      return Fail(Gb(result.error));
    return kExitOk;
  }

  int MakeDirectory() {
    const std::string name = Gb(TrimmedWhiteSpace(Positional(0)));
    if (name.empty()) return Fail("a directory needs a name", kExitUsage);
    const std::optional<int> parent = Directory(args_.Option("parent"));
    if (!parent) return kExitUsage;
    const DirectoryResult result = quorlane::MakeDirectory(Access(), name, *parent);
    switch (result.status) {
      case DirectoryStatus::kBadText:
        return Fail(result.message, kExitUsage);
      case DirectoryStatus::kDuplicate:
        return Fail(Gb("当前目录中相同名称的子目录已存在，请重新编辑。"));
      default:
        std::printf("%s\n", result.id.c_str());
        return kExitOk;
    }
  }

  int RemoveDirectory() {
    const std::optional<int> number = WholeNumber(Positional(0));
    if (number && *number == 0) return Fail("the top level is no directory of its own", kExitUsage);
    if (!number || quorlane::RemoveDirectory(Access(), *number).status != DirectoryStatus::kRemoved) {
      return Fail("no directory has the id " + Gb(Positional(0)), kExitUsage);
    }
    return kExitOk;
  }

  int Directories() {
    for (const DirectoryEntry& entry : ListDirectories(Access())) {
      Print(stdout, entry.id + "\t" + entry.parentId + "\t" + entry.name + "\n");
    }
    return kExitOk;
  }

  int Channels() {
    if (const StoreResult result = LoadTreeAndList(app_); !result.Ok()) return Fail(Gb(result.error));
    std::vector<ChannelResultRow> results;
    if (args_.Flag("results")) results = SavedChannelResults(Access());
    const ReportModel& tree = app_.Views().channelTree;
    for (int row = 0; row < tree.RowCount(); ++row) {
      const ReportRow r = tree.Row(row);
      std::string line = std::to_string(r.depth);
      for (int column : {tree_column::kName, tree_column::kTotal, tree_column::kUnread, tree_column::kStatus,
                         tree_column::kAddress}) {
        line += '\t';
        line += r.cells[column];
      }
      if (args_.Flag("results")) {
        const std::string_view url = r.cells[tree_column::kAddress];
        const auto it = std::find_if(results.begin(), results.end(), [&](const ChannelResultRow& result) {
          return !url.empty() && result.url == url;
        });
        line += it == results.end() ? "\t\t" : "\t" + it->result + "\t" + it->at;
      }
      Print(stdout, line + "\n");
    }
    return kExitOk;
  }

  void ChannelEnded(const ChannelResult& result) {
    (result.Failed() ? failedChannels_ : okChannels_)++;
    status_.Report((result.name.empty() ? result.url : result.name) + ": " + DescribeChannelResult(result));
    status_.SetChannelProgress(okChannels_ + failedChannels_, dueChannels_);
  }

  int Refresh() {
    if (const auto timeout = args_.Option("timeout")) {
      const std::optional<int> seconds = WholeNumber(*timeout);
      if (!seconds || *seconds <= 0) return Fail("--timeout takes a whole number of seconds", kExitUsage);
    }
    if (const StoreResult result = LoadTreeAndList(app_); !result.Ok()) return Fail(Gb(result.error));
    CScheduler& scheduler = app_.Scheduler();
    const bool one = !args_.positional.empty();
    const ReportModel& tree = app_.Views().channelTree;
    if (one) {
      const auto channel = Channel(Positional(0));
      if (!channel) return kExitFailed;
      int found = -1;
      for (int row = 0; row < tree.RowCount() && found < 0; ++row) {
        if (tree.Text(row, tree_column::kAddress) == channel->url) found = row;
      }
      scheduler.RefreshChannel(found);
      dueChannels_ = 1;
    } else {
      for (int row = 0; row < tree.RowCount(); ++row) {
        if (!tree.Text(row, tree_column::kAddress).empty()) ++dueChannels_;
      }
      scheduler.RefreshAll();
    }
    status_.SetChannelProgress(0, dueChannels_);
    // The ticks run until the cycle (or the one channel's downloads) has ended.
    do {
      app_.SchedulerTick();
      app_.JobQueueTick();
      std::this_thread::sleep_for(kTick);
    } while (!scheduler.RefreshAllEnabled() || (!one && scheduler.RefreshRequested()));
    app_.FinishChannelResults();
    app_.Shutdown();
    status_.EndLine();
    std::printf("%d channels ok, %d failed, %d new items stored\n", okChannels_, failedChannels_,
                app_.StoredItems());
    const bool stored = ReportStoreFailures();
    return failedChannels_ > 0 || !stored ? kExitFailed : kExitOk;
  }

  // Every cause of a failed statement once; false when there was any: the run has not done all
  // its work.
  bool ReportStoreFailures() {
    const std::vector<std::string> failures = app_.Failures().Messages();
    for (const std::string& message : failures) Complain(Gb(message));
    return failures.empty();
  }

  int List() {
    if (const auto window = args_.Option("window")) {
      const std::optional<int> index = WholeNumber(*window);
      if (!index || *index < 0 || *index > 4) return Fail("--window takes 0 to 4", kExitUsage);
      app_.SetTimeWindow(*index);
    }
    if (const auto channel = args_.Option("channel")) {
      const auto match = Channel(*channel);
      if (!match) return kExitFailed;
      app_.Current().Set(match->url);
    }
    std::optional<std::string> search;
    if (const auto text = args_.Option("search")) search = Gb(TrimmedWhiteSpace(*text));
    // The rows go out as they are read, in the order the list would show them.
    const StoreResult tree = app_.ReloadChannelTree();
    const bool unreadOnly = args_.Flag("unread");
    std::string line;
    const StoreResult listed = app_.Loader().ListNewsItems(search, [&](const ListedItem& item) {
      if (unreadOnly && !item.unread) return;
      line.assign(item.unread ? "N" : "Y");
      for (const std::string_view cell :
           {std::string_view(item.title), item.path, item.published, item.url}) {
        line.append(1, '\t').append(cell);
      }
      line.append(1, '\n');
      Print(stdout, line);
    });
    // The rows read before a read error are listed, then the error ends the command.
    const StoreResult& loaded = tree.Ok() ? listed : tree;
    return loaded.Ok() ? kExitOk : Fail(Gb(loaded.error));
  }

  int Show() {
    const std::string url = Gb(TrimmedWhiteSpace(Positional(0)));
    if (const StoreResult tree = app_.ReloadChannelTree(); !tree.Ok()) return Fail(Gb(tree.error));
    const CNewsDisplay::Result shown = app_.ShowNewsItem(url, nullptr);
    if (shown.outcome == CNewsDisplay::Outcome::kFailed) return Fail(Gb(shown.error));
    if (shown.outcome != CNewsDisplay::Outcome::kShown) return Fail("no stored item has the address " + url);
    std::ifstream page(DisplayFilesIn(app_.TempFolder()).page, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(page)), std::istreambuf_iterator<char>());
    if (!page.good() && !page.eof()) return Fail("cannot read the page file");
    Print(stdout, DeclaredUtf8(StandAlonePage(bytes, url)));
    return kExitOk;
  }

  int ImportOpml() {
    std::string document;
    CTerminalCredentials prompt;
    const DocumentSource source = ReadDocumentFrom(Positional(0), document, prompt);
    const ImportResult result = source.read ? ImportOpmlDocument(Access(), document) : ImportResult();
    if (!result.readable) {
      if (!source.read) Complain(Gb(source.error));
      return Fail(Gb("输入的 OPML 文件名或 Internet 地址不正确。"));
    }
    if (!result.refused.empty()) Complain(RefusedNamesMessage(result.refused));
    if (result.failed > 0) Complain(std::to_string(result.failed) + " channels could not be stored");
    std::printf("%d channels subscribed\n", result.subscribed);
    return result.failed > 0 ? kExitFailed : kExitOk;
  }

  int ExportOpml() {
    const ExportResult result =
        ExportOpmlFile({app_.ChannelDatabase(), app_.Locks().database}, Positional(0));
    if (!result.Ok()) return Fail(Gb(result.error));
    std::printf("%zu channels exported\n", result.count);
    return kExitOk;
  }

  int Clear() {
    if (const StoreResult result = app_.ClearOfflineContent(); !result.Ok()) return Fail(Gb(result.error));
    return kExitOk;
  }

  int Settings() {
    if (args_.positional.empty()) {
      Print(stdout, SettingsListing(profile_));
      return kExitOk;
    }
    const IntSetting* setting = settings::FindIntSetting(Positional(0));
    if (setting == nullptr) return Fail("unknown setting '" + Gb(Positional(0)) + "'", kExitUsage);
    if (args_.positional.size() == 1) {
      std::printf("%d\n", ReadSetting(profile_, *setting));
      return kExitOk;
    }
    const std::optional<int> value = WholeNumber(Positional(1));
    if (!value) return Fail(Gb(Positional(1)) + " is not a whole number", kExitUsage);
    if (const auto message = CheckSetting(*setting, *value)) return Fail(*message, kExitUsage);
    WriteSetting(profile_, *setting, *value);
    if (!profile_.Sync()) return Fail("the settings file " + Gb(profile_.FileName()) + " cannot be written");
    return kExitOk;
  }

  int Inspect() {
    std::string document;
    const std::string place = Positional(0);
    CTerminalCredentials prompt;
    const DocumentSource source = ReadDocumentFrom(place, document, prompt);
    if (source.fetched && source.fetch.status != 0) {
      Complain("HTTP " + std::to_string(source.fetch.status) + " " + source.fetch.statusText);
    }
    if (!source.read) return Fail(Gb(source.error));
    // Here the readers' diagnostic lines are wanted: they tell why a channel gives no news.
    const std::string url = Gb(place);
    std::optional<std::string> title;
    if (const auto given = args_.Option("title")) title = Gb(*given);
    // The items' lines follow the kind, which is known only when the whole document is read. They
    // are held in pieces of about kPiece bytes: no piece is moved as the lines grow, and each is
    // converted for printing on its own.
    constexpr size_t kPiece = size_t{64} * 1024;
    std::vector<std::string> itemLines;
    const auto addLine = [&itemLines](const InspectedItem& item) {
      if (itemLines.empty() || itemLines.back().size() >= kPiece) itemLines.emplace_back().reserve(kPiece);
      std::string& lines = itemLines.back();
      lines.append(item.title).append("\t").append(item.link).append("\t");
      lines.append(item.publicationTime).append("\t").append(std::to_string(item.descriptionLength));
      lines.append("\n");
    };
    const InspectResult result =
        InspectDocument(url, document, title, CurrentTimeValue, DefaultDiagnostics(), addLine);
    std::printf("%s\n", std::string(KindName(result.kind)).c_str());
    for (const std::string& lines : itemLines) Print(stdout, lines);
    for (const HarvestedLink& link : result.links) Print(stdout, link.title + "\t" + link.url + "\n");
    if (result.article) ReportArticle(*result.article, url, title);
    return kExitOk;
  }

  // What an article job would make of the page, on standard error.
  void ReportArticle(const ArticleJudgement& article, const std::string& url,
                     const std::optional<std::string>& title) {
    Complain("as an article: date " + (article.date.empty() ? std::string("none") : article.date) +
             (article.date.empty() ? ""
              : article.recent     ? " (recent)"
                                   : " (two days old or more)"));
    Complain("as an article: main text " + std::to_string(article.mainTextLength) + " bytes, threshold " +
             std::to_string(article.mainTextThreshold));
    if (title) {
      Complain("as an article: headline " + *title + (*article.headlineFound ? " found" : " not found"));
    }
    bool recorded = false;
    {
      CLockGuard guard(app_.Locks().database);
      recorded = IsPageRecordedAnywhere(guard, app_.NewsDatabase(), url);
    }
    Complain(std::string("as an article: ") + (recorded ? "already" : "not") + " in the page register");
  }

  const Arguments& args_;
  SilentDiagnostics quiet_;  // the text tools' lines would only clutter a refresh
  DataFolder folder_;
  QtProfile profile_;
  CTerminalStatus status_;
  int dueChannels_ = 0;
  int okChannels_ = 0;
  int failedChannels_ = 0;
  CVelloraApp app_;
};

}  // namespace

int RunCommand(const Arguments& arguments, const std::string& programPath) {
  CliRun run(arguments, programPath);
  return run.Run();
}

}  // namespace quorlane::cli
