// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/diagnostics.h"
#include "base/profile.h"
#include "base/status_sink.h"
#include "base/transfer_limits.h"
#include "core/commands/channel_commands.h"
#include "core/commands/channel_options.h"
#include "core/display/display_sink.h"
#include "core/reports/views.h"
#include "core/runtime/commit_holding.h"
#include "core/runtime/data_folder.h"
#include "core/runtime/listed_item.h"
#include "core/runtime/refresh_results.h"
#include "core/runtime/search_records.h"
#include "core/runtime/store_result.h"
#include "core/runtime/sync_records.h"
#include "core/runtime/upkeep_records.h"

namespace quorlane {

struct ChannelsAccess;

// The application core that a front end creates: both databases, the shared locks, the
// download side with its queues and status thread, the news pipeline, the two report models,
// the scheduler, the list loader and the display. Everything runs from it; the front end
// drives the two ticks, calls its commands and draws the reports.
class CVelloraApp final {
 public:
  struct Options {
    DataFolder folder = {};
    std::string programPath = {};  // the program's full file name
    TransferLimits limits = {};    // tests shorten the time-outs
    // Seconds since the epoch; tests fix the clock. Empty: the system clock.
    std::function<int64_t()> now = {};
    DiagnosticsSink* diagnostics = nullptr;  // the text tools' lines; null: standard error
    // Hears each channel's result when everything the channel caused has ended, on the thread
    // that runs the scheduler tick.
    std::function<void(const ChannelResult&)> onChannelResult = {};
    // Stored items committed by age or count rather than document by document.
    std::optional<CommitHolding> holdCommits = std::nullopt;
  };

  // Opens (or creates) both databases and their tables and starts the status thread. A
  // store that fails to open leaves the program running, every database step failing cleanly.
  CVelloraApp(Profile& profile, StatusSink& status, Options options);
  ~CVelloraApp();
  CVelloraApp(const CVelloraApp&) = delete;
  CVelloraApp& operator=(const CVelloraApp&) = delete;

  bool StoreOpen() const;
  const std::string& StoreError() const;  // why the store is not open

  // The two 100 ms ticks. The scheduler tick first commits held items that are due and then,
  // with no items held, ends the results of the channels whose downloads have all ended.
  void SchedulerTick();
  void JobQueueTick();
  // Told when no download worker runs any more (StatusSink::StopTrayAnimation): the refresh
  // goes on to its next channel at once. Same thread as the ticks.
  void DownloadsIdle();

  // --- Refreshing.
  // Starts a refresh cycle of every channel at the next tick.
  void RefreshAll();
  // Refreshes the channel of one tree row.
  void RefreshChannel(int treeRow);
  // Ends the cycle: no more channels are handed out and the running downloads stop.
  void StopRefresh();
  bool RefreshAllEnabled() const;
  bool StopEnabled() const;
  // Whether a cycle has been asked for and not begun.
  bool RefreshRequested() const;
  // Whether downloads run or a list load is under way.
  bool Busy() const;
  // Ends the open channel results when nothing waits or runs, after committing every held
  // item: each is kept as its channel's last, written to the channel database and handed to
  // onChannelResult.
  void FinishChannelResults();
  // The last result of a channel refreshed in this run.
  std::optional<ChannelResult> LastResult(std::string_view url) const;
  // The text a finished result is kept and shown with in the tree: DescribeChannelResult, with
  // ", mostly Traditional Chinese: try --convert t2s" added when the channel converts nothing
  // and the items that refresh stored are mostly Traditional Chinese.
  std::string ResultText(const ChannelResult& result) const;
  // Items that this run's downloads stored and committed.
  int StoredItems() const;
  // Every store failure of this run, one line per cause.
  std::vector<std::string> StoreFailureMessages() const;

  // --- The news list.
  // Show all news: every channel, counts and bold reset, a new list load.
  void ShowAllNews();
  // A click on a channel row of the tree: its news only. False when the row is a directory
  // or the channel already shown (nothing changes then).
  bool SelectChannel(int treeRow);
  // A new list load with the current channel and time window; a search text narrows it.
  void LoadNewsList(std::optional<std::string> search);
  // The same load, run on the calling thread to its end.
  StoreResult LoadNewsListNow(const std::optional<std::string>& search);
  // The rows the list would show, in its order, each handed to onRow as it is read; the list
  // itself stays as it is.
  StoreResult ListNewsItems(const std::optional<std::string>& search,
                            const std::function<void(const ListedItem&)>& onRow);
  bool Loading() const;
  // The window of the next loads and of the tree counts (the front end stores the user's choice).
  void SetTimeWindow(int index);
  int TimeWindow() const;
  // A view filter for the next loads and listings: only starred items, whatever the window
  // (still narrowed by the current channel and a search text). Off at start.
  void SetStarredOnly(bool starredOnly);
  bool StarredOnly() const;
  // The previous or next row of the news list, selected alone; -1 when there is none.
  int PreviousNewsRow();
  int NextNewsRow();

