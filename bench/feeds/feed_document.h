// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>

namespace quorlane::bench {

// An RSS 2.0 feed of at least bytes bytes, shaped like the ones downloaded: UTF-8 Chinese text,
// escaped HTML and CDATA descriptions, RFC 822 dates and attributes.
std::string GeneratedFeed(size_t bytes);

inline constexpr size_t kFeedBytes = 20u << 20;

}  // namespace quorlane::bench
