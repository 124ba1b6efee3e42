// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "sync/sync_engine.h"

namespace quorlane::testing {

// The program's side of a sync as the core keeps it: channels by address, items with their state.
class RecordingLocal final : public SyncLocal {
 public:
  struct Stored {
    std::string channel;
    std::string title;
    std::string content;
    bool read = false;
    bool starred = false;
  };

  std::string EnsureChannel(const RemoteFeed& feed, std::string_view folderTitle) override {
    channels[feed.url] = std::string(folderTitle);
    return feed.url;
  }
  void RemoveChannel(std::string_view url) override { channels.erase(std::string(url)); }
  std::string StoreItem(const RemoteItem& item, std::string_view channel) override {
    ++stores;
    items[item.url] = {std::string(channel), item.title, item.content, false, false};
    return item.url;
  }
  void ApplyState(std::string_view url, bool read, bool starred) override {
    Stored& item = items.at(std::string(url));
    item.read = read;
    item.starred = starred;
  }

  std::map<std::string, std::string> channels;  // address to folder title
  std::map<std::string, Stored> items;
  int stores = 0;
};

}  // namespace quorlane::testing
