// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <deque>
#include <string>

namespace quorlane {

// A job waiting for a free worker: its four texts, which enter and leave the queue together.
struct WaitingJob {
  std::string title;
  std::string source;
  std::string url;
  std::string publicationTime;
};

// Jobs waiting for a worker, oldest first. Reached only through the queue lock's holder
// (CDownloadManager::Jobs).
class JobQueue {
 public:
  void Append(WaitingJob job) { jobs_.push_back(std::move(job)); }
  const WaitingJob* Head() const { return jobs_.empty() ? nullptr : &jobs_.front(); }
  void RemoveHead() {
    if (!jobs_.empty()) jobs_.pop_front();
  }
  size_t Size() const { return jobs_.size(); }
  bool Empty() const { return jobs_.empty(); }
  void Clear() { jobs_.clear(); }
  const WaitingJob& At(size_t index) const { return jobs_.at(index); }

 private:
  std::deque<WaitingJob> jobs_;
};

}  // namespace quorlane
