// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string_view>

#include "base/profile.h"
#include "base/transfer_limits.h"
#include "core/runtime/sync_local.h"
#include "core/runtime/sync_records.h"
#include "store/database.h"

namespace quorlane {

// The account the settings name; nothing when none is set up.
std::optional<AccountSettings> ReadAccount(const Profile& profile);
void WriteAccount(Profile& profile, const AccountSettings& account);
void ClearAccount(Profile& profile);

// The directory an account's channels stand in: "user@host", GB2312.
std::string AccountDirectoryName(const AccountSettings& account);

// One sync of the account with its server, run on the calling thread with no lock held: the
// network calls never hold one, the store's steps take the database lock (and the view lock
// inside it) for one step each. A failure keeps what was done and every change not sent.
SyncOutcome RunAccountSync(CSyncLocal::Context local, Ovalith::Database& channels,
                           const AccountSettings& account, std::string_view password,
                           const TransferLimits& limits);

}  // namespace quorlane
