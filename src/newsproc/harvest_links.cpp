// SPDX-License-Identifier: GPL-3.0-or-later
#include "newsproc/harvest_links.h"

#include <optional>
#include <string>
#include <thread>

#include "base/ascii.h"
#include "base/url_credentials.h"
#include "feeds/url_resolve.h"

namespace quorlane {
namespace {

constexpr size_t kShortestAnchorText = 9;
constexpr size_t kLongestAnchorText = 128;

bool Contains(std::string_view text, std::string_view what, size_t from = 0) {
  return text.find(what, from) != std::string_view::npos;
}

std::string_view CutBefore(std::string_view text, char stop) { return text.substr(0, text.find(stop)); }

// The part between the first quote and the next one, when the text holds that quote.
std::string_view InsideQuotes(std::string_view text, char quote) {
  const size_t open = text.find(quote);
  if (open == std::string_view::npos) return text;
  return CutBefore(text.substr(open + 1), quote);
}

// The directory a relative link is joined to; empty when it does not fit the base buffer.
std::optional<std::string> RelativeBase(std::string_view pageUrl) {
  const size_t slash = pageUrl.rfind('/');
  const std::string_view lastPart = slash == std::string_view::npos ? pageUrl : pageUrl.substr(slash + 1);
  std::string base;
  if (Contains(lastPart, ".")) {
    base = slash == std::string_view::npos ? std::string() : std::string(pageUrl.substr(0, slash + 1));
  } else {
    base = pageUrl;
    if (base.empty() || base.back() != '/') base.push_back('/');
  }
  if (base.size() >= kBaseUrlBufferSize) return std::nullopt;
  return base;
}

// The link URL an opening anchor tag gives, or nothing when it gives none.
std::optional<std::string> LinkOfTag(std::string_view tag, std::string_view lower, std::string_view pageUrl) {
  const size_t http = lower.find("http", 1);
  if (http != std::string_view::npos) {
    std::string_view url = tag.substr(http);
    for (const char stop : {'>', ' ', '"', '\''}) url = CutBefore(url, stop);
    return std::string(url);
  }
  const size_t href = lower.find("href=", 1);
  if (href == std::string_view::npos) return std::nullopt;
  std::string_view value = CutBefore(tag.substr(href + 5), ' ');
  value = InsideQuotes(value, '\'');
  value = InsideQuotes(value, '"');
  value = CutBefore(value, '>');
  if (!value.empty() && value.front() == '/') value.remove_prefix(1);
  const std::optional<std::string> base = RelativeBase(pageUrl);
  if (!base) return std::string();
  return *base + std::string(value);
}

}  // namespace

void HarvestLinks(std::string_view source, std::string_view pageUrl, std::string_view page,
                  const StartDownloadFn& startDownload, DiagnosticsSink& diagnostics,
                  std::chrono::milliseconds pause) {
  std::string tag;
  std::string linkUrl;
  std::string anchorText;
  bool inTag = false;
  bool inAnchor = false;
  size_t started = 0;
  size_t left = 0;
  for (size_t i = 0; i < page.size(); ++i) {
    const char c = page[i];
    if (c == '<') {
      if (inAnchor && MatchesNoCase(page, i, "</a")) {
        anchorText = std::move(tag);
        tag.clear();
        inAnchor = false;
      }
      inTag = true;
      tag.push_back(c);
    } else if (inTag) {
      tag.push_back(c);
    }
    // Anchor text gathers in the tag text too, so a tag inside the anchor is doubled and the
    // text ends up being only what follows the anchor's last ">".
    if (inAnchor) tag.push_back(c);
    if (c != '>') continue;

    const std::string lower = AsciiLowercase(tag);
    if (!inAnchor && Contains(lower, "href") && Contains(lower, "<a")) {
      // One page linked under several spellings is one job: the started pages and the register
      // compare addresses as they are written.
      if (std::optional<std::string> url = LinkOfTag(tag, lower, pageUrl)) linkUrl = NormalizeUrl(*url);
      inAnchor = true;
    }
    if (Contains(lower, "</a")) {
      // The length counts the trimmed headline: a job without a title would be taken for a
      // channel's own page and harvested again.
      const std::string headline = TrimmedWhiteSpace(anchorText);
      if (!linkUrl.empty() && headline.size() >= kShortestAnchorText &&
          headline.size() <= kLongestAnchorText && IsArticleLink(linkUrl)) {
        if (started < kMostLinksPerPage) {
          ++started;
          startDownload(headline, source, linkUrl, "");
          if (pause.count() > 0) std::this_thread::sleep_for(pause);
        } else {
          ++left;
        }
      }
      linkUrl.clear();
      anchorText.clear();
      inAnchor = false;
    }
    tag.clear();
    inTag = false;
  }
  if (left > 0) {
    Diagnose(diagnostics, "%s : %zu links left after the first %zu of %s\n", "HarvestLinks", left, started,
             MaskUrlPassword(pageUrl).c_str());
  }
}

bool IsArticleLink(std::string_view url) {
  const std::string lower = AsciiLowercase(url);
  const size_t lastSeparator = lower.find_last_of("/\\");
  size_t separators = 0;
  for (const char c : lower) separators += (c == '/' || c == '\\') ? 1 : 0;
  if (separators <= 2) return false;
  if (!Contains(lower.substr(lastSeparator + 1), ".")) return false;
  return !Contains(lower, "index") && !Contains(lower, "default");
}

}  // namespace quorlane
