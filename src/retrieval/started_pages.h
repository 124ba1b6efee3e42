// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace quorlane {

// The article pages started since the program started (or since the stop command), newest first.
// Reached only through the queue lock's holder (CDownloadManager::Started).
class StartedPages {
 public:
  void AddAtHead(std::string url) { urls_.push_front(std::move(url)); }
  bool Contains(std::string_view url) const;
  size_t Size() const { return urls_.size(); }
  void Clear() { urls_.clear(); }

 private:
  std::deque<std::string> urls_;
};

}  // namespace quorlane
