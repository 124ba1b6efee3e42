#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/diagnostics.h"

namespace quorlane {

// The text run of an article page that carries the expected headline.
struct TitleRun {
  std::string text;  // the run's bytes as they stand in the page
  size_t first = 0;  // position of its first byte in the page
  size_t last = 0;   // position of its last byte in the page
};

// Longest run between a ">" and the next "<" that is looked at as a headline.
inline constexpr size_t kLongestTitleRun = 126;

// Walks the body of page for the first text run outside links that matches expectedTitle:
// equal to it once both are reduced to their double-byte characters, or sharing at least
// three quarters of the title's characters in order. Empty when no run matches. The aligner's
// diagnostic lines go to sink.
std::optional<TitleRun> FindTitleRun(std::string_view page, std::string_view expectedTitle,
                                     DiagnosticsSink& sink);

// The double-byte characters of text: every byte from 0x01 to 0x7F removed.
std::string WithoutAscii(std::string_view text);

}  // namespace quorlane
