// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/locks.h"
#include "store/database.h"
#include "store/statements.h"

// What the last download of each channel address left for the next one: the answer's
// validators for a conditional request, and what its document was read as. A table of its
// own in the channel database, beside the tables that older files hold.
namespace quorlane {

extern const TableDefinition kChannelCacheTable;

struct ChannelCacheRow {
  std::string etag;
  std::string lastModified;
  int result = 0;  // what the document was read as
};

[[nodiscard]] std::optional<ChannelCacheRow> SelectChannelCache(const HeldLock<DatabaseLock>&,
                                                                Ovalith::Database& channels,
                                                                std::string_view url);
// Every address, or one address, is forgotten.
void ForgetChannelCache(const HeldLock<DatabaseLock>&, Ovalith::Database& channels,
                        std::optional<std::string_view> url = std::nullopt);

// Replaces the row of url under one hold of the lock.
void StoreChannelCache(Ovalith::Database& channels, DatabaseLock& database, std::string_view url,
                       const ChannelCacheRow& row);

}  // namespace quorlane
