// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

#include "base/locks.h"
#include "core/reports/report_model.h"
#include "core/runtime/store_failures.h"
#include "core/runtime/store_result.h"
#include "store/database.h"

namespace quorlane {

// Offers every row of the list to change, kListRowsPerStep rows under one hold of the view lock at a
// time; a sort or load that moves rows between two steps starts the walk again, so that no row
// is passed over (change must return false for a row it has already changed).
inline constexpr int kListRowsPerStep = 4096;
void ChangeEveryRow(ViewLock& viewLock, CReportModel& list, const std::function<bool(ReportRow&)>& change);

// Each row of the news list takes the state image starredImage when its item is starred, and
// none when it is not: the addresses of the starred items are read in one select under the
// database lock, then the rows change a few thousand at a time under the view lock.
StoreResult ShowListStars(SharedLocks& locks, Ovalith::Database& news, CReportModel& list,
                          CStoreFailureLog& failures, int starredImage);

}  // namespace quorlane
