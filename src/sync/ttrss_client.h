// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "base/transfer_limits.h"
#include "sync/sync_http.h"
#include "sync/sync_model.h"

namespace quorlane {

// Tiny Tiny RSS's JSON API (level 15): a session id from login, every call a JSON body posted to
// ADDRESS/api/. Items are listed oldest first in pages of 200; after the first whole listing, a
// sync asks only for items above the highest id this client has seen. The API has no call to
// rename a feed, to move it to another category or to make a category: those say so.
class CTtrssClient final : public SyncClient {
 public:
  CTtrssClient(Account account, TransferLimits limits);
  ~CTtrssClient() override;
  CTtrssClient(const CTtrssClient&) = delete;
  CTtrssClient& operator=(const CTtrssClient&) = delete;

  SyncStatus Login(std::string_view password) override;
  SyncResult<std::vector<RemoteFolder>> Folders() override;
  SyncResult<std::vector<RemoteFeed>> Feeds() override;
  SyncResult<ItemPage> ItemsSince(const ItemQuery& query) override;
  SyncResult<ItemStates> ItemIdsWithState() override;
  SyncResult<size_t> SendChanges(const std::vector<Change>& changes) override;
  SyncStatus MarkFeedRead(std::string_view feedId, int64_t upTo) override;
  // The server names the feed by the feed's own title: title is not sent. folderTitle must name
  // a category the server has.
  SyncResult<std::string> Subscribe(std::string_view url, std::string_view title,
                                    std::string_view folderTitle) override;
  SyncStatus Unsubscribe(std::string_view feedId) override;
  SyncStatus Rename(std::string_view feedId, std::string_view title) override;
  SyncStatus Move(std::string_view feedId, std::string_view fromFolderTitle,
                  std::string_view folderTitle) override;

 private:
  // Reads the content of a successful answer; nlohmann's exceptions make it a protocol error.
  using Reader = std::function<void(const nlohmann::json&)>;

  SyncStatus Authenticate();
  // A session the server ended is opened again once.
  SyncStatus Call(const char* op, nlohmann::json params, const Reader& read);
  // Adds the op and the session to params.
  SyncStatus CallOnce(const char* op, nlohmann::json& params, const Reader& read);
  // Every headline the parameters select, without content, page after page.
  SyncResult<std::vector<RemoteItem>> Headlines(nlohmann::json params);
  SyncStatus Update(const std::vector<std::string>& ids, int field, bool set);

  Account account_;
  std::string endpoint_;
  CSyncHttp http_;
  std::string password_;
  std::string session_;
  // The highest item id of the last whole listing, and the one of the listing under way.
  int64_t listedUpTo_ = 0;
  int64_t listingUpTo_ = 0;
};

// Article content as this server sends it: numeric character references ("&#20320;",
// "&#x4F60;") of characters outside ASCII become the characters in UTF-8. References of ASCII
// characters stay as written, as some of them are markup.
std::string DecodeNumericReferences(std::string_view html);

}  // namespace quorlane
