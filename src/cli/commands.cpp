// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commands.h"

#include <chrono>

#include "base/ascii.h"
#include "cli/cli_run.h"
#include "core/commands/settings_check.h"

namespace quorlane::cli {

namespace {

// A refresh commits its stored items in batches rather than with a disk sync per channel; a run
// killed meanwhile loses at most one batch, which the next refresh stores again.
constexpr CommitHolding kCommitEvery{std::chrono::milliseconds(500), 1000};

// The limits of a refresh: --timeout bounds the connection and a stalled transfer.
TransferLimits RefreshLimits(const Arguments& arguments) {
  TransferLimits limits;
  if (const auto timeout = arguments.Option("timeout")) {
    // A value that is no positive number leaves the defaults in place without a word, as this runs
    // while CliRun is still being built; Refresh tests the value again and reports it.
    if (const auto seconds = WholeNumber(*timeout); seconds && *seconds > 0) {
      limits.connectTimeout = std::chrono::seconds(*seconds);
      limits.lowSpeedTime = std::chrono::seconds(*seconds);
    }
  }
  return limits;
}

}  // namespace

StoreResult LoadTreeAndList(CVelloraApp& app, const std::optional<std::string>& search) {
  StoreResult tree = app.ReloadChannelTree();
  StoreResult list = app.LoadNewsListNow(search);
  return tree.Ok() ? list : tree;
}

CCliRun::CCliRun(const Arguments& arguments, const std::string& programPath)
    : args_(arguments),
      folder_(ResolveDataFolder(arguments.dataDir)),
      profile_(folder_.isExplicit ? CQtProfile(folder_.SettingsFile().string()) : CQtProfile()),
      status_(stderr, arguments.verbose),
      app_(profile_, status_,
           {.folder = folder_,
            .programPath = programPath,
            .limits = RefreshLimits(arguments),
            .diagnostics = &quiet_,
            .onChannelResult = [this](const ChannelResult& result) { ChannelEnded(result); },
            .holdCommits = kCommitEvery}) {}

int CCliRun::Run() {
  if (const auto format = args_.Option("format")) {
    format_ = RecordFormatNamed(*format);
    if (!format_) return Fail("--format takes tsv or json", kExitUsage);
  }
  if (const auto damage = profile_.TakeDamage()) Complain(Gb(DescribeDamagedSettings(*damage)));
  if (args_.command == "settings") return Settings();
  if (!app_.StoreOpen()) return Fail(Gb(app_.StoreError()));
  const int code = RunStoreCommand();
  // A command that stopped at a failed statement has not done its work, whatever it was asked.
  return storeFailed_ ? kExitFailed : code;
}
int CCliRun::RunStoreCommand() {
  const std::string& c = args_.command;
  if (c == "subscribe") return Subscribe();
  if (c == "unsubscribe") return Unsubscribe();
  if (c == "mkdir") return MakeDirectory();
  if (c == "rmdir") return RemoveDirectory();
  if (c == "dirs") return Directories();
  if (c == "move") return Move();
  if (c == "channel-options") return Options();
  if (c == "channels") return Channels();
  if (c == "refresh") return Refresh();
  if (c == "list") return List();
  if (c == "search") return Search();
  if (c == "reindex") return Reindex();
  if (c == "show") return Show();
  if (c == "import-opml") return ImportOpml();
  if (c == "export-opml") return ExportOpml();
  if (c == "clear") return Clear();
  if (c == "mark-read" || c == "mark-unread") return Mark(c == "mark-read");
  if (c == "star" || c == "unstar") return Star(c == "star");
  if (c == "cleanup") return Cleanup();
  if (c == "account") return Account();
  if (c == "sync") return Sync();
  return Inspect();
}
// Says why a statement failed; the command ends with a failure.
std::nullopt_t CCliRun::StoreFailed(const StoreResult& store) {
  Complain(StoreFailureLine(store.error));
  storeFailed_ = true;
  return std::nullopt;
}
std::string CCliRun::StoreFailureLine(const std::string& error) const {
  return Gb("the store in " + folder_.path.string() + " failed: " + error);
}
// A directory given on the command line: 0 (the top level) or an existing directory.
std::optional<int> CCliRun::Directory(const std::optional<std::string>& given) {
  if (!given) return 0;
  const std::optional<int> number = WholeNumber(*given);
  if (number && *number >= 0) {
    const StoreRead<bool> exists = DirectoryExists(Access(), *number);
    if (!exists.store.Ok()) return StoreFailed(exists.store);
    if (exists.value) return *number;
  }
  Complain("no directory has the id " + Gb(*given));
  return std::nullopt;
}
// The channel named by an address or a name; nothing (after saying why) when there is no
// such channel or the name is ambiguous.
std::optional<ChannelMatch> CCliRun::Channel(const std::string& given) {
  const std::string text = Gb(TrimmedWhiteSpace(given));
  ChannelLookup lookup = FindChannel(Access(), text);
  if (!lookup.store.Ok()) return StoreFailed(lookup.store);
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
int RunCommand(const Arguments& arguments, const std::string& programPath) {
  CCliRun run(arguments, programPath);
  return run.Run();
}

}  // namespace quorlane::cli
