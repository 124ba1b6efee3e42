// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace quorlane {

// The address as it may be shown or logged: a password in its user part becomes "***"
// ("http://reader:***@host/feed.xml"); the user name and everything else stay as written.
std::string MaskUrlPassword(std::string_view url);

}  // namespace quorlane
