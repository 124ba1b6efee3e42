// SPDX-License-Identifier: GPL-3.0-or-later
#include "newsproc/html2text.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/ascii.h"
#include "newsproc/work_buffer.h"

namespace quorlane {
namespace {

constexpr int32_t kInsertedBreak = -100000;  // position of a line feed the collector inserts
constexpr size_t kSlack = 32;                // every work buffer holds L + 32 entries

// The collected text T with, for every character, its position in the page.
struct Collected {
  explicit Collected(std::pmr::memory_resource* memory) : text(memory), positions(memory) {}
  std::pmr::vector<char> text;
  std::pmr::vector<int32_t> positions;
  size_t size = 0;
  bool markupSeen = false;

  void Append(char c, int32_t position) {
    text[size] = c;
    positions[size] = position;
    ++size;
  }
};

void Collect(std::string_view page, bool bodyFlag, Collected& t) {
  bool outside = true;
  bool inBody = bodyFlag;
  bool inComment = false;
  bool inScript = false;
  for (size_t i = 0; i < page.size(); ++i) {
    const char c = page[i];
    if (c == '<') {
      outside = false;
      if (MatchesNoCase(page, i + 1, "!--")) inComment = true;
      if ((MatchesNoCase(page, i + 1, "br>") || MatchesNoCase(page, i + 1, "/p>")) && t.size > 0) {
        t.Append('\n', kInsertedBreak);
      }
      if (MatchesNoCase(page, i + 1, "script")) inScript = true;
      if (MatchesNoCase(page, i + 1, "/script>")) inScript = false;
      if (MatchesNoCase(page, i + 1, "body")) inBody = true;
    } else if (c == '>') {
      outside = true;
    } else if (inComment) {
      if (MatchesNoCase(page, i, "-->")) inComment = false;
    } else if (inScript) {
      continue;
    } else if (!outside || !inBody) {
      t.markupSeen = true;
    } else if (c == '&') {
      t.Append(' ', static_cast<int32_t>(i));
      const size_t semicolon = page.find(';', i);
      i = semicolon == std::string_view::npos ? page.size() : semicolon;
    } else {
      t.Append(c, static_cast<int32_t>(i));
    }
  }
}

// Visible bytes in half a window from p: forward (step 1) or backward (step -1), counting
// bytes outside markup that are not spaces. Going backward, ">" enters markup.
int32_t CountVisible(std::string_view page, size_t p, size_t half, int step) {
  const char enter = step > 0 ? '<' : '>';
  const char leave = step > 0 ? '>' : '<';
  bool inMarkup = false;
  int32_t count = 0;
  for (size_t n = 0; n < half; ++n) {
    if (step < 0 && n > p) break;
    const size_t j = step > 0 ? p + n : p - n;
    if (j >= page.size()) break;
    const char c = page[j];
    if (c == enter) {
      inMarkup = true;
    } else if (c == leave) {
      inMarkup = false;
    } else if (!inMarkup && c != ' ') {
      ++count;
    }
  }
  return count;
}

// Emits the words of T from start to end into result, blanking them in T; returns the bytes
// emitted and sets firstEmitted on the first word.
size_t EmitBlock(Collected& t, size_t start, size_t end, bool keepBlank, std::string& result,
                 std::optional<size_t>& firstEmitted) {
  auto fullWidthSpace = [&](size_t k) {
    return static_cast<unsigned char>(t.text[k]) == 0xA1 && k + 1 < t.size &&
           static_cast<unsigned char>(t.text[k + 1]) == 0xA1;
  };
  auto blank = [&](size_t k) { return t.text[k] == ' ' || fullWidthSpace(k); };
  size_t emitted = 0;
  size_t k = start;
  while (k <= end) {
    if (t.text[k] == ' ') {
      ++k;
      continue;
    }
    if (fullWidthSpace(k)) {
      k += 2;
      continue;
    }
    size_t j = k;
    while (j <= end && (keepBlank || !blank(j))) {
      j += static_cast<unsigned char>(t.text[j]) >= 0x80 ? 2 : 1;
    }
    if (j > t.size) j = t.size;
    if (!firstEmitted) firstEmitted = k;
    result.append(t.text.data() + k, j - k);
    for (size_t b = k; b < j; ++b) t.text[b] = ' ';
    emitted += j - k;
    k = j;
  }
  return emitted;
}

// The first character at or after k (step 1) or at or before k (step -1) that stands
// right after a tag (after) or right before one (before); k itself when there is none.
size_t SnapToTag(std::string_view page, const Collected& t, size_t k, int step) {
  for (size_t m = k; m<t.size; m = step> 0 ? m + 1 : m - 1) {
    const int32_t p = t.positions[m];
    if (step < 0 && p >= 1 && page[static_cast<size_t>(p) - 1] == '>') return m;
    if (step > 0 && p >= 0 && static_cast<size_t>(p) + 1 < page.size() &&
        page[static_cast<size_t>(p) + 1] == '<') {
      return m;
    }
    if (step < 0 && m == 0) break;
  }
  return k;
}

size_t SelectAndEmit(std::string_view page, Collected& t, const std::pmr::vector<int32_t>& density,
                     int32_t greatest, const Html2TextOptions& options, DiagnosticsSink& sink,
                     std::string& result, std::optional<size_t>& firstEmitted) {
  constexpr int kMostRepeats = 10;
  const auto shortest = static_cast<size_t>(std::max(options.lineSize, 0));
  size_t cursor = 0;
  size_t blockStart = 0;
  size_t blockEnd = 0;
  int repeats = 0;
  size_t total = 0;
  while (true) {
    size_t peak = cursor;
    while (peak < t.size && !(density[peak] * options.peakRatio > greatest)) ++peak;
    if (peak >= t.size) break;
    const size_t previousStart = blockStart;
    const size_t previousCursor = cursor;
    const double peakDensity = density[peak];
    auto outside = [&](size_t k) { return density[k] * options.textRatio < peakDensity; };

    blockStart = cursor;
    for (size_t k = peak + 1; k-- > 0;) {
      if (outside(k)) {
        blockStart = k;
        break;
      }
    }
    blockStart = SnapToTag(page, t, blockStart, -1);
    blockEnd = 0;
    for (size_t k = peak; k < t.size; ++k) {
      if (outside(k)) {
        blockEnd = k;
        break;
      }
    }
    blockEnd = SnapToTag(page, t, blockEnd, 1);
    if (options.verbosity >= 0) Diagnose(sink, "%zu %zu\n", blockStart, blockEnd);

    if (blockStart == 0 || blockEnd <= blockStart || blockStart < previousStart) break;
    if (blockStart == previousStart && blockEnd == previousCursor && ++repeats > kMostRepeats) break;
    cursor = blockEnd;
    if (!t.markupSeen || blockEnd - blockStart + 1 <= shortest) continue;
    total += EmitBlock(t, blockStart, blockEnd, options.keepBlank, result, firstEmitted);
  }
  return total;
}

}  // namespace

int html2text(std::string_view page, std::string& result, DiagnosticsSink& sink,
              const Html2TextOptions& options, std::pmr::memory_resource* workMemory) {
  result.clear();
  const bool verbose = options.verbosity >= 0;
  Collected t(workMemory);
  std::pmr::vector<int32_t> density(workMemory);
  // Positions are 32-bit, so a page beyond their range is refused like one beyond memory.
  const size_t entries = page.size() + kSlack;
  const bool fits = page.size() < static_cast<size_t>(INT32_MAX) - kSlack;
  auto allocate = [&](auto& buffer) {
    if (fits && TryAllocate(buffer, entries)) return true;
    Diagnose(sink, "cc_malloc: could not allocate %zu bytes\n", entries * sizeof(buffer[0]));
    return false;
  };
  if (!allocate(t.text) || !allocate(t.positions) || !allocate(density)) return 0;

  Collect(page, options.bodyFlag, t);
  size_t total = 0;
  std::optional<size_t> firstEmitted;
  if (t.size > 0) {
    const size_t half = options.window > 0 ? static_cast<size_t>(options.window) / 2 : 0;
    int32_t greatest = 0;
    for (size_t k = 0; k < t.size; ++k) {
      if (t.positions[k] < 0) continue;
      const auto p = static_cast<size_t>(t.positions[k]);
      density[k] = CountVisible(page, p, half, 1) + CountVisible(page, p, half, -1);
      if (density[k] > greatest) greatest = density[k];
    }
    if (t.size >= static_cast<size_t>(std::max(options.lineSize, 0))) {
      total = SelectAndEmit(page, t, density, greatest, options, sink, result, firstEmitted);
    }
  }
  if (verbose) {
    if (!t.markupSeen) Diagnose(sink, "%s : html charset is not gb2312\n", "html2text");
    Diagnose(sink, "%s : Done.\n", "html2text");
  }
  if (total < static_cast<size_t>(std::max(options.fileSize, 0))) result.clear();
  return firstEmitted ? static_cast<int>(*firstEmitted) : 0;
}

}  // namespace quorlane
