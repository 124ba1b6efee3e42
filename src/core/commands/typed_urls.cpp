// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/commands/typed_urls.h"

#include <algorithm>

#include "base/ascii.h"
#include "base/settings.h"

namespace quorlane {

bool HasEntryStartingWith(const std::vector<std::string>& entries, std::string_view text) {
  return std::any_of(entries.begin(), entries.end(),
                     [text](const std::string& entry) { return MatchesNoCase(entry, 0, text); });
}

std::vector<std::string> LoadTypedUrls(const Profile& profile) {
  std::vector<std::string> entries;
  for (int place = 0; place < kTypedUrlPlaces; ++place) {
    std::string url = ReadSetting(profile, settings::TypedUrl(place));
    // The order of the places matters: "a.example" after "a.example/feed" is dropped, as it begins
    // the earlier entry, while the other way round both stay.
    if (!url.empty() && !HasEntryStartingWith(entries, url)) entries.push_back(std::move(url));
  }
  return entries;
}

void SaveTypedUrls(Profile& profile, const std::vector<std::string>& entries) {
  for (int place = 0; place < kTypedUrlPlaces; ++place) {
    const size_t index = static_cast<size_t>(place);
    // Every place is written, so a list shorter than the stored one leaves no old addresses
    // behind; entries past the last place are not stored.
    WriteSetting(profile, settings::TypedUrl(place), index < entries.size() ? entries[index] : std::string());
  }
}

}  // namespace quorlane
