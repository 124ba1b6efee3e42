// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "base/diagnostics.h"
#include "base/locks.h"
#include "base/profile.h"
#include "base/serial_thread.h"
#include "core/reports/views.h"
#include "core/runtime/refresh_results.h"
#include "core/runtime/search_keeper.h"
#include "core/runtime/store_batch.h"
#include "core/runtime/store_failures.h"
#include "feeds/feed_items.h"
#include "newsproc/dispatcher.h"
#include "newsproc/news_item_store.h"
#include "newsproc/page_register.h"
#include "retrieval/download_manager.h"
#include "store/database.h"

namespace quorlane {

// The route of one news item from the download to the list, in the order it is taken:
//
//   download worker  --TakeDocument-->  dispatcher  --feed items, harvested links-->
//   item store  --Stored-->  store batch  --commit-->  announcement thread
//   --AnnounceNewsItem, view lock-->  news list and tree counts  --report events-->  front end
//
// A worker hands each downloaded document here (the download hooks); the dispatcher reads it
// and the item store checks and inserts its items, which the batch commits by document or by
// age and count. Only committed items are announced, one task at a time on a thread of their
// own, so that a worker never waits for the view. Full-text articles and harvested links go
// back to the download side as new jobs. What a channel's last download left for conditional
// requests, and each channel's refresh result, are kept here too.
class CNewsPipeline final : private DownloadHooks, private NewsAnnouncer {
 public:
  struct Wiring {
    SharedLocks& locks;
    Ovalith::Database& news;
    Ovalith::Database& channels;
    Profile& profile;
    ViewModels& views;
    const CCurrentChannel& current;
    // Made after the pipeline, which is its hooks; used only once downloads run.
    CDownloadManager& downloads;
    CStoreFailureLog& failures;
    DiagnosticsSink& diagnostics;
    FeedClock now;
    std::optional<CStoreBatch::Holding> holdCommits;
    // The start of the tree counts' time window: a new item published before it is not counted.
    std::function<std::string()> countCutoff = [] { return std::string(); };
    // Indexes each stored item in the store's transaction; null: no full-text index.
    CSearchKeeper* search = nullptr;
  };

  explicit CNewsPipeline(Wiring wiring);
  CNewsPipeline(const CNewsPipeline&) = delete;
  CNewsPipeline& operator=(const CNewsPipeline&) = delete;
  ~CNewsPipeline() override = default;

  DownloadHooks& Hooks() { return *this; }
  PageRegister& Pages() { return pages_; }

  // Commits held items that are due. Asks for the database lock only when commits are held,
  // so that the window's tick never waits behind a long mark or cleanup.
  void CommitIfDue();
  // Commits every held item.
  void Flush() { batch_.Flush(); }
  // Whether a refresh result waits for its end, and no held item for its commit.
  bool ResultsDue() const { return results_.HasOpen() && !batch_.Open(); }
  // Commits what is held, then ends the open channel results: each is kept as its channel's
  // last, written to the channel database and shown on its tree rows (the failed state image
  // for a failed one, and the result's text); returned in the order their channels were fetched.
  std::vector<ChannelResult> FinishChannelResults();
  const CRefreshResults& Results() const { return results_; }
  // The text a finished result is kept and shown with: DescribeChannelResult, and the hint to
  // convert when the channel converts nothing and its items of that refresh are mostly
  // Traditional Chinese.
  std::string ResultText(const ChannelResult& result) const;
  // Items stored and committed in this run.
  int StoredItems() const { return storedItems_; }
  // Whether a page has been fetched before, by any channel.
  bool IsPageRecorded(std::string_view url);

  // Waits until every item committed so far has been announced.
  void AwaitAnnouncements() { announcements_.Wait(); }
  // Ends the announcements after the last committed item has been announced.
  void Stop() { announcements_.Stop(); }

  // Forgets what the channel's last download left for a conditional request (every channel's
  // when no url is given).
  void ForgetValidators(const HeldLock<DatabaseLock>& held,
                        std::optional<std::string_view> url = std::nullopt);

 private:
  void TakeDocument(DownloadJob& job) override;
  void AfterDownload(DownloadJob& job) override;
  HttpValidators ChannelValidators(const DownloadJob& job) override;
  void TakeNotModified(DownloadJob& job) override;
  void AnnounceNewsItem(const NewsItemRecord& record) override;
  void StoreFailed(const Ovalith::SQLException& failure) override;
  // A stored item has been committed: counted, and announced in turn.
  void Committed(const NewsItemRecord& record);
  // Many small writes of the channel database with one disk sync instead of one each.
  void InChannelTransaction(const std::function<void(const HeldLock<DatabaseLock>&)>& writes);

  // The text of a channel's documents on its way to code page 936.
  Utf8Rewrite RewriteFor(std::string_view source);

  Wiring w_;
  CRefreshResults results_;
  mutable std::mutex hintedMutex_;
  std::set<std::string, std::less<>> hinted_;  // channels whose last result gives the hint
  std::atomic<int> storedItems_{0};
  CPageRegister pages_;
  CSerialThread announcements_;  // every announcement in turn, never on the storing worker
  CStoreBatch batch_;
  CNewsItemStore store_;
  CDocumentDispatcher dispatcher_;
};

}  // namespace quorlane
