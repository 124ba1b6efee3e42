// SPDX-License-Identifier: GPL-3.0-or-later
#include <strings.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "base/ascii.h"
#include "base/url_credentials.h"
#include "cli/cli_run.h"
#include "cli/record_fields.h"
#include "core/commands/settings_check.h"
#include "core/display/style_sheet.h"

namespace quorlane::cli {

namespace {

// The same two ticks as the desktop program's 100 ms timers; a terminal run need not wait as
// long between them, and the cycle counts ticks, not time. The wait ends early when the last
// download ends, so the next channel is handed over at once.
constexpr auto kTick = std::chrono::milliseconds(10);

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

}  // namespace

void CCliRun::ChannelEnded(const ChannelResult& result) {
  (result.Failed() ? failedChannels_ : okChannels_)++;
  if (refreshRecords_) {
    const std::string url = MaskUrlPassword(result.url), stored = std::to_string(result.itemsStored);
    const std::string text = app_.ResultText(result);
    const std::array<std::string_view, 6> cells{result.name, url,  result.Failed() ? "N" : "Y",
                                                stored,      text, result.at};
    refreshRecords_->Write(cells);
  } else {
    status_.Report((result.name.empty() ? result.url : result.name) + ": " + app_.ResultText(result));
  }
  status_.SetChannelProgress(okChannels_ + failedChannels_, dueChannels_);
}
int CCliRun::Refresh() {
  if (const auto timeout = args_.Option("timeout")) {
    const std::optional<int> seconds = WholeNumber(*timeout);
    if (!seconds || *seconds <= 0) return Fail("--timeout takes a whole number of seconds", kExitUsage);
  }
  if (const StoreResult result = LoadTreeAndList(app_); !result.Ok()) return Fail(Gb(result.error));
  const bool one = !args_.positional.empty();
  const CChannelList& channels = app_.Views().channels;
  if (one) {
    const auto channel = Channel(Positional(0));
    if (!channel) return kExitFailed;
    const std::optional<ChannelEntry> shown = channels.CopyOf(channel->url);
    app_.RefreshChannel(shown ? shown->row : -1);
    dueChannels_ = 1;
  } else {
    for (const ChannelEntry& shown : channels.CopyAll()) {
      if (!shown.address.empty()) ++dueChannels_;
    }
    app_.RefreshAll();
  }
  if (format_) refreshRecords_.emplace(stdout, *format_, record_fields::kChannelResult);
  status_.SetChannelProgress(0, dueChannels_);
  // The ticks run until the cycle (or the one channel's downloads) has ended.
  do {
    app_.SchedulerTick();
    app_.JobQueueTick();
    status_.AwaitDownloadsIdle(kTick);
  } while (!app_.RefreshAllEnabled() || (!one && app_.RefreshRequested()));
  app_.FinishChannelResults();
  app_.Shutdown();
  status_.EndLine();
  if (refreshRecords_) {
    refreshRecords_.reset();  // the records hold what the summary would say
  } else {
    std::printf("%d channels ok, %d failed, %d new items stored\n", okChannels_, failedChannels_,
                app_.StoredItems());
  }
  const bool stored = ReportStoreFailures();
  return failedChannels_ > 0 || !stored ? kExitFailed : kExitOk;
}
// Every cause of a failed statement once; false when there was any: the run has not done all
// its work.
bool CCliRun::ReportStoreFailures() {
  const std::vector<std::string> failures = app_.StoreFailureMessages();
  for (const std::string& message : failures) Complain(Gb(message));
  return failures.empty();
}
int CCliRun::List() {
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
  app_.SetStarredOnly(args_.Flag("starred"));
  // The rows name their channels' paths; no count is printed.
  const StoreResult tree = app_.ReloadChannelTreeWithoutCounts();
  const bool unreadOnly = args_.Flag("unread");
  CRecordWriter records = Records(record_fields::kListItem);
  const StoreResult listed = app_.ListNewsItems(search, [&](const ListedItem& item) {
    if (unreadOnly && !item.unread) return;
    const std::array<std::string_view, 5> cells{item.unread ? "N" : "Y", item.title, item.path,
                                                item.published, item.url};
    records.Write(cells);
  });
  // The rows read before a read error are listed, then the error ends the command.
  const StoreResult& loaded = tree.Ok() ? listed : tree;
  return loaded.Ok() ? kExitOk : Fail(Gb(loaded.error));
}
int CCliRun::Show() {
  const std::string url = Gb(TrimmedWhiteSpace(Positional(0)));
  if (const StoreResult tree = app_.ReloadChannelTree(); !tree.Ok()) return Fail(Gb(tree.error));
  const DisplayResult shown = app_.ShowNewsItem(url, nullptr);
  if (shown.outcome == DisplayOutcome::kFailed) return Fail(Gb(shown.error));
  if (shown.outcome != DisplayOutcome::kShown) return Fail("no stored item has the address " + url);
  std::ifstream page(DisplayFilesIn(app_.TempFolder()).page, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(page)), std::istreambuf_iterator<char>());
  if (!page.good() && !page.eof()) return Fail("cannot read the page file");
  Print(stdout, DeclaredUtf8(StandAlonePage(bytes, url)));
  return kExitOk;
}
int CCliRun::Clear() {
  if (const StoreResult result = app_.ClearOfflineContent(); !result.Ok()) return Fail(Gb(result.error));
  return kExitOk;
}
int CCliRun::Mark(bool read) {
  const std::optional<std::string> channel = args_.Option("channel");
  const std::optional<std::string> directory = args_.Option("dir");
  const bool all = args_.Flag("all");
  const int named =
      (args_.positional.empty() ? 0 : 1) + (channel ? 1 : 0) + (directory ? 1 : 0) + (all ? 1 : 0);
  if (named != 1) return Fail("give item addresses, or one of --channel, --dir and --all", kExitUsage);
  MarkTarget target = MarkTarget::All();
  if (channel) {
    const auto match = Channel(*channel);
    if (!match) return kExitFailed;
    target = MarkTarget::Channels({match->url});
  } else if (directory) {
    // 0 is the top level, which holds every channel.
    const std::optional<int> number = WholeNumber(*directory) == 0 ? 0 : Directory(directory);
    if (!number) return kExitFailed;
    target = MarkTarget::Directory(*number);
  } else if (!all) {
    std::vector<std::string> urls;
    for (const std::string& url : args_.positional) urls.push_back(Gb(TrimmedWhiteSpace(url)));
    target = MarkTarget::Items(std::move(urls));
  }
  const MarkResult marked = app_.MarkRead(target, read);
  if (!marked.store.Ok()) {
    StoreFailed(marked.store);
    return kExitFailed;
  }
  for (const std::string& url : marked.notStored) Complain("no stored item has the address " + url);
  std::printf("%d %s marked %s\n", marked.changed, marked.changed == 1 ? "item" : "items",
              read ? "read" : "unread");
  return marked.notStored.empty() ? kExitOk : kExitFailed;
}
int CCliRun::Star(bool star) {
  const std::string url = Gb(TrimmedWhiteSpace(Positional(0)));
  const StoreRead<bool> changed = app_.StarItem(url, star);
  if (!changed.store.Ok()) {
    StoreFailed(changed.store);
    return kExitFailed;
  }
  if (changed.value) return kExitOk;
  // Nothing changed: an item already so is no fault, an address without one is.
  const StoreRead<bool> starred = app_.IsStarred(url);
  if (!starred.store.Ok()) {
    StoreFailed(starred.store);
    return kExitFailed;
  }
  if (star && !starred.value) return Fail("no stored item has the address " + url);
  if (!star) return Fail("no starred item has the address " + url);
  return kExitOk;
}
int CCliRun::Cleanup() {
  const std::optional<std::string> given = args_.Option("older-than");
  const std::optional<int> days = given ? WholeNumber(*given) : std::nullopt;
  if (!days || *days <= 0) return Fail("--older-than takes a whole number of days, 1 or more", kExitUsage);
  if (args_.Flag("dry-run")) {
    const StoreRead<int> count = app_.CountOldNews(*days);
    if (!count.store.Ok()) {
      StoreFailed(count.store);
      return kExitFailed;
    }
    std::printf("%d %s would be deleted\n", count.value, count.value == 1 ? "item" : "items");
    return kExitOk;
  }
  const CleanupResult removed = app_.RemoveOldNews(*days);
  if (!removed.store.Ok()) StoreFailed(removed.store);
  if (removed.refused) return Fail("a refresh runs; nothing was deleted");
  std::printf("%d %s deleted%s\n", removed.removed, removed.removed == 1 ? "item" : "items",
              removed.vacuumed ? ", the store file compacted" : "");
  return removed.store.Ok() ? kExitOk : kExitFailed;
}
}  // namespace quorlane::cli
