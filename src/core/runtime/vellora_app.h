#pragma once

#include <atomic>
#include <optional>
#include <string>

#include "base/diagnostics.h"
#include "base/locks.h"
#include "base/messages.h"
#include "base/profile.h"
#include "base/serial_thread.h"
#include "base/status_sink.h"
#include "core/display/display.h"
#include "core/reports/views.h"
#include "core/runtime/data_folder.h"
#include "core/runtime/list_loader.h"
#include "core/runtime/refresh_results.h"
#include "core/runtime/scheduler.h"
#include "core/runtime/store_batch.h"
#include "core/runtime/store_failures.h"
#include "feeds/feed_items.h"
#include "newsproc/dispatcher.h"
#include "newsproc/news_item_store.h"
#include "newsproc/page_register.h"
#include "retrieval/download_manager.h"
#include "retrieval/status_thread.h"
#include "store/database.h"

namespace quorlane {

// The application core that a front end creates: both databases, the shared locks, the
// download side with its queues and status thread, the news pipeline, the two report models,
// the scheduler, the list loader and the display. Everything runs from it; the front end
// drives the two ticks and draws the reports.
class CVelloraApp final : private DownloadHooks, private NewsAnnouncer {
 public:
  struct Options {
    DataFolder folder = {};
    std::string programPath = {};            // the program's full file name
    TransferLimits limits = {};              // tests shorten the time-outs
    FeedClock now = CurrentTimeValue;        // tests fix the clock
    DiagnosticsSink* diagnostics = nullptr;  // the text tools' lines; null: standard error
    // Hears each channel's result when everything the channel caused has ended, on the thread
    // that runs the scheduler tick.
    std::function<void(const ChannelResult&)> onChannelResult = {};
    // Stored items committed by age or count rather than document by document.
    std::optional<CStoreBatch::Holding> holdCommits = std::nullopt;
  };

  // Opens (or creates) both databases and their tables and starts the status thread. A
  // store that fails to open leaves the program running, every database step failing cleanly.
  CVelloraApp(Profile& profile, StatusSink& status, Options options);
  ~CVelloraApp() override;
  CVelloraApp(const CVelloraApp&) = delete;
  CVelloraApp& operator=(const CVelloraApp&) = delete;

  bool StoreOpen() const { return storeError_.empty(); }
  const std::string& StoreError() const { return storeError_; }  // why the store is not open

  // The two 100 ms ticks. The scheduler tick first commits held items that are due and then,
  // with no items held, ends the results of the channels whose downloads have all ended.
  void SchedulerTick();
  void JobQueueTick() { scheduler_.JobQueueTick(); }

  // Show all news: every channel, counts and bold reset, a new list load.
  void ShowAllNews();
  // A click on a channel row of the tree: its news only. False when the row is a directory
  // or the channel already shown (nothing changes then).
  bool SelectChannel(int treeRow);
  // A new list load with the current channel and time window; a search text narrows it.
  void LoadNewsList(std::optional<std::string> search);
  // The window of the next loads (the front end stores the user's choice).
  void SetTimeWindow(int index) { timeWindow_ = index; }
  int TimeWindow() const { return timeWindow_; }
  // Items that this run's downloads stored and committed.
  int StoredItems() const { return storedItems_; }
  // Every store failure of this run, one line per cause.
  const StoreFailureLog& Failures() const { return failures_; }
  // For a front end that caught a store failure of a command: recorded, and said back.
  StoreResult RecordStoreFailure(const Ovalith::SQLException& failure) { return {failures_.Record(failure)}; }

  // Ends the open channel results when nothing waits or runs, after committing every held
  // item: each is kept as its channel's last, written to the channel database and handed to
  // onChannelResult.
  void FinishChannelResults();
  // The last result of every channel refreshed in this run.
  const CRefreshResults& Results() const { return results_; }

  StoreResult ReloadChannelTree();
  // Delete a channel (its stored news stays) and clear every stored item; both forget what the
  // channels' last downloads left for conditional requests.
  StoreResult DeleteChannel(const std::string& url);
  StoreResult ClearOfflineContent();
  // Deletes every channel, directory and stored item, then reloads the tree.
  StoreResult ClearAllChannels();

  // Shows one item; returns the outcome of the display.
  CNewsDisplay::Result ShowNewsItem(const std::string& url, DisplaySink* sink);
  // The previous or next row of the news list, selected alone; -1 when there is none.
  int PreviousNewsRow();
  int NextNewsRow();

  CScheduler& Scheduler() { return scheduler_; }
  CListLoader& Loader() { return loader_; }
  DownloadManager& Downloads() { return downloads_; }
  ViewModels& Views() { return views_; }
  SharedLocks& Locks() { return locks_; }
  Ovalith::Database& ChannelDatabase() { return channels_; }
  Ovalith::Database& NewsDatabase() { return news_; }
  CurrentChannel& Current() { return current_; }
  bool Ready() const { return ready_; }
  const DataFolder& Folder() const { return options_.folder; }
  Profile& Settings() { return profile_; }
  DiagnosticsSink& Diagnostics() { return diagnostics_; }
  const std::filesystem::path& TempFolder() const { return tempFolder_; }

  // Stops handing out jobs and waits for every worker, announcement, list load and display;
  // then closes both databases. Also run by the destructor.
  void Shutdown();

 private:
  void TakeDocument(DownloadJob& job) override;
  void AfterDownload(DownloadJob& job) override;
  HttpValidators ChannelValidators(const DownloadJob& job) override;
  void TakeNotModified(DownloadJob& job) override;
  void AnnounceNewsItem(const NewsItemRecord& record) override;
  void StoreFailed(const Ovalith::SQLException& failure) override;
  void OpenStore();
  // Many small writes of the channel database with one disk sync instead of one each.
  void InChannelTransaction(const std::function<void(const HeldLock<DatabaseLock>&)>& writes);

  Profile& profile_;
  StatusSink& status_;
  Options options_;
  DiagnosticsSink& diagnostics_;
  StoreFailureLog failures_;
  SharedLocks locks_;
  Ovalith::Database channels_;
  Ovalith::Database news_;
  std::string storeError_;
  std::filesystem::path tempFolder_;

  ViewModels views_;
  CurrentChannel current_;
  std::atomic<bool> ready_{false};
  std::atomic<int> timeWindow_;
  std::atomic<int> storedItems_{0};
  CRefreshResults results_;

  ThreadMessageQueue statusQueue_;
  CPageRegister pages_;
  CSerialThread announcements_;  // every announcement in turn, never on the storing worker
  CStoreBatch batch_;
  CNewsItemStore store_;
  CDocumentDispatcher dispatcher_;
  DownloadManager downloads_;
  CStatusThread statusThread_;
  CListLoader loader_;
  CNewsDisplay display_;
  CScheduler scheduler_;
  bool shutDown_ = false;
};

}  // namespace quorlane
