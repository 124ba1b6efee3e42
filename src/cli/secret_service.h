// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

#include "base/secret_store.h"

namespace quorlane::cli {

// The desktop's secret service (GNOME Keyring, KWallet) through libsecret, schema
// "org.quorlane.Account" with the attributes server and user. Where no service answers on the
// session bus each call says kUnavailable at once.
class CSecretService final : public SecretStore {
 public:
  Outcome Find(std::string_view server, std::string_view user, std::string& password) override;
  Outcome Keep(std::string_view server, std::string_view user, std::string_view password) override;
  Outcome Forget(std::string_view server, std::string_view user) override;
};

}  // namespace quorlane::cli
