// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/transfer_limits.h"
#include "sync/sync_http.h"
#include "sync/sync_model.h"

namespace quorlane {

// The Google Reader API as FreshRSS, Miniflux and Inoreader serve it: ClientLogin for the
// session, a T token for every change, JSON answers.
class CGReaderClient final : public SyncClient {
 public:
  CGReaderClient(Account account, TransferLimits limits);
  ~CGReaderClient() override;
  CGReaderClient(const CGReaderClient&) = delete;
  CGReaderClient& operator=(const CGReaderClient&) = delete;

  SyncStatus Login(std::string_view password) override;
  SyncResult<std::vector<RemoteFolder>> Folders() override;
  SyncResult<std::vector<RemoteFeed>> Feeds() override;
  SyncResult<ItemPage> ItemsSince(const ItemQuery& query) override;
  SyncResult<ItemStates> ItemIdsWithState() override;
  SyncResult<size_t> SendChanges(const std::vector<Change>& changes) override;
  SyncStatus MarkFeedRead(std::string_view feedId, int64_t upTo) override;
  SyncResult<std::string> Subscribe(std::string_view url, std::string_view title,
                                    std::string_view folderTitle) override;
  SyncStatus Unsubscribe(std::string_view feedId) override;
  SyncStatus Rename(std::string_view feedId, std::string_view title) override;
  SyncStatus Move(std::string_view feedId, std::string_view fromFolderTitle,
                  std::string_view folderTitle) override;

 private:
  SyncStatus Authenticate();
  // The body of a successful answer. A form (a POST, with the T token) or a query (a GET); a
  // session the server ended is opened again once.
  SyncResult<std::string> Call(std::string_view path, const FormFields& query, const FormFields* form);
  SyncResult<std::string> CallOnce(std::string_view path, const FormFields& query, const FormFields* form);
  SyncResult<std::vector<std::string>> ItemIds(std::string_view stream, std::string_view exclude);
  SyncStatus EditSubscription(const FormFields& fields);

  Account account_;
  CSyncHttp http_;
  std::string password_;
  std::string auth_;
  std::string token_;
};

// "tag:google.com,2005:reader/item/000000000000001f" and "31" name the same item; the short
// decimal form is the one kept.
std::string ShortItemId(std::string_view id);
std::string LongItemId(std::string_view shortId);

}  // namespace quorlane
