// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstddef>

namespace quorlane {

// Stored items held for one commit until the oldest is this old or this many wait.
struct CommitHolding {
  std::chrono::milliseconds age;
  size_t items;
};

}  // namespace quorlane
