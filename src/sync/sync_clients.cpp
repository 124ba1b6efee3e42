// SPDX-License-Identifier: GPL-3.0-or-later
#include "sync/sync_clients.h"

#include "sync/greader_client.h"
#include "sync/ttrss_client.h"

namespace quorlane {

// Picks the client class by the account's kind; the return after the switch serves a value outside
// the enumerators, so the caller gets a client, never null.
std::unique_ptr<SyncClient> MakeSyncClient(const Account& account, const TransferLimits& limits) {
  switch (account.kind) {
    case AccountKind::kGReader:
      return std::make_unique<CGReaderClient>(account, limits);
    case AccountKind::kTtrss:
      return std::make_unique<CTtrssClient>(account, limits);
  }
  return std::make_unique<CGReaderClient>(account, limits);
}

}  // namespace quorlane
