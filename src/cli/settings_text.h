// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "base/profile.h"

namespace quorlane::cli {

// The text of 'settings': each value with what it means and its unit, the window's position and
// size apart.
std::string SettingsListing(const Profile& profile);

}  // namespace quorlane::cli
