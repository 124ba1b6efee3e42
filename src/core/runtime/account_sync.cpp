// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/runtime/account_sync.h"

#include "base/settings.h"
#include "core/reports/title_text.h"
#include "store/store_failure.h"
#include "sync/sync_clients.h"

namespace quorlane {

namespace {

SyncFailure FailureOf(SyncError error) {
  switch (error) {
    case SyncError::kNone:
      return SyncFailure::kNone;
    case SyncError::kWrongCredentials:
      return SyncFailure::kWrongCredentials;
    case SyncError::kTokenExpired:
      return SyncFailure::kTokenExpired;
    case SyncError::kServerDown:
      return SyncFailure::kServerDown;
    case SyncError::kProtocol:
      return SyncFailure::kProtocol;
  }
  return SyncFailure::kProtocol;
}

// The host of an address, without its scheme, port and path.
std::string_view HostOf(std::string_view address) {
  if (const size_t scheme = address.find("://"); scheme != std::string_view::npos)
    address.remove_prefix(scheme + 3);
  if (const size_t at = address.find('@'); at != std::string_view::npos && at < address.find('/'))
    address.remove_prefix(at + 1);
  return address.substr(0, address.find_first_of(":/?#"));
}

}  // namespace

bool IsAccountKind(const std::string& kind) { return KindNamed(kind).has_value(); }

std::optional<AccountSettings> ReadAccount(const Profile& profile) {
  AccountSettings account{ReadSetting(profile, settings::SyncKind()),
                          ReadSetting(profile, settings::SyncAddress()),
                          ReadSetting(profile, settings::SyncUser())};
  if (!IsAccountKind(account.kind) || account.address.empty() || account.user.empty()) return std::nullopt;
  return account;
}

void WriteAccount(Profile& profile, const AccountSettings& account) {
  WriteSetting(profile, settings::SyncKind(), account.kind);
  WriteSetting(profile, settings::SyncAddress(), account.address);
  WriteSetting(profile, settings::SyncUser(), account.user);
}

void ClearAccount(Profile& profile) { WriteAccount(profile, {}); }

std::string AccountDirectoryName(const AccountSettings& account) {
  return KeptText(account.user + "@" + std::string(HostOf(account.address)));
}

SyncOutcome RunAccountSync(CSyncLocal::Context local, Ovalith::Database& channels,
                           const AccountSettings& settings, std::string_view password,
                           const TransferLimits& limits) {
  SyncOutcome outcome;
  const Account account{*KindNamed(settings.kind), settings.address, settings.user};
  const std::unique_ptr<SyncClient> client = MakeSyncClient(account, limits);
  local.accountDirectory = AccountDirectoryName(settings);
  SharedLocks& locks = local.locks;
  Ovalith::Database& news = local.news;
  CStoreFailureLog& failures = local.failures;
  const FeedClock now = local.now;
  CSyncLocal program(std::move(local));
  CSyncEngine engine({locks, news, channels, account, *client, program, now});
  try {
    const SyncResult<SyncCounts> result = engine.Run(password);
    outcome.failure = FailureOf(result.status.error);
    outcome.message = SyncErrorMessage(result.status);
    outcome.feeds = result.value.feeds;
    outcome.newItems = result.value.storedItems;
    outcome.sentChanges = result.value.sentChanges;
    outcome.droppedChanges = result.value.droppedChanges;
  } catch (const Ovalith::SQLException& e) {
    outcome.failure = SyncFailure::kStoreFailed;
    outcome.message = KeptText(failures.Record(e));
  } catch (const SyncStoreStopped& e) {
    outcome.failure = SyncFailure::kStoreFailed;
    outcome.message = KeptText(e.what());
  }
  outcome.statesChanged = program.StatesChanged();
  return outcome;
}

}  // namespace quorlane
