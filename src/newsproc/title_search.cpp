// SPDX-License-Identifier: GPL-3.0-or-later
#include "newsproc/title_search.h"

#include <algorithm>

#include "base/ascii.h"
#include "base/codepage.h"
#include "newsproc/markup_scan.h"
#include "newsproc/string_aligner.h"

namespace quorlane {
namespace {

// Keys of 8 bytes or less (four Chinese characters) are never compared.
constexpr size_t kShortestCompared = 8;

bool IsAsciiAlphanumeric(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The character a reference at text[at] names, and the bytes it takes; nothing when none
// stands there. A named reference gives code point 0.
struct Reference {
  uint32_t codePoint = 0;
  size_t length = 0;
};

std::optional<Reference> ReferenceAt(std::string_view text, size_t at) {
  constexpr size_t kLongest = 12;
  const size_t end = text.find(';', at);
  if (end == std::string_view::npos || end - at > kLongest || end - at < 3) return std::nullopt;
  const std::string_view name = text.substr(at + 1, end - at - 1);
  if (name[0] != '#') {
    if (!std::all_of(name.begin(), name.end(), IsAsciiAlphanumeric)) return std::nullopt;
    return Reference{0, end - at + 1};
  }
  const bool hex = name[1] == 'x' || name[1] == 'X';
  const std::string_view digits = name.substr(hex ? 2 : 1);
  if (digits.empty()) return std::nullopt;
  uint32_t value = 0;
  for (const char c : digits) {
    const char lower = AsciiLower(c);
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (hex && lower >= 'a' && lower <= 'f') digit = lower - 'a' + 10;
    if (digit < 0) return std::nullopt;
    value = value * (hex ? 16 : 10) + static_cast<uint32_t>(digit);
  }
  return Reference{value, end - at + 1};
}

// Reads text into units; word(folded) gives the code of a word.
template <class WordCode>
HeadlineKeys::Key ReadKey(std::string_view text, WordCode&& wordCode) {
  HeadlineKeys::Key key;
  std::string word;
  auto endWord = [&] {
    if (word.empty()) return;
    const size_t code = wordCode(word);
    key.units.push_back(static_cast<char>((code >> 8) & 0x7F));
    key.units.push_back(static_cast<char>(code & 0xFF));
    key.weight += word.size();
    word.clear();
  };
  auto character = [&](char lead, char trail) {
    endWord();
    key.units.push_back(lead);
    key.units.push_back(trail);
    key.weight += 2;
  };
  auto ascii = [&](char c) {
    if (IsAsciiAlphanumeric(c)) {
      word.push_back(AsciiLower(c));
    } else {
      endWord();
    }
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (static_cast<unsigned char>(c) >= 0x80) {
      if (i + 1 == text.size()) {
        // A cut character: the key has odd length, which the aligner refuses.
        endWord();
        key.units.push_back(c);
        ++key.weight;
      } else {
        character(c, text[i + 1]);
        ++i;
      }
    } else if (const size_t close = c == '<' ? text.find('>', i) : std::string_view::npos;
               close != std::string_view::npos) {
      // Markup inside a run (a link's start tag the walk stepped over) is no text, and it weighs
      // all its bytes: a headline standing only in a link of a portal's list is too heavy.
      endWord();
      key.weight += close + 1 - i;
      i = close;
    } else if (const auto reference = c == '&' ? ReferenceAt(text, i) : std::nullopt) {
      i += reference->length - 1;
      if (reference->codePoint == 0) {
        endWord();
      } else if (reference->codePoint < 0x80) {
        ascii(static_cast<char>(reference->codePoint));
      } else if (const int32_t code = UnicodeToGbCode(reference->codePoint); code >= 0x100) {
        character(static_cast<char>(code >> 8), static_cast<char>(code & 0xFF));
      }
    } else {
      ascii(c);
    }
  }
  endWord();
  return key;
}

bool RunMatchesTitle(const HeadlineKeys::Key& runKey, const HeadlineKeys::Key& titleKey,
                     CStringAligner& aligner) {
  if (runKey.weight <= kShortestCompared || titleKey.weight <= kShortestCompared) return false;
  if (aligner.Align(runKey.units, titleKey.units)) return true;
  // At least 0.75 of the title's units, counted without fractions.
  const size_t titleUnits = titleKey.units.size() / 2;
  return static_cast<size_t>(aligner.CommonLength()) * 4 >= titleUnits * 3;
}

// The separators between a headline and the site's name in a title: " | ", " - " and the like.
const std::vector<std::string>& NameSeparators() {
  static const std::vector<std::string> separators = [] {
    std::vector<std::string> made;
    for (const char* mark : {"|", "-", "::", "\xE2\x80\x93", "\xE2\x80\x94", "\xC2\xB7"}) {
      std::string separator(1, ' ');
      AppendUtf8AsGb(separator, mark);
      separator.push_back(' ');
      made.push_back(std::move(separator));
    }
    return made;
  }();
  return separators;
}

// The title, and the title without a site's name after its last separator or before its first.
std::vector<std::string_view> TitleForms(std::string_view title) {
  std::vector<std::string_view> forms{title};
  size_t first = std::string_view::npos;
  size_t firstEnd = 0;
  size_t last = 0;
  for (const std::string& separator : NameSeparators()) {
    const size_t at = title.find(separator);
    if (at == std::string_view::npos) continue;
    if (at < first) {
      first = at;
      firstEnd = at + separator.size();
    }
    last = std::max(last, title.rfind(separator));
  }
  if (first == std::string_view::npos) return forms;
  forms.push_back(title.substr(0, last));
  forms.push_back(title.substr(firstEnd));
  return forms;
}

// Longest text of the head that is compared with the title.
constexpr size_t kLongestHeadTitle = 512;

// Whether the title element or the og:title of a page's head carries the expected title.
template <class Matches>
bool HeadNamesTitle(std::string_view head, Matches&& matches) {
  auto fits = [&](std::string_view text) { return text.size() <= kLongestHeadTitle && matches(text); };
  if (const size_t open = FindNoCase(head, "<title"); open != std::string_view::npos) {
    const size_t start = head.find('>', open);
    const size_t end = FindNoCase(head, "</title", open);
    if (start != std::string_view::npos && end != std::string_view::npos && start < end &&
        fits(head.substr(start + 1, end - start - 1))) {
      return true;
    }
  }
  for (size_t at = FindNoCase(head, "og:title"); at != std::string_view::npos;
       at = FindNoCase(head, "og:title", at + 1)) {
    const size_t open = head.rfind('<', at);
    const size_t close = head.find('>', at);
    if (open == std::string_view::npos || close == std::string_view::npos) continue;
    if (fits(AttributeValue(head.substr(open, close - open), "content"))) return true;
  }
  return false;
}

}  // namespace

HeadlineKeys::HeadlineKeys(std::string_view title) {
  title_ = ReadKey(title, [this](const std::string& word) {
    const auto found = std::find(words_.begin(), words_.end(), word);
    if (found != words_.end()) return static_cast<size_t>(found - words_.begin()) + 1;
    words_.push_back(word);
    return words_.size();
  });
}

HeadlineKeys::Key HeadlineKeys::Of(std::string_view text) const {
  return ReadKey(text, [this](const std::string& word) {
    const auto found = std::find(words_.begin(), words_.end(), word);
    return found != words_.end() ? static_cast<size_t>(found - words_.begin()) + 1 : 0;
  });
}

std::optional<TitleRun> FindTitleRun(std::string_view page, std::string_view expectedTitle,
                                     DiagnosticsSink& sink) {
  const size_t body = FindNoCase(page, "<body");
  if (body == std::string_view::npos) return std::nullopt;
  CStringAligner aligner(sink);
  // Stored titles have at most 127 bytes; the start of a longer one bounds the alignments.
  expectedTitle = GbPrefix(expectedTitle, kLongestTitleRun);
  const HeadlineKeys keys(expectedTitle);
  std::vector<HeadlineKeys::Key> titleKeys;
  for (const std::string_view form : TitleForms(expectedTitle)) titleKeys.push_back(keys.Of(form));
  auto matchesKey = [&](const HeadlineKeys::Key& key) {
    return std::any_of(titleKeys.begin(), titleKeys.end(), [&](const HeadlineKeys::Key& titleKey) {
      return RunMatchesTitle(key, titleKey, aligner);
    });
  };
  auto matches = [&](std::string_view text) { return matchesKey(keys.Of(text)); };
  bool inLink = false;
  // A link in a heading of the page is its permalink, not a link to another article.
  bool inHeading = false;
  // The first run of the page's main heading, the headline when only the head names the title.
  std::optional<TitleRun> mainHeading;
  bool inMainHeading = false;
  constexpr size_t kNoRun = std::string_view::npos;
  size_t runStart = kNoRun;
  for (size_t i = body; i < page.size(); ++i) {
    // Whether the run that a "<" here ends stands in the main heading.
    const bool runInMainHeading = inMainHeading;
    if (page[i] == '<') {
      const bool h1 = TagStartsAt(page, i, "<h1");
      if (h1 || TagStartsAt(page, i, "<h2")) inHeading = true;
      if (MatchesNoCase(page, i, "</h1") || MatchesNoCase(page, i, "</h2")) inHeading = false;
      inMainHeading = (h1 && !mainHeading) || (inMainHeading && inHeading);
    }
    if (inHeading) {
      inLink = false;
    } else if (LinkStartsAt(page, i)) {
      inLink = true;
      continue;
    }
    if (MatchesNoCase(page, i, "</a>")) {
      inLink = false;
    } else if (inLink) {
      continue;
    }
    if (page[i] == '>') {
      runStart = i + 1;
    } else if (page[i] == '<') {
      if (runStart != kNoRun && i - runStart <= kLongestTitleRun) {
        const std::string_view run = page.substr(runStart, i - runStart);
        const HeadlineKeys::Key key = keys.Of(run);
        if (key.weight <= kLongestHeadline && matchesKey(key))
          return TitleRun{std::string(run), runStart, i - 1};
        if (runInMainHeading && !mainHeading && key.weight > kShortestCompared &&
            key.weight <= kLongestHeadline) {
          mainHeading = TitleRun{std::string(run), runStart, i - 1};
        }
      }
      runStart = kNoRun;
    }
  }
  if (mainHeading && HeadNamesTitle(page.substr(0, body), matches)) return mainHeading;
  return std::nullopt;
}

}  // namespace quorlane
