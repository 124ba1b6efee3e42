// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include "base/transfer_limits.h"
#include "sync/sync_model.h"

namespace quorlane {

// The client that speaks the account's protocol.
std::unique_ptr<SyncClient> MakeSyncClient(const Account& account, const TransferLimits& limits);

}  // namespace quorlane
