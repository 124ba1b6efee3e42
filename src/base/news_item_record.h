// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace quorlane {

// One news item on its way to the news list. Fixed-width NUL-terminated GB2312 fields,
// each cut to its size less one byte; the source is the whole channel key, since the list and
// the tree find the channel by it.
struct NewsItemRecord {
  char title[128];
  std::string source;
  char url[256];
  char publicationTime[32];
  char reserved[32];
  char readFlag[32];  // "N" unread, "Y" read
  int32_t words[3];   // 0, 1, 0
};

NewsItemRecord MakeNewsItemRecord(std::string_view title, std::string_view source, std::string_view url,
                                  std::string_view publicationTime, std::string_view readFlag);

// The text of a field, up to its terminator.
template <size_t N>
std::string_view FieldText(const char (&field)[N]) {
  const void* end = std::memchr(field, '\0', N);
  return std::string_view(field,
                          end != nullptr ? static_cast<size_t>(static_cast<const char*>(end) - field) : N);
}

// Copies text into a field, cut to the field's size less one byte.
template <size_t N>
void SetField(char (&field)[N], std::string_view text) {
  const size_t n = text.size() < N - 1 ? text.size() : N - 1;
  if (n > 0) std::memcpy(field, text.data(), n);
  std::memset(field + n, 0, N - n);
}

}  // namespace quorlane
