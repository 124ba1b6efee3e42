// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

#include "base/news_item_record.h"

namespace quorlane {

// Batches of news item records from the thread that reads them from the store to the one that
// announces them, so that reading the next rows and announcing the last ones overlap. A few
// batches wait at most; the reader waits when they are there. Thread-safe.
class CRecordPipe {
 public:
  static constexpr size_t kRecordsPerBatch = 256;
  static constexpr size_t kBatchesWaiting = 4;

  // False once the announcer has stopped: the reader stops too.
  [[nodiscard]] bool Put(std::vector<NewsItemRecord>&& batch);
  // No more batches come.
  void Close();
  // The next batch, oldest first; nothing once closed or stopped and empty.
  [[nodiscard]] std::optional<std::vector<NewsItemRecord>> Take();
  // The announcer gives up: what waits is dropped and Put refuses from now on.
  void Stop();

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::vector<NewsItemRecord>> batches_;
  bool closed_ = false;
  bool stopped_ = false;
};

}  // namespace quorlane
