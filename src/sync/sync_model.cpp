// SPDX-License-Identifier: GPL-3.0-or-later
#include "sync/sync_model.h"

namespace quorlane {

// Turns account kinds into names and back; KindNamed compares with KindName's own results, so a
// name must match exactly, case included.
std::string KindName(AccountKind kind) { return kind == AccountKind::kTtrss ? "ttrss" : "greader"; }

std::optional<AccountKind> KindNamed(std::string_view name) {
  for (const AccountKind kind : {AccountKind::kGReader, AccountKind::kTtrss})
    if (KindName(kind) == name) return kind;
  return std::nullopt;
}

}  // namespace quorlane
