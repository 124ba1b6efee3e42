#pragma once

#include <cstdint>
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
  size_t n = 0;
  while (n < N && field[n] != '\0') ++n;
  return std::string_view(field, n);
}

// Copies text into a field, cut to the field's size less one byte.
template <size_t N>
void SetField(char (&field)[N], std::string_view text) {
  const size_t n = text.size() < N - 1 ? text.size() : N - 1;
  for (size_t i = 0; i < n; ++i) field[i] = text[i];
  for (size_t i = n; i < N; ++i) field[i] = '\0';
}

}  // namespace quorlane
