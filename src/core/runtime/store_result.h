// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace quorlane {

// The outcome of a command's database work: empty when it was done, else why not.
struct [[nodiscard]] StoreResult {
  std::string error;
  bool Ok() const { return error.empty(); }
};

// What a command read from the store, with the outcome of the reading: a failure leaves what
// was read before it.
template <typename T>
struct [[nodiscard]] StoreRead {
  T value{};
  StoreResult store;
};

}  // namespace quorlane
