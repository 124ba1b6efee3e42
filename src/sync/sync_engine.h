// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/locks.h"
#include "store/database.h"
#include "store/sync_tables.h"
#include "sync/sync_model.h"

namespace quorlane {

// What a sync asks of the program above it: the channels, directories, stored items and their
// states, which the core keeps with its views. Called with no lock held.
class SyncLocal {
 public:
  virtual ~SyncLocal() = default;
  // The channel of a server feed in the directory of its folder (folderTitle empty: the
  // account's own directory); the value is the channel's address.
  virtual std::string EnsureChannel(const RemoteFeed& feed, std::string_view folderTitle) = 0;
  // A feed the server no longer has.
  virtual void RemoveChannel(std::string_view channelUrl) = 0;
  // Stores an item of the channel through the program's store path; the value is the stored
  // item's address, empty when it was not stored.
  virtual std::string StoreItem(const RemoteItem& item, std::string_view channelUrl) = 0;
  // Sets a stored item's read and starred state, without queueing it for the server.
  virtual void ApplyState(std::string_view itemUrl, bool read, bool starred) = 0;
};

struct SyncCounts {
  int feeds = 0;
  int storedItems = 0;
  int sentChanges = 0;
  int droppedChanges = 0;  // older than the server's own change of the item
};

// One sync of the account: the waiting changes go out first, in order, unless the server changed
// the item later; then folders and feeds, the items that came since the last sync, and the read
// and starred states of every item by id list. A failure ends the sync where it stands, with what
// was done kept and the queue holding every change not taken. A failed statement is thrown
// (Ovalith::SQLException), for the core to record with the run's store failures.
class CSyncEngine {
 public:
  // Server feed id to channel address.
  using ChannelMap = std::map<std::string, std::string, std::less<>>;

  struct Context {
    SharedLocks& locks;
    Ovalith::Database& news;
    Ovalith::Database& channels;
    const Account&
        account;  // the tables' rows belong to it; another account, once logged in, starts them anew
    SyncClient& client;
    SyncLocal& local;
    std::function<int64_t()> now;
  };

  explicit CSyncEngine(Context context) : context_(std::move(context)) {}

  [[nodiscard]] SyncResult<SyncCounts> Run(std::string_view password);

 private:
  // The time of the last sync of this account; a new account first empties the tables.
  int64_t TakeAccount();
  SyncStatus SendQueue(SyncCounts& counts);
  SyncStatus TakeFeeds(ChannelMap& channelOf, SyncCounts& counts);
  SyncStatus TakeItems(int64_t newerThan, const ChannelMap& channelOf, SyncCounts& counts);
  // The ids of the items of one page, with the addresses they were stored at.
  void SaveTaken(const std::vector<SyncItemRow>& rows);
  SyncStatus TakeStates();

  Context context_;
};

}  // namespace quorlane
