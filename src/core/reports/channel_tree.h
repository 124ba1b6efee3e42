// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>
#include <vector>

#include "base/locks.h"
#include "core/reports/views.h"
#include "core/runtime/store_failures.h"
#include "store/database.h"
#include "store/statements.h"

namespace quorlane {

// The decimal value of a directory id as stored ("00000003" gives 3; NULL, empty or
// non-numeric text gives 0, the top level).
int DirectoryNumber(std::string_view id);

// What the channel tree shows, as the channel database holds it: the directories in the order a
// breadth-first walk from the top level reads them, then the channels in table order.
struct StoredChannelTree {
  std::vector<DirectoryTreeRow> directories;
  std::vector<ChannelRow> channels;
  std::vector<ChannelResultRow> results = {};  // the last refresh result of each channel
};

// Rebuilds the channel tree and the channel list from those rows, in one step for a holder of
// the view lock: directories under their parents, then channels under their directories; a
// top-level channel named "Quorlane" comes first, and a channel whose directory does not exist
// stands at the top level. Counts stay empty; every row is expanded. A channel with a kept
// refresh result shows its state image and result text, the others the unknown image.
void ShowChannelTree(const HeldLock<ViewLock>& held, ViewModels& views, const StoredChannelTree& stored);

// Reads the tree from the channel database under the database lock, then shows it under the
// view lock. A read error loses only what was not read yet; it is logged and its message returned.
StoreResult ReloadChannelTree(Ovalith::Database& channels, SharedLocks& locks, ViewModels& views,
                              CStoreFailureLog& failures);

}  // namespace quorlane
