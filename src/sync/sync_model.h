// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sync/sync_status.h"

// What a feed server holds, in terms of no protocol: the records the clients read and write and
// the interface that the sync engine drives.
namespace quorlane {

enum class AccountKind { kGReader, kTtrss };
// "greader" or "ttrss", as the store and the command line name them.
std::string KindName(AccountKind kind);
// The kind of that name; nothing for a name of no kind.
std::optional<AccountKind> KindNamed(std::string_view name);

struct Account {
  AccountKind kind = AccountKind::kGReader;
  std::string address;  // the API's base address, as the user typed it
  std::string user;
};

struct RemoteFolder {
  std::string id;
  std::string title;
};

struct RemoteFeed {
  std::string id;
  std::string title;
  std::string url;     // the feed's own address
  std::string folder;  // a RemoteFolder id; empty when the feed is in none
};

// Texts in UTF-8; times in seconds since 1970.
struct RemoteItem {
  std::string id;
  std::string feedId;
  std::string title;
  std::string url;
  int64_t published = 0;
  std::string content;
  bool read = false;
  bool starred = false;
  int64_t updated = 0;  // the server's last change of the item (its crawl time where it keeps no other)
};

enum class ChangeKind { kRead, kUnread, kStar, kUnstar };

// A mark or star made here, waiting for the server.
struct Change {
  std::string itemId;
  ChangeKind kind = ChangeKind::kRead;
  int64_t time = 0;
};

// One page of items; the next page is asked for with its continuation until that is empty.
struct ItemPage {
  std::vector<RemoteItem> items;
  std::string continuation;
};

struct ItemQuery {
  int64_t newerThan = 0;  // 0: every item
  std::string continuation;
  int count = 200;
};

// The ids of every unread and every starred item: the states of items already here.
struct ItemStates {
  std::vector<std::string> unread;
  std::vector<std::string> starred;
};

// One account on one server. Every call after Login logs in again once when the server says the
// session has ended.
class SyncClient {
 public:
  virtual ~SyncClient() = default;

  [[nodiscard]] virtual SyncStatus Login(std::string_view password) = 0;
  [[nodiscard]] virtual SyncResult<std::vector<RemoteFolder>> Folders() = 0;
  [[nodiscard]] virtual SyncResult<std::vector<RemoteFeed>> Feeds() = 0;
  [[nodiscard]] virtual SyncResult<ItemPage> ItemsSince(const ItemQuery& query) = 0;
  [[nodiscard]] virtual SyncResult<ItemStates> ItemIdsWithState() = 0;
  // Sends changes in their order; the value is how many of them, from the first, the server took.
  [[nodiscard]] virtual SyncResult<size_t> SendChanges(const std::vector<Change>& changes) = 0;
  // Marks every item of the feed up to that time read.
  [[nodiscard]] virtual SyncStatus MarkFeedRead(std::string_view feedId, int64_t upTo) = 0;
  // The value is the new feed's id.
  [[nodiscard]] virtual SyncResult<std::string> Subscribe(std::string_view url, std::string_view title,
                                                          std::string_view folderTitle) = 0;
  [[nodiscard]] virtual SyncStatus Unsubscribe(std::string_view feedId) = 0;
  [[nodiscard]] virtual SyncStatus Rename(std::string_view feedId, std::string_view title) = 0;
  // folderTitle empty: out of every folder.
  [[nodiscard]] virtual SyncStatus Move(std::string_view feedId, std::string_view fromFolderTitle,
                                        std::string_view folderTitle) = 0;
};

}  // namespace quorlane
