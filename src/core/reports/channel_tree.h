#pragma once

#include "base/locks.h"
#include "core/reports/report_model.h"
#include "core/runtime/store_failures.h"
#include "store/database.h"

namespace quorlane {

// The decimal value of a directory id as stored ("00000003" gives 3; NULL, empty or
// non-numeric text gives 0, the top level).
int DirectoryNumber(std::string_view id);

// Rebuilds the channel tree from the channel database: directories breadth first under their
// parents, then channels under their directories; a top-level channel named "Quorlane" comes
// first, and a channel whose directory no longer exists stands at the top level. Counts stay
// empty; every row is expanded. Holds the database lock while it reads. A read error loses
// only what was not read yet; it is logged and its message returned.
StoreResult ReloadChannelTree(Ovalith::Database& channels, DatabaseLock& databaseLock, ReportModel& tree,
                              StoreFailureLog& failures);

}  // namespace quorlane
