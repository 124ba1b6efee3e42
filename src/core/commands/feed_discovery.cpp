// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/commands/feed_discovery.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "base/ascii.h"
#include "feeds/charset.h"
#include "feeds/opml.h"
#include "feeds/url_resolve.h"
#include "feeds/xml_reader.h"
#include "retrieval/direct_fetch.h"
#include "retrieval/url_parts.h"

namespace quorlane {

namespace {

constexpr std::string_view kLinkTag = "<link";

bool IsHtmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

struct Attribute {
  std::string name;        // lower case
  // A view into the page text, so that text must outlive the attributes read from it.
  std::string_view value;  // as written, entities not decoded
};

// The attributes of a start tag, read from pos (just after the tag's name) to its ">", which pos
// ends past. A repeated attribute keeps its first value, as browsers read it.
std::vector<Attribute> ReadAttributes(std::string_view page, size_t& pos) {
  std::vector<Attribute> attributes;
  const auto skipSpace = [&] {
    while (pos < page.size() && IsHtmlSpace(page[pos])) ++pos;
  };
  // Each pass skips white space and slashes, then reads one name and its value if "=" follows. A
  // pass always moves on: it takes at least one name character or, for a stray "=", the sign
  // itself.
  while (pos < page.size()) {
    while (pos < page.size() && (IsHtmlSpace(page[pos]) || page[pos] == '/')) ++pos;
    if (pos >= page.size()) break;
    if (page[pos] == '>') {
      ++pos;
      break;
    }
    const size_t nameStart = pos;
    while (pos < page.size() && !IsHtmlSpace(page[pos]) && page[pos] != '/' && page[pos] != '>' &&
           page[pos] != '=') {
      ++pos;
    }
    Attribute attribute{AsciiLowercase(page.substr(nameStart, pos - nameStart)), {}};
    skipSpace();
    if (pos < page.size() && page[pos] == '=') {
      ++pos;
      skipSpace();
      if (pos < page.size() && (page[pos] == '"' || page[pos] == '\'')) {
        const char quote = page[pos++];
        // Without a closing quote find gives npos, and the value runs to the end of the page.
        const size_t end = std::min(page.find(quote, pos), page.size());
        attribute.value = page.substr(pos, end - pos);
        // Steps over the closing quote; the bound matters when there was none, as end + 1 would
        // then lie past the page.
        pos = std::min(end + 1, page.size());
      } else {
        // A slash ends a name but not an unquoted value, so href=/feed/ keeps both its slashes.
        const size_t start = pos;
        while (pos < page.size() && !IsHtmlSpace(page[pos]) && page[pos] != '>') ++pos;
        attribute.value = page.substr(start, pos - start);
      }
    }
    const bool known = std::any_of(attributes.begin(), attributes.end(),
                                   [&](const Attribute& a) { return a.name == attribute.name; });
    // The name is empty when a stray "=" stood in its place; such a value is read past and
    // dropped.
    if (!attribute.name.empty() && !known) attributes.push_back(std::move(attribute));
  }
  return attributes;
}

// An absent attribute and one without a value both give an empty view, so callers cannot tell them
// apart.
std::string_view ValueOf(const std::vector<Attribute>& attributes, std::string_view name) {
  for (const Attribute& attribute : attributes) {
    if (attribute.name == name) return attribute.value;
  }
  return {};
}

// Whether a rel value, a list of words, holds "alternate".
bool IsAlternate(std::string_view rel) {
  // Whole words are compared: "alternate home" matches, "alternates" does not. White space at the
  // end yields one last empty word, which matches nothing.
  size_t pos = 0;
  while (pos < rel.size()) {
    while (pos < rel.size() && IsHtmlSpace(rel[pos])) ++pos;
    const size_t start = pos;
    while (pos < rel.size() && !IsHtmlSpace(rel[pos])) ++pos;
    if (EqualsNoCase(rel.substr(start, pos - start), "alternate")) return true;
  }
  return false;
}

// The whole trimmed value must match, so a type with a parameter after it, such as ";
// charset=utf-8", is not taken for a feed.
bool IsFeedType(std::string_view type) {
  const std::string_view trimmed = TrimmedWhiteSpaceView(type);
  return EqualsNoCase(trimmed, "application/rss+xml") || EqualsNoCase(trimmed, "application/atom+xml");
}

// Trimming comes after decoding, so that white space which an entity stood for goes too.
std::string Decoded(std::string_view value) {
  return TrimmedWhiteSpace(DecodeXmlEntities(value, '\0', XmlEncoding::kGb2312));
}

// An address that cannot be split into its parts is refused just like one of another service.
bool IsFetchable(const std::string& url) {
  const std::optional<UrlParts> parts = SplitUrl(url);
  return parts && IsHttpService(parts->service);
}

}  // namespace

std::vector<AnnouncedFeed> FindAnnouncedFeeds(std::string_view page, std::string_view pageUrl,
                                              std::string_view contentType) {
  // The attributes below are views into this converted copy, not into page; what goes into the
  // result is copied out by Decoded.
  const std::string text = PageToCodePage936(page, contentType);
  std::vector<AnnouncedFeed> feeds;
  for (size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at)) {
    if (text.compare(at, 4, "<!--") == 0) {
      // A link inside a comment is announced to nobody.
      at = text.find("-->", at + 4);
      // A comment that is never closed hides the rest of the page.
      if (at == std::string::npos) break;
      continue;
    }
    // The character after the name must end it, so a longer tag name that merely begins with
    // "link" is passed over, as is a tag cut off by the end of the page.
    const size_t nameEnd = at + kLinkTag.size();
    if (!MatchesNoCase(text, at, kLinkTag) || nameEnd >= text.size() ||
        !(IsHtmlSpace(text[nameEnd]) || text[nameEnd] == '/' || text[nameEnd] == '>')) {
      // Moves off this "<", which the next search would otherwise find again without end.
      ++at;
      continue;
    }
    size_t pos = nameEnd;
    const std::vector<Attribute> attributes = ReadAttributes(text, pos);
    // The search goes on behind the tag, so a "<" inside a quoted attribute value is not mistaken
    // for a new tag.
    at = pos;
    if (!IsAlternate(ValueOf(attributes, "rel")) || !IsFeedType(ValueOf(attributes, "type"))) continue;
    const std::string href = Decoded(ValueOf(attributes, "href"));
    if (href.empty()) continue;
    std::string url = ResolveUrl(pageUrl, href);
    // Compared after resolving, so a relative and an absolute spelling of one address count as the
    // same feed; the first link's title is kept.
    const bool listed =
        std::any_of(feeds.begin(), feeds.end(), [&](const AnnouncedFeed& feed) { return feed.url == url; });
    if (listed || !IsFetchable(url)) continue;
    feeds.push_back({std::move(url), Decoded(ValueOf(attributes, "title"))});
  }
  return feeds;
}

ChannelOffer FetchChannelOffer(const std::string& url, CredentialsPrompt& prompt,
                               const TransferLimits& limits) {
  ChannelOffer offer;
  std::string document;
  FetchUrlText(url, document, prompt, offer.fetch, limits);
  if (!offer.fetch.Ok()) return offer;
  std::string title;
  ReadChannelTitle(document, title);
  offer.title = TrimmedWhiteSpace(title);
  // The title alone decides: a document whose title is missing or only white space is searched as
  // a web page, with url as the base for its relative links.
  if (offer.title.empty()) offer.feeds = FindAnnouncedFeeds(document, url, offer.fetch.contentType);
  return offer;
}

}  // namespace quorlane
