// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

// Splits a fuzz input at its first line feed: the first line (a URL or a title) and the
// document after it. Without a line feed the whole input is the first line.
inline std::pair<std::string_view, std::string_view> SplitFirstLine(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t newline = input.find('\n');
  if (newline == std::string_view::npos) return {input, {}};
  return {input.substr(0, newline), input.substr(newline + 1)};
}
