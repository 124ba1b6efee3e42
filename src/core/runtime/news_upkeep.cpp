// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/runtime/news_upkeep.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <set>
#include <span>
#include <thread>
#include <unordered_set>

#include "base/news_item_record.h"
#include "core/reports/channel_tree.h"
#include "core/runtime/announce.h"
#include "core/runtime/channel_counts.h"
#include "core/runtime/list_stars.h"
#include "store/statements.h"
#include "store/sync_tables.h"

namespace quorlane {

namespace {

constexpr int64_t kSecondsPerDay = 86400;
// Room for the pages a step changes: a page of the table and one of an index for each item.
constexpr int kStepCacheKibPerItem = 3;
constexpr std::chrono::milliseconds kStepTime{100};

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

// Between two steps: the lock favours no waiter, so the thread that has just released it would
// take it again at once; a moment's pause lets a waiting refresh or display in first.
void HandOver() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

// How many items the next step takes: so many when asked for, else as many as the last step's
// pace gets through in kStepTime.
class StepSizer {
 public:
  using Clock = std::chrono::steady_clock;
  explicit StepSizer(int fixed) : fixed_(fixed > 0), rows_(fixed > 0 ? fixed : kUpkeepRowsPerStep) {}
  // The next step of the rows from first on; empty past the end.
  std::span<const int64_t> Next(const std::vector<int64_t>& rowids, size_t first) {
    began_ = Clock::now();
    if (first >= rowids.size()) return {};
    return {rowids.data() + first, std::min<size_t>(static_cast<size_t>(rows_), rowids.size() - first)};
  }
  // The step just taken has ended.
  void Ended() {
    if (fixed_) return;
    const double took = std::max(std::chrono::duration<double>(Clock::now() - began_).count(), 1e-3);
    const double pace = rows_ / took;
    rows_ = std::clamp(static_cast<int>(pace * std::chrono::duration<double>(kStepTime).count()),
                       kSmallestStep, kLargestStep);
  }

 private:
  bool fixed_;
  int rows_;
  Clock::time_point began_;
};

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
    if (ShowsRead(row) == read || !changed(row.cells[list_column::kAddress])) return false;
    ShowReadState(row, !read);
    return true;
  };
  ChangeEveryRow(context_.locks.view, list, change);
}

std::vector<int64_t> CNewsUpkeep::FindMarked(const MarkTarget& target, bool read, MarkResult& result) {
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
    return SelectMarkRows(database, news, scope, values, read);
  } catch (const Ovalith::SQLException& e) {
    result.store.error = context_.failures.Record(e);
    return {};
  }
}

bool CNewsUpkeep::MarkStep(std::span<const int64_t> rowids, bool read, MarkResult& result,
                           const std::function<void(std::string_view address)>& changed) {
  std::map<std::string, int, std::less<>> unreadChange;  // by channel, of the items in the window
  const std::string cutoff = CountCutoff();
  CLockGuard database(context_.locks.database);
  Ovalith::Database& news = context_.news;
  try {
    // Its own transaction, not one a store has left open.
    context_.settle();
    WithPageCache(database, news, static_cast<int>(rowids.size()) * kStepCacheKibPerItem, [&] {
      InNewsTransaction(database, news, [&] {
        result.changed += MarkNewsRows(database, news, rowids, read, [&](const MarkedItem& item) {
          changed(ListedAddress(item.url));
          if (item.pubtime > cutoff) unreadChange[std::string(item.source)] += read ? -1 : 1;
        });
        // The feed server's items wait for it in the same transaction, so no kill loses them.
        QueueSyncRows(database, news, rowids, read ? QueuedChange::kRead : QueuedChange::kUnread,
                      context_.now());
      });
    });
  } catch (const Ovalith::SQLException& e) {
    // The transaction took this step's changes with it.
    result.store.error = context_.failures.Record(e);
    return false;
  }
  // Still under the database lock: no recount comes between the store and the counts.
  ShiftUnreadCounts(context_.locks.view, context_.views.channels, unreadChange);
  return true;
}

MarkResult CNewsUpkeep::Mark(const MarkTarget& target, bool read, const MarkSteps& steps) {
  MarkResult result;
  const std::vector<int64_t> rowids = FindMarked(target, read, result);
  // The addresses marked whose list rows have not followed yet.
  TextSet unshown;
  const auto show = [&] {
    ShowMarks([&](std::string_view url) { return unshown.contains(url); }, read);
    unshown.clear();
  };
  StepSizer sizer(steps.rowsPerStep);
  for (size_t first = 0;;) {
    if (first > 0) HandOver();
    const std::span<const int64_t> step = sizer.Next(rowids, first);
    if (step.empty()) break;
    const bool done =
        MarkStep(step, read, result, [&](std::string_view address) { unshown.emplace(address); });
    sizer.Ended();
    const int quarter = std::max(1, context_.views.newsList.RowCount() / 4);
    if (unshown.size() >= static_cast<size_t>(quarter)) show();
    if (!done) break;
    first += step.size();
    if (steps.progress && !steps.progress(result.changed, static_cast<int>(rowids.size()))) break;
  }
  if (!unshown.empty()) show();
  if (result.changed == 0) return result;
  // The window's edge may have passed items during a long mark.
  const StoreResult counted = Recount();
  if (result.store.Ok()) result.store = counted;
  return result;
}

StoreRead<bool> CNewsUpkeep::Star(const std::string& url, bool star) {
  StoreRead<bool> read;
  CLockGuard database(context_.locks.database);
  try {
    InNewsTransaction(database, context_.news, [&] {
      read.value = StarNewsItem(database, context_.news, url, star);
      if (read.value)
        QueueSyncChange(database, context_.news, url, star ? QueuedChange::kStar : QueuedChange::kUnstar,
                        context_.now());
    });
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
  Ovalith::Database& news = context_.news;
  std::vector<int64_t> rowids;
  try {
    {
      CLockGuard database(context_.locks.database);
      context_.settle();
      rowids = SelectOldReadNews(database, news, cutoff);
    }
    // A step at a time, as a mark goes, so that a display or another program waits no longer
    // than one step.
    StepSizer sizer(0);
    for (size_t first = 0;;) {
      if (first > 0) HandOver();
      const std::span<const int64_t> step = sizer.Next(rowids, first);
      if (step.empty()) break;
      {
        CLockGuard database(context_.locks.database);
        context_.settle();
        WithPageCache(database, news, static_cast<int>(step.size()) * kStepCacheKibPerItem, [&] {
          InNewsTransaction(database, news,
                            [&] { result.removed += DeleteOldReadNews(database, news, step, cutoff); });
        });
      }
      sizer.Ended();
      first += step.size();
    }
    // No refresh can begin meanwhile: the scheduler waits while Cleaning().
    if (result.removed > 0) result.vacuumed = VacuumWhenWorthIt(CLockGuard(context_.locks.database), news);
  } catch (const Ovalith::SQLException& e) {
    // A failed step took its own deletes with it; those before it stay done.
    result.store.error = context_.failures.Record(e);
  }
  if (result.removed > 0) {
    const StoreResult counted = Recount();
    if (result.store.Ok()) result.store = counted;
  }
  return result;
}

}  // namespace quorlane
