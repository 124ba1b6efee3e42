// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "support/http_server.h"

namespace quorlane::testing {

// A Google Reader API server over a small store of its own, on 127.0.0.1: ClientLogin, the T
// token, subscription and tag lists, stream contents with continuation and "newer than", id
// lists, edit-tag, mark-all-as-read and subscription edits, at "/api/greader.php" as FreshRSS
// serves it. One user; its sessions can be ended to test a client's second login.
class GReaderServer {
 public:
  struct Feed {
    std::string id;  // "feed/N"
    std::string title;
    std::string url;
    std::string folder;  // a folder's title; empty for none
  };
  struct Item {
    int64_t id = 0;
    std::string feedId;
    std::string title;
    std::string url;
    std::string content;
    int64_t published = 0;
    int64_t crawled = 0;  // seconds; "newer than" compares it
    int64_t updated = 0;  // the latest change of its state, in seconds
    bool read = false;
    bool starred = false;
  };

  GReaderServer(std::string user, std::string password);
  void Start() { http_.Start(); }
  void Stop() { http_.Stop(); }

  // The API's base address, as a user types it into a client.
  std::string Address() const { return http_.Url("/api/greader.php"); }
  // Paths as the hit counters name them: Path("/reader/api/0/edit-tag").
  static std::string Path(const std::string& endpoint) { return "/api/greader.php" + endpoint; }
  const LocalHttpServer& Http() const { return http_; }

  std::string AddFeed(const std::string& title, const std::string& url, const std::string& folder);
  // Gives the item its id (the next one) and returns it.
  int64_t AddItem(Item item);
  void SetState(int64_t id, std::optional<bool> read, std::optional<bool> starred, int64_t when);
  // Every session and T token given so far stops working.
  void EndSessions();
  void SetPassword(std::string password);
  // While unavailable every request is answered 503, as a server in maintenance answers.
  void SetUnavailable(bool unavailable);

  std::vector<Feed> Feeds() const;
  std::optional<Item> FindItem(int64_t id) const;
  std::vector<Item> Items() const;

 private:
  void Route();
  bool Authorized(const httplib::Request& request, httplib::Response& response, bool change);

  LocalHttpServer http_;
  mutable std::mutex mutex_;
  std::string user_;
  std::string password_;
  std::set<std::string> sessions_;
  std::set<std::string> tokens_;
  bool unavailable_ = false;
  int64_t issued_ = 0;
  int64_t nextFeed_ = 1;
  int64_t nextItem_ = 1;
  std::vector<Feed> feeds_;
  std::vector<Item> items_;
};

}  // namespace quorlane::testing