  // --- Channels and stored news.
  // Rebuilds the tree from the channel database: each channel shows the state image and the text
  // (ChannelEntry::lastResult) of its last kept refresh result, and the store's counts.
  StoreResult ReloadChannelTree();
  // The same tree with the counts left empty, for a front end that shows no counts (the items'
  // channel paths and names): the counts' grouped scan of every item is skipped.
  StoreResult ReloadChannelTreeWithoutCounts();
  // Every channel's total and unread counts in the tree set to the store's for the current
  // window, whatever list is loaded (one grouped select). Loads, marks, deletes, clears and
  // removals of old news do this themselves; a front end calls it when the window's start has
  // moved on (the counts of new items are raised as they are announced).
  StoreResult RecountChannels();
  // Delete a channel (its stored news stays) and clear every stored item but the starred ones;
  // both forget what the channels' last downloads left for conditional requests.
  StoreResult DeleteChannel(const std::string& url);
  StoreResult ClearOfflineContent();
  // Deletes every channel, directory and stored item, then reloads the tree.
  StoreResult ClearAllChannels();
  // The channel database for the subscription commands (core/commands/channel_commands.h).
  ChannelsAccess& Channels();
  // Files a channel under another directory (core/commands/channel_commands.h, MoveChannel),
  // then reloads the tree.
  MoveResult MoveChannel(const std::string& url, int directory, std::optional<int> from = std::nullopt);
  // What a channel chose for itself: its refresh period and its conversion of Traditional
  // Chinese (nothing chosen: the settings). Setting them tells the scheduler at once, and the
  // next document of the channel is converted so; a channel's options go with the channel when
  // it is deleted.
  StoreRead<ChannelOptions> ChannelOptionsOf(const std::string& url);
  OptionsResult SetChannelOptions(const std::string& url, const ChannelOptions& options);
  // Whether a page has been fetched before, by any channel.
  StoreRead<bool> IsPageRecorded(const std::string& url);

  // --- Read marks, stars and old news. Each call may take long (a mark of all of a million
  // items): a front end runs it off its own thread, never between the ticks' locks. Each waits
  // for the store and keeps stores, list loads and displays out meanwhile.
  // Marks the target's items read (or unread, read = false) in the store, in one transaction;
  // then the list rows of the changed items show their new state (image, bold, preview depth, as
  // a display marks one) and the tree counts become the store's. changed counts the items whose
  // state changed.
  MarkResult MarkRead(const MarkTarget& target, bool read = true);
  // Stars or unstars a stored item (value: whether that changed anything: false for an item
  // already so, or an address with no stored item). Stars live in a table of their own in the
  // news database; a starred item is kept by ClearOfflineContent and by the removal of old news.
  StoreRead<bool> StarItem(const std::string& url, bool star = true);
  StoreRead<bool> IsStarred(const std::string& url);
  // The state image of a list row whose item is starred.
  static constexpr int kStarredImage = 1;
  // Every row of the news list shows whether its item is starred (kStarredImage or none); a front
  // end runs it after each list load and each star, off its own thread.
  StoreResult ShowListStars();
  // How many items RemoveOldNews(days) would remove now: the read, unstarred items published more
  // than days days ago (0 for days <= 0).
  StoreRead<int> CountOldNews(int days);
  // Removes those items in one statement (the register of fetched pages keeps its rows, so none
  // is fetched again) and recounts the tree; refused while a refresh cycle runs, and the scheduler
  // starts none meanwhile. The news file is rebuilt smaller when more than a quarter of it is
  // free. A loaded list is loaded again.
  CleanupResult RemoveOldNews(int days);
  // RemoveOldNews with the "KeepReadDays" setting (0: nothing). The runtime applies it at start
  // and on the scheduler tick after each refresh cycle has ended.
  CleanupResult ApplyRetention();

  // --- Full-text search over the titles and texts of the stored news, in an index of its own
  // beside the store (DataFolder::SearchIndex), kept in step with it. Each call may take long (a
  // rebuild of a million items): a front end runs it off its own thread.
  // The stored items whose title or text holds every word of search.text, best first (bm25,
  // newer first on ties). An index that is missing, damaged, old or unfinished is rebuilt first.
  SearchResult SearchNews(const NewsSearch& search);
  // Empties the index and indexes every stored item again; progress hears how far it is, on
  // the calling thread, with no lock held.
  RebuildResult RebuildSearchIndex(const RebuildProgress& progress = {});
  // Whether the index is ready, wants the rebuild that the next search runs, or is unavailable.
  SearchIndexState SearchState();

  // --- A feed server's account (Google Reader API or Tiny Tiny RSS). Its channels stand in a
  // directory named after it; its items are stored as a feed's; marks and stars of its items
  // wait in the store (sync_queue, written in the mark's own transaction) until a sync sends
  // them. The password is the front end's to keep and is never stored here.
  std::optional<AccountSettings> AccountOf() const;
  // Sets the account up in the settings; false for an unknown kind or an empty address or user.
  // Another server or user starts over at the next sync.
  [[nodiscard]] bool AddAccount(const AccountSettings& account);
  // Forgets the account, what it brought and its waiting changes; its channels and items stay
  // as local ones.
  StoreResult RemoveAccount();
  // Sends the waiting changes, then takes the server's feeds, new items and states. It may take
  // long and runs on the calling thread: a front end runs it off its own thread. No lock is
  // held during a network call; the view lock is only ever taken inside the database lock.
  SyncOutcome SyncAccount(std::string_view password);

  // Shows one item; returns the outcome of the display.
  DisplayResult ShowNewsItem(const std::string& url, DisplaySink* sink);

  ViewModels& Views();
  CCurrentChannel& Current();
  bool Ready() const;
  const DataFolder& Folder() const;
  Profile& Settings();
  DiagnosticsSink& Diagnostics();
  const std::filesystem::path& TempFolder() const;

  // Stops handing out jobs and waits for every worker, announcement, list load and display;
  // then closes both databases. Also run by the destructor.
  void Shutdown();

  // The parts behind the front door (core/runtime/vellora_app_parts.h); tests reach them
  // through tests/support.
  struct Parts;
  friend Parts& InsideOf(CVelloraApp& app);

 private:
  std::unique_ptr<Parts> parts_;
};

}  // namespace quorlane
