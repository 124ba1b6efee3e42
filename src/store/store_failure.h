// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "store/database.h"

namespace quorlane {

// What a failed statement means for the user, one kind per cause they can act on.
enum class StoreFailureCause { kDiskFull, kReadOnly, kDamaged, kLocked, kOther };

StoreFailureCause CauseOf(const Ovalith::SQLException& failure);

// One line for the user: the cause in plain words and the engine's message.
std::string DescribeStoreFailure(const Ovalith::SQLException& failure);

}  // namespace quorlane
