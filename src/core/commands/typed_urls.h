// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/profile.h"

namespace quorlane {

// The history of addresses typed in the OPML open dialog: ten places in the profile.
inline constexpr int kTypedUrlPlaces = 10;

// Whether an entry begins with text, letters compared without regard to case.
bool HasEntryStartingWith(const std::vector<std::string>& entries, std::string_view text);
// The stored addresses in place order; empty places and addresses that begin an earlier entry
// are left out.
std::vector<std::string> LoadTypedUrls(const Profile& profile);
// The first ten entries in their places; the places beyond are emptied.
void SaveTypedUrls(Profile& profile, const std::vector<std::string>& entries);

}  // namespace quorlane
