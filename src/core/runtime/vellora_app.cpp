// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/runtime/vellora_app.h"

#include "base/messages.h"
#include "base/settings.h"
#include "core/reports/channel_tree.h"
#include "core/reports/title_text.h"
#include "core/runtime/account_sync.h"
#include "core/runtime/channel_counts.h"
#include "core/runtime/list_stars.h"
#include "core/runtime/vellora_app_parts.h"
#include "feeds/feed_date.h"
#include "store/channel_cache.h"
#include "store/channel_options_table.h"
#include "store/statements.h"
#include "store/store_failure.h"
#include "store/sync_tables.h"

namespace quorlane {

namespace {

// Joins the runtime's parts behind one object whose methods mostly forward to them. Construction
// opens the databases and then the search index, and a store that cannot be opened leaves its
// reason in storeError instead of throwing. Scheduler ticks commit the pipeline's items, hand out
// channel results and, once a cycle has ended, apply retention. Commands that change the channels
// write under the database lock and then reload the tree and its counts, reporting the first
// failure. Shutdown stops the workers before it closes the databases.
FeedClock ClockOf(const std::function<int64_t()>& now) {
  if (!now) return CurrentTimeValue;
  return now;
}

}  // namespace

// The parts refer to each other in both directions, so some of these lambdas name a part listed
// further down: upkeep asks the scheduler whether a cycle runs, and the scheduler asks upkeep
// whether it is cleaning. Such a lambda must not be called before construction is complete. The
// options are moved into the member, so the later initialisers read options and not optionsIn.
CVelloraApp::Parts::Parts(Profile& profileIn, StatusSink& statusIn, Options optionsIn)
    : profile(profileIn),
      status(statusIn),
      options(std::move(optionsIn)),
      diagnostics(options.diagnostics != nullptr ? *options.diagnostics : DefaultDiagnostics()),
      failures(diagnostics),
      timeWindow(ReadSetting(profile, settings::kSelectTimeType)),
      search({news, locks.database, locks.view, views.channels, failures, diagnostics}),
      pipeline({locks, news, channels, profile, views, current, downloads, failures, diagnostics,
                ClockOf(options.now), options.holdCommits, [this] { return Cutoff(); }, &search}),
      downloads(locks, profile, statusQueue, status, pipeline.Hooks(), pipeline.Pages(), options.limits,
                diagnostics),
      statusThread(downloads, statusQueue, status),
      loader({locks, news, views, current, timeWindow, ready, failures, diagnostics, ClockOf(options.now),
              [this] { Settle(); }, &starredOnly}),
      display({locks, news, views, profile, {}, options.programPath, [this] { return Cutoff(); }}),
      upkeep({locks, news, channels, views, failures, ClockOf(options.now),
              [this] { return timeWindow.load(); }, [this] { Settle(); },
              [this] { return scheduler.CycleRunning(); }}),
      scheduler({locks, profile, channels, views, downloads, status, ready,
                 [this] { return loader.Loading() || upkeep.Cleaning(); }, failures}) {}

// Clock and window are read anew at each call, so a changed time window counts from the next call
// on.
std::string CVelloraApp::Parts::Cutoff() const { return WindowCutoff(ClockOf(options.now)(), timeWindow); }

// The flush comes before the wait, so that the announcements of the items it commits are waited
// for as well.
void CVelloraApp::Parts::Settle() {
  pipeline.Flush();
  pipeline.AwaitAnnouncements();
}

void CVelloraApp::Parts::OpenStore() {
  // EnsureFolder puts the reason into storeError; the databases then stay closed, and the
  // constructor skips the search index and the retention.
  if (!EnsureFolder(options.folder.path, storeError)) return;
  for (const std::filesystem::path& file :
       {options.folder.ChannelDatabase(), options.folder.NewsDatabase()}) {
    // The engine would only say that it cannot open it, which reads like a permission fault.
    if (std::error_code error; std::filesystem::is_directory(file, error)) {
      storeError = "the store " + file.string() + " is a folder, not a store file";
      return;
    }
  }
  CLockGuard guard(locks.database);
  // The message names the file that would not open, so the user knows which one to look at.
  std::filesystem::path opening = options.folder.ChannelDatabase();
  try {
    channels.Open(opening.string());
    opening = options.folder.NewsDatabase();
    news.Open(opening.string());
    // From here on a failure comes from making tables, which lie in both databases, so the message
    // names the folder instead of one file.
    opening = options.folder.path;
    EnsureStoreTables(guard, news, channels, diagnostics);
    EnsureTable(guard, channels, kChannelCacheTable, IndexPolicy::kWhenMissing, diagnostics);
    // A mark queues its change in its own transaction: the queue must be there before any mark.
    EnsureSyncTables(guard, news, channels);
  } catch (const Ovalith::SQLException& e) {
    storeError = "the store " + opening.string() + " cannot be opened: " + DescribeStoreFailure(e);
    if (!e.EngineMessage().empty()) storeError += " (" + e.EngineMessage() + ")";
  }
}

CVelloraApp::CVelloraApp(Profile& profile, StatusSink& status, Options options)
    : parts_(std::make_unique<Parts>(profile, status, std::move(options))) {
  Parts& p = *parts_;
  p.OpenStore();
  // Opened only after the store, and only if that succeeded; OpenStore has released its guard by
  // now, so the lock is taken again for this call.
  if (p.storeError.empty()) p.search.Open(CLockGuard(p.locks.database), p.options.folder.SearchIndex());
  // The list's columns and order as the window will show them, so that a list load may start
  // before the window is made.
  p.views.newsList.ApplyLayoutString(ReadSetting(p.profile, settings::ListView()));
  SortNewestFirst(p.views.newsList);
  std::string error;
  p.tempFolder = PrivateTempFolder(error);
  // A missing temporary folder does not stop the start: it is written to the diagnostics, and the
  // display is given the empty path.
  if (p.tempFolder.empty()) Diagnose(p.diagnostics, "%s\n", error.c_str());
  p.display.SetTempFolder(p.tempFolder);
  p.statusThread.Start();
  // A failure is recorded with the run's store failures; the store opens all the same.
  if (p.storeError.empty()) (void)ApplyRetention();
}

CVelloraApp::~CVelloraApp() { Shutdown(); }

bool CVelloraApp::StoreOpen() const { return parts_->storeError.empty(); }
const std::string& CVelloraApp::StoreError() const { return parts_->storeError; }

void CVelloraApp::Shutdown() {
  Parts& p = *parts_;
  // The destructor calls this as well, so a second call must do nothing.
  if (p.shutDown) return;
  p.shutDown = true;
  // The order runs from the source of work to the store: first no new jobs, then the downloads
  // end, and only then are the pipeline's held items flushed, so that what the last downloads
  // brought is included. Loader, pipeline and status thread stop before the databases close.
  p.scheduler.Stop();
  p.downloads.Shutdown();
  p.pipeline.Flush();
  p.loader.Shutdown();
  p.pipeline.Stop();
  p.statusThread.Stop();
  CLockGuard guard(p.locks.database);
  // The search part was built with a reference to the news database, so it is closed while that
  // database is still open.
  p.search.Close(guard);
  p.channels.Close();
  p.news.Close();
}

void CVelloraApp::SchedulerTick() {
  Parts& p = *parts_;
  // The commit comes before the question whether results are due, so items committed in this tick
  // can have their results handed out in the same tick.
  p.pipeline.CommitIfDue();
  // Results wait for the commit of the items they count, so that a pause between channels
  // does not cost a commit of its own.
  if (p.pipeline.ResultsDue() && p.scheduler.RefreshAllEnabled()) FinishChannelResults();
  p.scheduler.SchedulerTick();
  // Old read news goes once a cycle has ended, never while one runs.
  if (p.scheduler.CycleRunning()) {
    // Remembers the cycle from one tick to the next. If four ticks see running, running, ended,
    // ended, retention is applied once, on the third.
    p.cycleRan = true;
  } else if (p.cycleRan) {
    p.cycleRan = false;
    (void)ApplyRetention();  // a failure is recorded with the run's store failures
  }
}

void CVelloraApp::JobQueueTick() { parts_->scheduler.JobQueueTick(); }

void CVelloraApp::DownloadsIdle() { parts_->scheduler.HandOverNext(); }

void CVelloraApp::RefreshAll() { parts_->scheduler.RefreshAll(); }
void CVelloraApp::RefreshChannel(int treeRow) { parts_->scheduler.RefreshChannel(treeRow); }
void CVelloraApp::StopRefresh() { parts_->scheduler.Stop(); }
bool CVelloraApp::RefreshAllEnabled() const { return parts_->scheduler.RefreshAllEnabled(); }
bool CVelloraApp::StopEnabled() const { return parts_->scheduler.StopEnabled(); }
bool CVelloraApp::RefreshRequested() const { return parts_->scheduler.RefreshRequested(); }
// Either kind of work is enough: a download worker still running or a list load under way.
bool CVelloraApp::Busy() const { return parts_->downloads.RunningWorkers() > 0 || parts_->loader.Loading(); }

void CVelloraApp::FinishChannelResults() {
  Parts& p = *parts_;
  // The results stay with the pipeline until a refresh of all channels is possible again;
  // SchedulerTick tests the same, but this method can also be called directly.
  if (!p.scheduler.RefreshAllEnabled()) return;
  // Done even when no callback is set: the results are finished either way, and only the reporting
  // is optional.
  const std::vector<ChannelResult> finished = p.pipeline.FinishChannelResults();
  if (!p.options.onChannelResult) return;
  for (const ChannelResult& result : finished) p.options.onChannelResult(result);
}

std::optional<ChannelResult> CVelloraApp::LastResult(std::string_view url) const {
  return parts_->pipeline.Results().Last(url);
}

std::string CVelloraApp::ResultText(const ChannelResult& result) const {
  return parts_->pipeline.ResultText(result);
}

int CVelloraApp::StoredItems() const { return parts_->pipeline.StoredItems(); }
std::vector<std::string> CVelloraApp::StoreFailureMessages() const { return parts_->failures.Messages(); }

void CVelloraApp::ShowAllNews() {
  Parts& p = *parts_;
  // The empty address stands for no single channel. It is set before the load starts because the
  // loader reads the current channel from this shared object and gets no address as an argument.
  // SelectChannel keeps the same order.
  p.current.Set("");
  CReportModel& tree = p.views.channelTree;
  for (int row = 0; row < tree.RowCount(); ++row) tree.SetBold(row, false);
  p.loader.Start(std::nullopt);
  tree.ExpandAll();
}

bool CVelloraApp::SelectChannel(int treeRow) {
  Parts& p = *parts_;
  CReportModel& tree = p.views.channelTree;
  const std::optional<ChannelEntry> channel = p.views.channels.CopyAt(treeRow);
  const std::string address = channel ? channel->address : std::string();
  // A row without a channel, a name or an address is refused, and so is the channel already shown:
  // with A current, choosing A again returns false and starts no load, while choosing B goes on.
  if (!channel || channel->name.empty() || address.empty() || address == p.current.Get()) {
    return false;
  }
  tree.SetBold(treeRow, false);
  p.current.Set(address);
  p.loader.Start(std::nullopt);
  return true;
}

void CVelloraApp::LoadNewsList(std::optional<std::string> search) { parts_->loader.Start(std::move(search)); }

StoreResult CVelloraApp::LoadNewsListNow(const std::optional<std::string>& search) {
  return parts_->loader.LoadNewsList(search);
}

StoreResult CVelloraApp::ListNewsItems(const std::optional<std::string>& search,
                                       const std::function<void(const ListedItem&)>& onRow) {
  return parts_->loader.ListNewsItems(search, onRow);
}

bool CVelloraApp::Loading() const { return parts_->loader.Loading(); }
// Only stores the index. A list already loaded stays as it is until the next load, while Cutoff
// uses the new window at once.
void CVelloraApp::SetTimeWindow(int index) { parts_->timeWindow = index; }
int CVelloraApp::TimeWindow() const { return parts_->timeWindow; }

StoreResult CVelloraApp::ReloadChannelTree() {
  StoreResult tree = ReloadChannelTreeWithoutCounts();
  // The recount runs even when the tree could not be read; if both fail, the tree's error is the
  // one returned.
  StoreResult counts = parts_->upkeep.Recount();
  return tree.Ok() ? counts : tree;
}

StoreResult CVelloraApp::ReloadChannelTreeWithoutCounts() {
  Parts& p = *parts_;
  StoreResult tree = quorlane::ReloadChannelTree(p.channels, p.locks, p.views, p.failures);
  // Another program on the folder may have changed the channels' periods.
  p.scheduler.ReadPeriods();
  return tree;
}

StoreResult CVelloraApp::RecountChannels() { return parts_->upkeep.Recount(); }

MarkResult CVelloraApp::MarkRead(const MarkTarget& target, bool read) {
  return parts_->upkeep.Mark(target, read);
}

StoreRead<bool> CVelloraApp::StarItem(const std::string& url, bool star) {
  return parts_->upkeep.Star(url, star);
}

StoreRead<bool> CVelloraApp::IsStarred(const std::string& url) { return parts_->upkeep.IsStarred(url); }

StoreResult CVelloraApp::ShowListStars() {
  Parts& p = *parts_;
  return quorlane::ShowListStars(p.locks, p.news, p.views.newsList, p.failures, kStarredImage);
}

// The loader holds a pointer to this flag, so setting it starts nothing by itself: the caller has
// to start a load for the list to change.
void CVelloraApp::SetStarredOnly(bool starredOnly) { parts_->starredOnly = starredOnly; }
bool CVelloraApp::StarredOnly() const { return parts_->starredOnly; }

StoreRead<int> CVelloraApp::CountOldNews(int days) { return parts_->upkeep.CountOld(days); }

CleanupResult CVelloraApp::Parts::RemoveOld(int days) {
  // Zero or negative days switch the removal off; the empty result counts as success with nothing
  // removed.
  if (days <= 0) return {};
  // Listed a little later than the removal's cutoff, which is taken after this: the list holds
  // every item it may delete, and Forget keeps what the store still has.
  constexpr int64_t kMargin = 3600;
  std::vector<std::string> candidates;
  {
    CLockGuard guard(locks.database);
    // With 30 days the list reaches up to now + 3600 - 2592000, which is 2588400 seconds ago, an
    // hour later than a cutoff of exactly 30 days.
    candidates = search.RemovalCandidates(
        guard, FormatTimestamp(ClockOf(options.now)() + kMargin - static_cast<int64_t>(days) * 86400));
  }
  CleanupResult result = upkeep.RemoveOld(days);
  // In steps as the removal went, so that the index too never keeps the store for long.
  for (size_t first = 0; result.removed > 0 && first < candidates.size(); first += kUpkeepRowsPerStep) {
    const auto begin = candidates.begin() + static_cast<ptrdiff_t>(first);
    // The guard is a temporary that lives to the end of this statement, so the lock is free
    // between two steps. The last step is shortened to what is left: with two full steps and 7
    // more candidates, the third takes 7.
    search.Forget(CLockGuard(locks.database),
                  {begin, begin + static_cast<ptrdiff_t>(
                                      std::min<size_t>(kUpkeepRowsPerStep, candidates.size() - first))});
  }
  return result;
}

CleanupResult CVelloraApp::RemoveOldNews(int days) {
  Parts& p = *parts_;
  CleanupResult result = p.RemoveOld(days);
  // The list shows stored items only.
  if (result.removed > 0 && p.ready) p.loader.Start(std::nullopt);
  return result;
}

CleanupResult CVelloraApp::ApplyRetention() {
  return parts_->RemoveOld(ReadSetting(parts_->profile, settings::kKeepReadDays));
}

// Runs the given writes under one hold of the database lock and turns a store exception into a
// recorded failure; other exceptions pass through. It opens no transaction itself, so what a
// failure undoes depends on the functions called inside.
StoreResult CVelloraApp::Parts::Write(const std::function<void(const HeldLock<DatabaseLock>&)>& writes) {
  CLockGuard guard(locks.database);
  try {
    writes(guard);
    return {};
  } catch (const Ovalith::SQLException& e) {
    return {failures.Record(e)};
  }
}

void CVelloraApp::Parts::EmptyList() {
  // Takes the view lock alone. The callers come here after Write has returned and so has given up
  // the database lock.
  CLockGuard view(locks.view);
  views.newsList.DeleteAllRows();
}

StoreResult CVelloraApp::DeleteChannel(const std::string& url) {
  Parts& p = *parts_;
  // On a failure nothing is deleted; the tree is reloaded all the same.
  const StoreResult result = p.Write([&](const HeldLock<DatabaseLock>& guard) {
    // A throw skips the calls after it, so the options and validators are forgotten only once the
    // channel's deletion has gone through.
    quorlane::DeleteChannel(guard, p.channels, url);
    ForgetChannelOptions(guard, p.channels, url);
    p.pipeline.ForgetValidators(guard, url);
  });
  StoreResult reload = ReloadChannelTree();
  p.EmptyList();
  // The deletion's own failure goes before one of the reload, as it is what the caller asked
  // about.
  return result.Ok() ? reload : result;
}

StoreResult CVelloraApp::ClearOfflineContent() {
  Parts& p = *parts_;
  // On a failure the news table stays as it was.
  StoreResult result = p.Write([&](const HeldLock<DatabaseLock>& guard) {
    quorlane::ClearOfflineContent(guard, p.news);
    // Reached only if clearing the table did not throw, so the search index is not told of a
    // clearing that failed.
    p.search.Cleared(guard);
    p.pipeline.ForgetValidators(guard);
  });
  p.EmptyList();
  StoreResult counts = p.upkeep.Recount();
  return result.Ok() ? counts : result;
}

StoreResult CVelloraApp::ClearAllChannels() {
  Parts& p = *parts_;
  // On a failure what was deleted stays deleted; the tree shows what is left.
  const StoreResult result = p.Write([&](const HeldLock<DatabaseLock>& guard) {
    DeleteEverything(guard, p.channels, p.news);
    p.search.Emptied(guard);
    ForgetChannelOptions(guard, p.channels);
    p.pipeline.ForgetValidators(guard);
  });
  StoreResult reload = ReloadChannelTree();
  p.EmptyList();
  return result.Ok() ? reload : result;
}

ChannelsAccess& CVelloraApp::Channels() { return parts_->channelsAccess; }

MoveResult CVelloraApp::MoveChannel(const std::string& url, int directory, std::optional<int> from) {
  MoveResult result = quorlane::MoveChannel(parts_->channelsAccess, url, directory, from);
  // A reload failure replaces only a successful move. If the move was refused or failed, its own
  // status and reason are kept.
  if (const StoreResult reload = ReloadChannelTree(); !reload.Ok() && result.status == MoveStatus::kMoved)
    result = {MoveStatus::kStoreFailed, reload.error};
  return result;
}

StoreRead<ChannelOptions> CVelloraApp::ChannelOptionsOf(const std::string& url) {
  return ReadChannelOptions(parts_->channelsAccess, url);
}

OptionsResult CVelloraApp::SetChannelOptions(const std::string& url, const ChannelOptions& options) {
  OptionsResult result = WriteChannelOptions(parts_->channelsAccess, url, options);
  // The scheduler works from periods it has read before, so a saved change needs a new reading to
  // take effect; without a save there is nothing to read again.
  if (result.status == OptionsStatus::kSaved) parts_->scheduler.ReadPeriods();
  return result;
}

StoreRead<bool> CVelloraApp::IsPageRecorded(const std::string& url) {
  StoreRead<bool> read;
  try {
    read.value = parts_->pipeline.IsPageRecorded(url);
  } catch (const Ovalith::SQLException& e) {
    // The value stays false after a failure, so a caller must look at the store result to tell
    // "not recorded" from "could not be read".
    read.store.error = parts_->failures.Record(e);
  }
  return read;
}

SearchResult CVelloraApp::SearchNews(const NewsSearch& search) {
  Parts& p = *parts_;
  std::optional<std::string> since;
  // Without a window no cutoff is passed on. With one, the cutoff is worked out from the search's
  // own window and not from the list's.
  if (search.window) since = WindowCutoff(ClockOf(p.options.now)(), *search.window);
  return p.search.Search(search, since);
}

RebuildResult CVelloraApp::RebuildSearchIndex(const RebuildProgress& progress) {
  return parts_->search.Rebuild(progress);
}

SearchIndexState CVelloraApp::SearchState() {
  Parts& p = *parts_;
  return p.search.State(CLockGuard(p.locks.database));
}

std::optional<AccountSettings> CVelloraApp::AccountOf() const { return ReadAccount(parts_->profile); }

bool CVelloraApp::AddAccount(const AccountSettings& account) {
  // Tested before anything is written, so a refused account leaves the one in the profile
  // untouched.
  if (!IsAccountKind(account.kind) || account.address.empty() || account.user.empty()) return false;
  WriteAccount(parts_->profile, account);
  return true;
}

StoreResult CVelloraApp::RemoveAccount() {
  Parts& p = *parts_;
  // The profile is cleared first and outside Write, so the account is gone from the settings even
  // when forgetting its sync records fails and that failure is returned.
  ClearAccount(p.profile);
  return p.Write([&](const HeldLock<DatabaseLock>& guard) { ForgetSyncAccount(guard, p.news, p.channels); });
}

SyncOutcome CVelloraApp::SyncAccount(std::string_view password) {
  Parts& p = *parts_;
  const std::optional<AccountSettings> account = AccountOf();
  if (!account) return {.failure = SyncFailure::kNoAccount, .message = "no feed server account is set up"};
  if (!StoreOpen()) return {.failure = SyncFailure::kStoreFailed, .message = KeptText(StoreError())};
  // The exchange sets the flag and reads its old value in one step, so of two simultaneous calls
  // just one goes on. It comes after the other two checks, whose early returns would otherwise
  // leave the flag set.
  if (p.syncing.exchange(true)) return {.failure = SyncFailure::kBusy, .message = "a sync runs already"};
  // The context refers to members of Parts, so Parts must outlive the call. The result of a
  // channel's removal is dropped here because Write has already recorded a failed deletion in the
  // failure log.
  SyncOutcome outcome =
      RunAccountSync({.locks = p.locks,
                      .news = p.news,
                      .channels = p.channelsAccess,
                      .profile = p.profile,
                      .views = p.views,
                      .current = p.current,
                      .failures = p.failures,
                      .diagnostics = p.diagnostics,
                      .search = p.search,
                      .now = ClockOf(p.options.now),
                      .countCutoff = [&p] { return p.Cutoff(); },
                      .settle = [&p] { p.Settle(); },
                      .removeChannel = [this](const std::string& url) { (void)DeleteChannel(url); },
                      .accountDirectory = {}},
                     p.channels, *account, password, p.options.limits);
  p.syncing = false;
  // The new channels, counts and states show as a reload shows them.
  const StoreResult tree = ReloadChannelTree();
  // A failure of the sync itself is kept. When a good outcome is replaced, the whole record is
  // new, so its counts go back to 0.
  if (!tree.Ok() && outcome.Ok())
    outcome = {.failure = SyncFailure::kStoreFailed, .message = KeptText(tree.error)};
  if (p.ready) p.loader.Start(std::nullopt);
  return outcome;
}

DisplayResult CVelloraApp::ShowNewsItem(const std::string& url, DisplaySink* sink) {
  return parts_->display.ShowNewsItem(url, sink);
}

namespace {

// Selects the row alone and keeps it in sight; -1 when there is no such row.
int SelectListRow(CReportModel& list, int target) {
  // Only the upper end is tested, as both callers pass 0 or more. With 10 rows and row 9 selected
  // the next target is 10, so the result is -1 and the selection stays.
  if (target >= list.RowCount()) return -1;
  list.SelectOnly(target);
  list.EnsureVisible(target);
  return target;
}

}  // namespace

int CVelloraApp::PreviousNewsRow() {
  CReportModel& list = parts_->views.newsList;
  const int selected = list.FirstSelected();
  // Row 5 gives 4; row 0 or no selection gives 0, which an empty list then turns into -1.
  return SelectListRow(list, selected <= 0 ? 0 : selected - 1);
}

int CVelloraApp::NextNewsRow() {
  CReportModel& list = parts_->views.newsList;
  const int selected = list.FirstSelected();
  // No selection is a negative number and leads to row 0, not to the row after it.
  return SelectListRow(list, selected < 0 ? 0 : selected + 1);
}

// The references handed out from here on point into Parts, or to what it was given, and stay
// usable after Shutdown, which stops and closes the parts without destroying them.
ViewModels& CVelloraApp::Views() { return parts_->views; }
CCurrentChannel& CVelloraApp::Current() { return parts_->current; }
bool CVelloraApp::Ready() const { return parts_->ready; }
const DataFolder& CVelloraApp::Folder() const { return parts_->options.folder; }
Profile& CVelloraApp::Settings() { return parts_->profile; }
DiagnosticsSink& CVelloraApp::Diagnostics() { return parts_->diagnostics; }
const std::filesystem::path& CVelloraApp::TempFolder() const { return parts_->tempFolder; }

}  // namespace quorlane
