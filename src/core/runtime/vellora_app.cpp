#include "core/runtime/vellora_app.h"

#include "base/settings.h"
#include "core/reports/channel_tree.h"
#include "core/runtime/announce.h"
#include "core/runtime/result_intake.h"
#include "feeds/feed_date.h"
#include "store/channel_cache.h"
#include "store/statements.h"
#include "store/store_failure.h"

namespace quorlane {

CVelloraApp::CVelloraApp(Profile& profile, StatusSink& status, Options options)
    : profile_(profile),
      status_(status),
      options_(std::move(options)),
      diagnostics_(options_.diagnostics != nullptr ? *options_.diagnostics : DefaultDiagnostics()),
      failures_(diagnostics_),
      timeWindow_(ReadSetting(profile, settings::kSelectTimeType)),
      pages_(news_, locks_.database, diagnostics_),
      batch_(
          news_, locks_.database, failures_,
          [this](const NewsItemRecord& record) {
            ++storedItems_;
            results_.ItemStored(record.source);
            announcements_.Post(
                [this, record] { quorlane::AnnounceNewsItem(locks_.view, views_, current_, record); });
          },
          options_.holdCommits, std::chrono::steady_clock::now,
          [this](const std::function<void()>& work) {
            InChannelTransaction([&](const HeldLock<DatabaseLock>&) { work(); });
          }),
      store_({locks_, news_, profile_,
              [this](std::string_view title, std::string_view source, std::string_view url,
                     std::string_view time) { downloads_.StartDownload(title, source, url, time); },
              *this, diagnostics_}),
      dispatcher_({store_,
                   [this](std::string_view title, std::string_view source, std::string_view url,
                          std::string_view time) {
                     results_.LinkHarvested(source);
                     downloads_.StartDownload(title, source, url, time);
                   },
                   options_.now, diagnostics_}),
      downloads_(locks_, profile_, statusQueue_, status_, *this, pages_, options_.limits, diagnostics_),
      statusThread_(downloads_, statusQueue_, status_),
      loader_({locks_, news_, views_, current_, timeWindow_, ready_, failures_, diagnostics_, options_.now}),
      display_({locks_, news_, views_, profile_, {}, options_.programPath}),
      scheduler_({locks_, profile_, channels_, views_, downloads_, status_, ready_,
                  [this] { return loader_.Loading(); }, failures_}) {
  OpenStore();
  // The list's columns and order as the window will show them, so that a list load may start
  // before the window is made.
  views_.newsList.ApplyLayoutString(ReadSetting(profile_, settings::ListView()));
  SortNewestFirst(views_.newsList);
  std::string error;
  tempFolder_ = PrivateTempFolder(error);
  if (tempFolder_.empty()) Diagnose(diagnostics_, "%s\n", error.c_str());
  display_.SetTempFolder(tempFolder_);
  statusThread_.Start();
}

CVelloraApp::~CVelloraApp() { Shutdown(); }

void CVelloraApp::OpenStore() {
  if (!EnsureFolder(options_.folder.path, storeError_)) return;
  for (const std::filesystem::path& file :
       {options_.folder.ChannelDatabase(), options_.folder.NewsDatabase()}) {
    // The engine would only say that it cannot open it, which reads like a permission fault.
    if (std::error_code error; std::filesystem::is_directory(file, error)) {
      storeError_ = "the store " + file.string() + " is a folder, not a store file";
      return;
    }
  }
  CLockGuard guard(locks_.database);
  // The message names the file that would not open, so the user knows which one to look at.
  std::filesystem::path opening = options_.folder.ChannelDatabase();
  try {
    channels_.Open(opening.string());
    opening = options_.folder.NewsDatabase();
    news_.Open(opening.string());
    opening = options_.folder.path;
    EnsureStoreTables(guard, news_, channels_, diagnostics_);
    EnsureTable(guard, channels_, kChannelCacheTable, IndexPolicy::kWhenMissing, diagnostics_);
  } catch (const Ovalith::SQLException& e) {
    storeError_ = "the store " + opening.string() + " cannot be opened: " + DescribeStoreFailure(e);
    if (!e.EngineMessage().empty()) storeError_ += " (" + e.EngineMessage() + ")";
  }
}

void CVelloraApp::Shutdown() {
  if (shutDown_) return;
  shutDown_ = true;
  scheduler_.Stop();
  downloads_.Shutdown();
  batch_.Flush();
  loader_.Shutdown();
  announcements_.Stop();
  statusThread_.Stop();
  CLockGuard guard(locks_.database);
  channels_.Close();
  news_.Close();
}

void CVelloraApp::TakeDocument(DownloadJob& job) {
  const std::string_view body = job.body ? std::string_view(*job.body) : kTransferErrorText;
  // The items of a feed go into one transaction. Other pages store at most one item, and
  // their link harvest pauses between links, which must not hold a transaction open.
  std::optional<CStoreBatch::Scope> batch;
  if (LooksLikeFeed(body)) batch.emplace(batch_);
  const int result = dispatcher_.DispatchDocument(job.title, job.source, job.url, job.publicationTime, body,
                                                  job.contentType);
  MarkChannelState(views_.channelTree, job.url, result);
  if (job.title.empty()) results_.DocumentRead(job.source, result);
  if (!job.title.empty() || !job.body) return;
  // What a conditional request may skip must be on disk first: a run killed before the
  // commit downloads the channel again in full.
  batch_.AfterCommit([this, url = job.url, validators = job.validators, result](bool committed) {
    try {
      if (validators.Empty() || !committed) {
        CLockGuard guard(locks_.database);
        ForgetChannelCache(guard, channels_, url);
      } else {
        StoreChannelCache(channels_, locks_.database, url,
                          {validators.etag, validators.lastModified, result});
      }
    } catch (const Ovalith::SQLException& e) {
      // The next download of the channel is then an unconditional one.
      Diagnose(diagnostics_, "validators of %s not kept: %s\n", url.c_str(), e.what());
    }
  });
}

HttpValidators CVelloraApp::ChannelValidators(const DownloadJob& job) {
  CLockGuard guard(locks_.database);
  try {
    if (auto row = SelectChannelCache(guard, channels_, job.url)) return {row->etag, row->lastModified};
  } catch (const Ovalith::SQLException& e) {
    // Asked for unconditionally.
    Diagnose(diagnostics_, "validators of %s not read: %s\n", job.url.c_str(), e.what());
  }
  return {};
}

void CVelloraApp::TakeNotModified(DownloadJob& job) {
  std::optional<ChannelCacheRow> row;
  {
    CLockGuard guard(locks_.database);
    try {
      row = SelectChannelCache(guard, channels_, job.url);
    } catch (const Ovalith::SQLException& e) {
      // The channel keeps the state it has.
      Diagnose(diagnostics_, "state of %s not read: %s\n", job.url.c_str(), e.what());
    }
  }
  // Unchanged: the state of a document read as before that brought no new item.
  if (!row) return;
  MarkChannelState(views_.channelTree, job.url, row->result);
  results_.DocumentUnchanged(job.source, row->result);
}

void CVelloraApp::AfterDownload(DownloadJob& job) {
  if (job.title.empty()) results_.ChannelFetched(job.source, job.outcome);
  pages_.RecordPage(job.url, job.source);
  downloads_.PostJobCount();
  downloads_.StartQueueHead();
}

void CVelloraApp::AnnounceNewsItem(const NewsItemRecord& record) { batch_.Stored(record); }

void CVelloraApp::StoreFailed(const Ovalith::SQLException& failure) { batch_.Failed(failure); }

void CVelloraApp::SchedulerTick() {
  batch_.CommitIfDue();
  // Results wait for the commit of the items they count, so that a pause between channels
  // does not cost a commit of its own.
  if (results_.HasOpen() && !batch_.Open() && scheduler_.RefreshAllEnabled()) FinishChannelResults();
  scheduler_.SchedulerTick();
}

void CVelloraApp::FinishChannelResults() {
  if (!scheduler_.RefreshAllEnabled()) return;
  batch_.Flush();
  const std::vector<ChannelResult> finished =
      results_.FinishOpen(FormatTimestamp(options_.now()), [this](std::string_view url) {
        CLockGuard view(locks_.view);
        const ReportModel& tree = views_.channelTree;
        for (int row = 0; row < tree.RowCount(); ++row) {
          if (tree.Text(row, tree_column::kAddress) == url) return tree.Text(row, tree_column::kName);
        }
        return std::string();
      });
  InChannelTransaction([&](const HeldLock<DatabaseLock>& guard) {
    for (const ChannelResult& result : finished) {
      try {
        SaveChannelResult(guard, channels_, {result.url, DescribeChannelResult(result), result.at});
      } catch (const Ovalith::SQLException& e) {
        // The result stays in memory; the table keeps the one before.
        Diagnose(diagnostics_, "result of %s not saved: %s\n", result.url.c_str(), e.what());
      }
    }
  });
  if (!options_.onChannelResult) return;
  for (const ChannelResult& result : finished) options_.onChannelResult(result);
}

void CVelloraApp::InChannelTransaction(const std::function<void(const HeldLock<DatabaseLock>&)>& writes) {
  CLockGuard guard(locks_.database);
  bool own = false;
  if (channels_.IsOpen() && !channels_.InTransaction()) {
    try {
      BeginTransaction(guard, channels_);
      own = true;
    } catch (const Ovalith::SQLException& e) {
      failures_.Record(e);  // the writes go one statement at a time
    }
  }
  writes(guard);
  if (!own || !channels_.InTransaction()) return;
  try {
    CommitTransaction(guard, channels_);
  } catch (const Ovalith::SQLException& e) {
    failures_.Record(e);
    EndFailedTransaction(guard, channels_);
  }
}

void CVelloraApp::ShowAllNews() {
  current_.Set("");
  ReportModel& tree = views_.channelTree;
  for (int row = 0; row < tree.RowCount(); ++row) tree.SetBold(row, false);
  loader_.Start(std::nullopt);
  tree.ExpandAll();
}

bool CVelloraApp::SelectChannel(int treeRow) {
  ReportModel& tree = views_.channelTree;
  const std::string address = tree.Text(treeRow, tree_column::kAddress);
  if (tree.Text(treeRow, tree_column::kName).empty() || address.empty() || address == current_.Get()) {
    return false;
  }
  tree.SetBold(treeRow, false);
  current_.Set(address);
  loader_.Start(std::nullopt);
  return true;
}

void CVelloraApp::LoadNewsList(std::optional<std::string> search) { loader_.Start(std::move(search)); }

StoreResult CVelloraApp::ReloadChannelTree() {
  return quorlane::ReloadChannelTree(channels_, locks_.database, views_.channelTree, failures_);
}

StoreResult CVelloraApp::DeleteChannel(const std::string& url) {
  StoreResult result;
  {
    CLockGuard guard(locks_.database);
    try {
      quorlane::DeleteChannel(guard, channels_, url);
      ForgetChannelCache(guard, channels_, url);
    } catch (const Ovalith::SQLException& e) {
      // Nothing deleted; the tree is reloaded all the same.
      result.error = failures_.Record(e);
    }
  }
  StoreResult reload = ReloadChannelTree();
  CLockGuard view(locks_.view);
  views_.newsList.DeleteAllRows();
  return result.Ok() ? reload : result;
}

StoreResult CVelloraApp::ClearOfflineContent() {
  StoreResult result;
  {
    CLockGuard guard(locks_.database);
    try {
      quorlane::ClearOfflineContent(guard, news_);
      ForgetChannelCache(guard, channels_);
    } catch (const Ovalith::SQLException& e) {
      // The news table stays as it was.
      result.error = failures_.Record(e);
    }
  }
  CLockGuard view(locks_.view);
  views_.newsList.DeleteAllRows();
  return result;
}

StoreResult CVelloraApp::ClearAllChannels() {
  StoreResult result;
  {
    CLockGuard guard(locks_.database);
    try {
      DeleteEverything(guard, channels_, news_);
      ForgetChannelCache(guard, channels_);
    } catch (const Ovalith::SQLException& e) {
      // What was deleted stays deleted; the tree shows what is left.
      result.error = failures_.Record(e);
    }
  }
  StoreResult reload = ReloadChannelTree();
  CLockGuard view(locks_.view);
  views_.newsList.DeleteAllRows();
  return result.Ok() ? reload : result;
}

CNewsDisplay::Result CVelloraApp::ShowNewsItem(const std::string& url, DisplaySink* sink) {
  return display_.ShowNewsItem(url, sink);
}

int CVelloraApp::PreviousNewsRow() {
  ReportModel& list = views_.newsList;
  const int selected = list.FirstSelected();
  const int target = selected <= 0 ? 0 : selected - 1;
  if (target >= list.RowCount()) return -1;
  list.SelectOnly(target);
  list.EnsureVisible(target);
  return target;
}

int CVelloraApp::NextNewsRow() {
  ReportModel& list = views_.newsList;
  const int selected = list.FirstSelected();
  const int target = selected < 0 ? 0 : selected + 1;
  if (target >= list.RowCount()) return -1;
  list.SelectOnly(target);
  list.EnsureVisible(target);
  return target;
}

}  // namespace quorlane
