// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/locks.h"
#include "store/database.h"
#include "store/statements.h"

// What a user chose for one channel address: its own refresh period and its conversion of
// Traditional Chinese. A table of our own in the channel database, made by the first save; a
// reader of the older files ignores it, and reading it writes nothing.
namespace quorlane {

extern const TableDefinition kChannelOptionsTable;

struct ChannelOptionsRow {
  std::string url;
  std::optional<int> period;              // minutes; none: the global refresh period
  std::optional<std::string> conversion;  // a conversion's name or "off"; none: the global default
};

// Every row (none while the table is missing).
[[nodiscard]] std::vector<ChannelOptionsRow> SelectAllChannelOptions(const HeldLock<DatabaseLock>&,
                                                                     Ovalith::Database& channels);
[[nodiscard]] std::optional<ChannelOptionsRow> SelectChannelOptions(const HeldLock<DatabaseLock>&,
                                                                    Ovalith::Database& channels,
                                                                    std::string_view url);
// Replaces the row of row.url; a row that chooses nothing is removed instead.
void SaveChannelOptions(const HeldLock<DatabaseLock>&, Ovalith::Database& channels,
                        const ChannelOptionsRow& row);
// The row of one address, or every row.
void ForgetChannelOptions(const HeldLock<DatabaseLock>&, Ovalith::Database& channels,
                          std::optional<std::string_view> url = std::nullopt);

}  // namespace quorlane
