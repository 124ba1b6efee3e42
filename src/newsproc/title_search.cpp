/*
 * Finds a headline in an article page by walking the body once, byte by byte, without building a
 * document tree. A ">" opens a text run and the next "<" closes it; the closed run and the title
 * are then compared as copies stripped of ASCII. The title is stripped once, and one aligner
 * serves all runs of the walk.
 */
#include "newsproc/title_search.h"

#include "base/ascii.h"
#include "newsproc/string_aligner.h"

namespace quorlane {
namespace {

// Work copies of 8 bytes or less (four characters) are never compared.
constexpr size_t kShortestCompared = 8;

bool RunMatchesTitle(std::string_view run, const std::string& titleCopy, CStringAligner& aligner) {
  const std::string runCopy = WithoutAscii(run);
  if (runCopy.size() <= kShortestCompared || titleCopy.size() <= kShortestCompared) return false;
  if (aligner.Align(runCopy, titleCopy)) return true;
  // At least 0.75 of the title's characters, counted without fractions.
  const size_t titleChars = titleCopy.size() / 2;
  // A title of 20 bytes has 10 characters, so 30 is the bound: 8 in common (32) match, 7 (28) do
  // not.
  return static_cast<size_t>(aligner.CommonLength()) * 4 >= titleChars * 3;
}

}  // namespace

std::string WithoutAscii(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == 0 || byte >= 0x80) out.push_back(c);
  }
  return out;
}

std::optional<TitleRun> FindTitleRun(std::string_view page, std::string_view expectedTitle,
                                     DiagnosticsSink& sink) {
  const size_t body = FindNoCase(page, "<body");
  if (body == std::string_view::npos) return std::nullopt;
  CStringAligner aligner(sink);
  const std::string titleCopy = WithoutAscii(expectedTitle);
  bool inLink = false;
  constexpr size_t kNoRun = std::string_view::npos;
  size_t runStart = kNoRun;
  for (size_t i = body; i < page.size(); ++i) {
    if (MatchesNoCase(page, i, "<a")) {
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
        // An empty run fails the length test inside, so i - 1 is never below runStart in a
        // returned result.
        if (RunMatchesTitle(run, titleCopy, aligner)) return TitleRun{std::string(run), runStart, i - 1};
      }
      runStart = kNoRun;
    }
  }
  return std::nullopt;
}

}  // namespace quorlane
