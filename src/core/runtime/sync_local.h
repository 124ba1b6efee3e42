// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

#include "base/locks.h"
#include "base/profile.h"
#include "core/commands/channels_access.h"
#include "core/reports/views.h"
#include "core/runtime/search_keeper.h"
#include "core/runtime/store_batch.h"
#include "core/runtime/store_failures.h"
#include "feeds/feed_date.h"
#include "newsproc/news_item_store.h"
#include "store/database.h"
#include "sync/sync_engine.h"

namespace quorlane {

// A store command of a sync failed; its cause is with the run's store failures already.
class SyncStoreStopped : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The program's side of a sync: the account's feeds as channels in a directory named after the
// account (a directory below it for each server folder), their items stored as a feed's items
// are, through the item store and a store batch of its own, so that the list, the tree counts and
// the search index take them as any stored item; states set without going back to the server.
class CSyncLocal final : public SyncLocal, private NewsAnnouncer {
 public:
  struct Context {
    SharedLocks& locks;
    Ovalith::Database& news;
    ChannelsAccess& channels;
    const Profile& profile;
    ViewModels& views;
    const CCurrentChannel& current;
    CStoreFailureLog& failures;
    DiagnosticsSink& diagnostics;
    CSearchKeeper& search;
    FeedClock now;
    std::function<std::string()> countCutoff;
    // Commits the pipeline's held items, so that a transaction of ours never meets one of its;
    // called with the database lock held.
    std::function<void()> settle;
    // Deletes a channel the server no longer has (its stored items stay).
    std::function<void(const std::string& url)> removeChannel;
    std::string accountDirectory;  // GB2312
  };

  explicit CSyncLocal(Context context);

  std::string EnsureChannel(const RemoteFeed& feed, std::string_view folderTitle) override;
  void RemoveChannel(std::string_view channelUrl) override;
  // Stores the item with its read and starred state in one transaction.
  std::string StoreItem(const RemoteItem& item, std::string_view channelUrl) override;
  void ApplyState(std::string_view itemUrl, bool read, bool starred) override;

  // Items stored before this sync whose state it changed.
  int StatesChanged() const { return statesChanged_; }

 private:
  void AnnounceNewsItem(const NewsItemRecord& record) override;
  void StoreFailed(const Ovalith::SQLException& failure) override;
  // Sets the state; true when it changed anything.
  bool SetState(const HeldLock<DatabaseLock>& held, std::string_view url, bool read, bool starred);

  // Reads every setting as the profile holds it, but the full-text rule: the server has sent
  // the item's text already.
  class CNoFullText final : public Profile {
   public:
    explicit CNoFullText(const Profile& profile) : profile_(profile) {}
    int GetInt(std::string_view section, std::string_view name, int defaultValue) const override;
    std::string GetString(std::string_view section, std::string_view name,
                          std::string_view defaultValue) const override;
    void WriteInt(std::string_view, std::string_view, int) override {}
    void WriteString(std::string_view, std::string_view, std::string_view) override {}

   private:
    const Profile& profile_;
  };

  Context context_;
  CNoFullText settings_;
  CStoreBatch batch_;
  CNewsItemStore store_;
  std::set<std::string, std::less<>> storedNow_;  // items this sync stored
  int statesChanged_ = 0;
};

}  // namespace quorlane
