// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/runtime/news_upkeep.h"

#include <set>
#include <span>
#include <unordered_set>

#include "base/news_item_record.h"
#include "core/reports/channel_tree.h"
#include "core/runtime/announce.h"
#include "core/runtime/channel_counts.h"
#include "core/runtime/list_stars.h"
#include "store/statements.h"

namespace quorlane {

namespace {

constexpr int64_t kSecondsPerDay = 86400;

struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};
using TextSet = std::unordered_set<std::string, TextHash, std::equal_to<>>;

// The list cell holds an address cut as the list's records cut it.
std::string_view ListedAddress(std::string_view url) {
  return url.substr(0, std::min(url.size(), sizeof(NewsItemRecord::url) - 1));
}

// The work in one transaction of its own, or in the one that is open.
void InNewsTransaction(const HeldLock<DatabaseLock>& held, Ovalith::Database& news,
                       const std::function<void()>& work) {
  const bool own = !news.InTransaction();
  if (own) BeginTransaction(held, news);
  try {
    work();
    if (own) CommitTransaction(held, news);
  } catch (const Ovalith::SQLException&) {
    if (own) EndFailedTransaction(held, news);
    throw;
  }
}

// Set while the removal runs.
class Flag {
 public:
  explicit Flag(std::atomic<bool>& flag) : flag_(flag) { flag_ = true; }
  ~Flag() { flag_ = false; }
  Flag(const Flag&) = delete;
  Flag& operator=(const Flag&) = delete;

 private:
  std::atomic<bool>& flag_;
};

}  // namespace

std::string CNewsUpkeep::CountCutoff() const { return WindowCutoff(context_.now(), context_.timeWindow()); }

StoreResult CNewsUpkeep::Recount() {
  CLockGuard database(context_.locks.database);
  try {
    // An item committed before the select but announced after it would be counted twice.
    context_.settle();
    PutStoreCounts(database, context_.news, context_.locks.view, context_.views.channels, CountCutoff());
  } catch (const Ovalith::SQLException& e) {
    return {context_.failures.Record(e)};
  }
  return {};
}

std::vector<std::string> CNewsUpkeep::ChannelsIn(const HeldLock<DatabaseLock>& held, int directory) {
  std::set<int> inside{directory};
  const std::vector<DirectoryTreeRow> tree = SelectDirectoryTree(held, context_.channels);
  // The rows name their parents in any order: go over them until no directory is added.
  for (bool grew = true; grew;) {
    grew = false;
    for (const DirectoryTreeRow& row : tree) {
      if (inside.contains(DirectoryNumber(row.fatherId)) && inside.insert(DirectoryNumber(row.id)).second) {
        grew = true;
      }
    }
  }
  std::vector<ChannelRow> rows;
  SelectChannels(held, context_.channels, rows);
  std::vector<std::string> addresses;
  for (ChannelRow& row : rows) {
    // The top level holds every channel, also those whose directory is gone.
    if (directory == 0 || inside.contains(DirectoryNumber(row.directoryId))) {
      addresses.push_back(std::move(row.url));
    }
  }
  return addresses;
}

void CNewsUpkeep::ShowMarks(const std::function<bool(std::string_view url)>& changed, bool read) {
  CReportModel& list = context_.views.newsList;
  const auto change = [&](ReportRow& row) {
    if (ShowsRead(row) == read || (changed && !changed(row.cells[list_column::kAddress]))) return false;
    ShowReadState(row, !read);
    return true;
  };
  ChangeEveryRow(context_.locks.view, list, change);
}

MarkResult CNewsUpkeep::Mark(const MarkTarget& target, bool read) {
  MarkResult result;
  const bool all = target.kind == MarkTarget::Kind::kAll;
  TextSet changed;
  CLockGuard database(context_.locks.database);
  Ovalith::Database& news = context_.news;
  try {
    context_.settle();
    std::vector<std::string> directoryChannels;
    std::span<const std::string> values = target.addresses;
    NewsScope scope = NewsScope::kAll;
    switch (target.kind) {
      case MarkTarget::Kind::kItems:
        scope = NewsScope::kUrls;
        for (const std::string& url : target.addresses) {
          if (!IsNewsItemStored(database, news, url)) result.notStored.push_back(url);
        }
        break;
      case MarkTarget::Kind::kChannels:
        scope = NewsScope::kSources;
        break;
      case MarkTarget::Kind::kDirectory:
        scope = NewsScope::kSources;
        directoryChannels = ChannelsIn(database, target.directory);
        values = directoryChannels;
        break;
      case MarkTarget::Kind::kAll:
        values = {};
        break;
    }
    InNewsTransaction(database, news, [&] {
      result.changed = MarkNews(
          database, news, scope, values, read,
          all ? std::function<void(std::string_view)>()
              : [&](std::string_view url) { changed.emplace(ListedAddress(url)); });
    });
  } catch (const Ovalith::SQLException& e) {
    // The transaction took every change with it.
    result.store.error = context_.failures.Record(e);
    return result;
  }
  if (result.changed == 0) return result;
  ShowMarks(
      all ? std::function<bool(std::string_view)>()
          : [&](std::string_view url) { return changed.contains(url); },
      read);
  result.store = Recount();
  return result;
}

StoreRead<bool> CNewsUpkeep::Star(const std::string& url, bool star) {
  StoreRead<bool> read;
  CLockGuard database(context_.locks.database);
  try {
    read.value = StarNewsItem(database, context_.news, url, star);
  } catch (const Ovalith::SQLException& e) {
    read.store.error = context_.failures.Record(e);
  }
  return read;
}

StoreRead<bool> CNewsUpkeep::IsStarred(const std::string& url) {
  StoreRead<bool> read;
  CLockGuard database(context_.locks.database);
  try {
    read.value = IsNewsItemStarred(database, context_.news, url);
  } catch (const Ovalith::SQLException& e) {
    read.store.error = context_.failures.Record(e);
  }
  return read;
}

StoreRead<int> CNewsUpkeep::CountOld(int days) {
  StoreRead<int> read;
  if (days <= 0) return read;
  CLockGuard database(context_.locks.database);
  try {
    read.value =
        CountOldReadNews(database, context_.news, FormatTimestamp(context_.now() - days * kSecondsPerDay));
  } catch (const Ovalith::SQLException& e) {
    read.store.error = context_.failures.Record(e);
  }
  return read;
}

CleanupResult CNewsUpkeep::RemoveOld(int days) {
  CleanupResult result;
  if (days <= 0) return result;
  const Flag cleaning(cleaning_);
  if (context_.refreshing()) {
    result.refused = true;
    return result;
  }
  const std::string cutoff = FormatTimestamp(context_.now() - days * kSecondsPerDay);
  {
    CLockGuard database(context_.locks.database);
    Ovalith::Database& news = context_.news;
    try {
      context_.settle();
      InNewsTransaction(database, news, [&] { result.removed = DeleteOldReadNews(database, news, cutoff); });
      // No refresh can begin meanwhile: the scheduler waits while Cleaning().
      if (result.removed > 0) result.vacuumed = VacuumWhenWorthIt(database, news);
    } catch (const Ovalith::SQLException& e) {
      result.store.error = context_.failures.Record(e);
    }
  }
  if (result.removed > 0) {
    const StoreResult counted = Recount();
    if (result.store.Ok()) result.store = counted;
  }
  return result;
}

}  // namespace quorlane
