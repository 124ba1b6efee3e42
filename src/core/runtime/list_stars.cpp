// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/runtime/list_stars.h"

#include <algorithm>
#include <set>
#include <string>

#include "base/news_item_record.h"
#include "core/reports/views.h"
#include "store/statements.h"

namespace quorlane {

// Walks a report list step by step and uses that walk to bring the rows' star images into line
// with the store. ShowListStars collects the starred addresses under the database lock, releases
// it, and then ChangeEveryRow takes the view lock for one step at a time. A database error is
// recorded and returned before a row is touched.
void ChangeEveryRow(ViewLock& viewLock, CReportModel& list, const std::function<bool(ReportRow&)>& change) {
  uint64_t moves = list.Moves();
  for (int first = 0;;) {
    int offered = 0;
    {
      CLockGuard view(viewLock);
      offered = list.ChangeRows(first, kListRowsPerStep, change);
    }
    // Tested before the end check, since rows moved between two steps could otherwise let the walk
    // end with some passed over.
    if (const uint64_t now = list.Moves(); now != moves) {
      moves = now;
      first = 0;
      continue;
    }
    if (offered == 0) return;
    first += offered;
  }
}

StoreResult ShowListStars(SharedLocks& locks, Ovalith::Database& news, CReportModel& list,
                          CStoreFailureLog& failures, int starredImage) {
  // Few items carry a star: their addresses, cut as the list's cells are, fit in a set.
  std::set<std::string, std::less<>> starred;
  {
    CLockGuard database(locks.database);
    try {
      EnsureNewsTables(database, news);
      const NewsListFilter filter{{}, std::nullopt, std::nullopt, true};
      SelectNewsList(database, news, filter, [&](const NewsListRow& row) {
        // An 11-character address and an 8-byte field would give the 7-character key the cell also
        // holds.
        starred.emplace(row.url.substr(0, std::min(row.url.size(), sizeof(NewsItemRecord::url) - 1)));
        return true;
      });
    } catch (const Ovalith::SQLException& e) {
      return {failures.Record(e)};
    }
  }
  const auto change = [&](ReportRow& row) {
    const int image = starred.contains(row.cells[list_column::kAddress]) ? starredImage : 0;
    if (row.stateImage == image) return false;
    row.stateImage = image;
    return true;
  };
  ChangeEveryRow(locks.view, list, change);
  return {};
}

}  // namespace quorlane
