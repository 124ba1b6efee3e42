// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace quorlane {

// Where a feed server's password is kept between runs: the desktop's secret service, which the
// front ends reach. The password never goes into the settings, the data folder or a log.
class SecretStore {
 public:
  enum class Outcome {
    kDone,         // kept, found or removed
    kNotFound,     // the service answered and keeps no password for the account
    kUnavailable,  // no secret service answers: the password must be asked for each run
  };

  virtual ~SecretStore() = default;
  // The password of user on server (the account's API address), into password (a Credentials'
  // field, which is wiped when it goes) when kDone.
  [[nodiscard]] virtual Outcome Find(std::string_view server, std::string_view user,
                                     std::string& password) = 0;
  [[nodiscard]] virtual Outcome Keep(std::string_view server, std::string_view user,
                                     std::string_view password) = 0;
  [[nodiscard]] virtual Outcome Forget(std::string_view server, std::string_view user) = 0;
};

}  // namespace quorlane
