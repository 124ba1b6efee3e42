// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/news_item_record.h"
#include "newsproc/harvest_links.h"
#include "newsproc/news_item_store.h"
#include "store/statements.h"

namespace quorlane::testing {

// The four texts of one started download.
struct StartedJob {
  std::string title;
  std::string source;
  std::string url;
  std::string publicationTime;
  bool operator==(const StartedJob&) const = default;
};

// Remembers every download it is asked to start instead of starting it.
class RecordingDownloads {
 public:
  StartDownloadFn Fn() {
    return [this](std::string_view title, std::string_view source, std::string_view url,
                  std::string_view publicationTime) {
      jobs.push_back(
          {std::string(title), std::string(source), std::string(url), std::string(publicationTime)});
    };
  }
  std::vector<StartedJob> jobs;
};

// Remembers every announced item and the code of every failed store.
class RecordingAnnouncer final : public NewsAnnouncer {
 public:
  void AnnounceNewsItem(const NewsItemRecord& record) override { records.push_back(record); }
  void StoreFailed(const Ovalith::SQLException& failure) override { failures.push_back(failure.Code()); }
  std::vector<NewsItemRecord> records;
  std::vector<int> failures;
};

// The stored item of url, read under the database lock.
inline std::optional<NewsItemRow> StoredItem(Ovalith::Database& news, DatabaseLock& database,
                                             std::string_view url) {
  CLockGuard guard(database);
  return SelectNewsItem(guard, news, url);
}

}  // namespace quorlane::testing
