// SPDX-License-Identifier: GPL-3.0-or-later
#include "newsproc/markup_tree.h"

#include <algorithm>
#include <array>
#include <string>
#include <unordered_map>

#include "base/ascii.h"
#include "newsproc/markup_scan.h"

namespace quorlane {
namespace {

struct NamedTag {
  std::string_view name;
  Tag tag;
};

constexpr std::array<NamedTag, 62> kNamedTags = {{
    {"html", Tag::kHtml},
    {"head", Tag::kHead},
    {"body", Tag::kBody},
    {"a", Tag::kA},
    {"p", Tag::kP},
    {"div", Tag::kDiv},
    {"ul", Tag::kUl},
    {"ol", Tag::kOl},
    {"li", Tag::kLi},
    {"dl", Tag::kDl},
    {"dt", Tag::kDt},
    {"dd", Tag::kDd},
    {"nav", Tag::kNav},
    {"aside", Tag::kAside},
    {"form", Tag::kForm},
    {"header", Tag::kHeader},
    {"footer", Tag::kFooter},
    {"article", Tag::kArticle},
    {"section", Tag::kSection},
    {"main", Tag::kMain},
    {"table", Tag::kTable},
    {"tr", Tag::kTr},
    {"td", Tag::kTd},
    {"th", Tag::kTh},
    {"h1", Tag::kHeading},
    {"h2", Tag::kHeading},
    {"h3", Tag::kHeading},
    {"h4", Tag::kHeading},
    {"h5", Tag::kHeading},
    {"h6", Tag::kHeading},
    {"pre", Tag::kPre},
    {"blockquote", Tag::kBlockquote},
    {"figure", Tag::kFigure},
    {"center", Tag::kCenter},
    {"menu", Tag::kMenu},
    {"button", Tag::kButton},
    {"span", Tag::kInline},
    {"b", Tag::kInline},
    {"i", Tag::kInline},
    {"u", Tag::kInline},
    {"s", Tag::kInline},
    {"em", Tag::kInline},
    {"strong", Tag::kInline},
    {"font", Tag::kInline},
    {"small", Tag::kInline},
    {"big", Tag::kInline},
    {"sup", Tag::kInline},
    {"sub", Tag::kInline},
    {"cite", Tag::kInline},
    {"abbr", Tag::kInline},
    {"code", Tag::kInline},
    {"q", Tag::kInline},
    {"mark", Tag::kInline},
    {"time", Tag::kInline},
    {"label", Tag::kInline},
    {"var", Tag::kInline},
    {"kbd", Tag::kInline},
    {"tt", Tag::kInline},
    {"ins", Tag::kInline},
    {"del", Tag::kInline},
    {"nobr", Tag::kInline},
    {"bdi", Tag::kInline},
}};

// Elements that never hold anything; their end tags are ignored.
constexpr std::array<std::string_view, 16> kVoidNames = {
    "area",   "base", "br",   "col",   "embed",  "hr",    "img", "input",
    "keygen", "link", "meta", "param", "source", "track", "wbr", "basefont"};

// Elements whose content is not read as markup, nor shown as text.
constexpr std::array<std::string_view, 5> kRawTextNames = {"script", "style", "title", "textarea",
                                                           "template"};

// What the reader knows of an element's name.
struct NameFacts {
  Tag tag = Tag::kOther;
  bool empty = false;    // a void element
  bool rawText = false;  // its content is no markup
};

NameFacts FactsOf(std::string_view name) {
  static const std::unordered_map<std::string, NameFacts> known = [] {
    std::unordered_map<std::string, NameFacts> facts;
    for (const NamedTag& named : kNamedTags) facts[std::string(named.name)].tag = named.tag;
    for (const std::string_view empty : kVoidNames) facts[std::string(empty)].empty = true;
    for (const std::string_view raw : kRawTextNames) facts[std::string(raw)].rawText = true;
    return facts;
  }();
  constexpr size_t kLongestKnown = 10;
  if (name.size() > kLongestKnown) return {};
  const auto found = known.find(AsciiLowercase(name));
  return found == known.end() ? NameFacts{} : found->second;
}

bool IsAsciiLetter(char c) { return AsciiLower(c) >= 'a' && AsciiLower(c) <= 'z'; }

bool IsWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Tags before which an open paragraph ends, as HTML ends it.
bool EndsParagraph(Tag tag) {
  switch (tag) {
    case Tag::kP:
    case Tag::kDiv:
    case Tag::kUl:
    case Tag::kOl:
    case Tag::kDl:
    case Tag::kNav:
    case Tag::kAside:
    case Tag::kForm:
    case Tag::kHeader:
    case Tag::kFooter:
    case Tag::kArticle:
    case Tag::kSection:
    case Tag::kMain:
    case Tag::kTable:
    case Tag::kHeading:
    case Tag::kPre:
    case Tag::kBlockquote:
    case Tag::kFigure:
    case Tag::kCenter:
    case Tag::kMenu:
      return true;
    default:
      return false;
  }
}

class TreeReader {
 public:
  explicit TreeReader(std::string_view html) : html_(html) {}

  std::vector<MarkupElement> Read() {
    size_t i = 0;
    while (i < html_.size()) {
      const size_t open = html_.find('<', i);
      const size_t textEnd = open == std::string_view::npos ? html_.size() : open;
      if (textEnd > i) Text(html_.substr(i, textEnd - i));
      if (open == std::string_view::npos) break;
      i = Markup(open);
    }
    while (!open_.empty()) Close(html_.size(), html_.size());
    return std::move(elements_);
  }

 private:
  // Reads the markup at open; the position after it.
  size_t Markup(size_t open) {
    if (MatchesNoCase(html_, open, "<!--")) {
      const size_t close = html_.find("-->", open + 4);
      return close == std::string_view::npos ? html_.size() : close + 3;
    }
    const char next = open + 1 < html_.size() ? html_[open + 1] : '\0';
    if (next == '!' || next == '?') {
      const size_t close = html_.find('>', open);
      return close == std::string_view::npos ? html_.size() : close + 1;
    }
    const bool endTag = next == '/';
    const size_t nameStart = open + (endTag ? 2 : 1);
    if (nameStart >= html_.size() || !IsAsciiLetter(html_[nameStart])) {
      Text(html_.substr(open, 1));
      return open + 1;
    }
    size_t nameEnd = nameStart;
    while (nameEnd < html_.size() && !EndsTagName(html_[nameEnd])) ++nameEnd;
    const size_t close = TagEnd(nameEnd);
    const std::string_view name = html_.substr(nameStart, nameEnd - nameStart);
    if (endTag) {
      EndTag(name, open, close);
      return close;
    }
    const bool selfClosing = close >= 2 && html_[close - 2] == '/';
    const NameFacts facts = FactsOf(name);
    if (!selfClosing && facts.rawText) {
      // What a script or a style holds is no text of the page; it ends at its first end tag.
      std::string marker = "</";
      marker.append(name);
      const size_t closing = FindNoCase(html_, marker, close);
      const size_t after = closing == std::string_view::npos ? html_.size() : TagEnd(closing + marker.size());
      StartTag(name, facts, open, close, html_.substr(nameEnd, close - nameEnd), true);
      MarkupElement& element = elements_.back();
      element.contentEnd = std::min(closing, html_.size());
      element.end = after;
      return after;
    }
    StartTag(name, facts, open, close, html_.substr(nameEnd, close - nameEnd), selfClosing);
    return close;
  }

  // The position after the ">" that ends a tag whose name ends at from; quoted values may hold ">".
  size_t TagEnd(size_t from) const {
    char quote = 0;
    for (size_t i = from; i < html_.size(); ++i) {
      const char c = html_[i];
      if (quote != 0) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        // Only a quote that opens a value quotes; one inside a bare word does not.
        if (i > 0 && (html_[i - 1] == '=' || IsWhiteSpace(html_[i - 1]))) quote = c;
      } else if (c == '>') {
        return i + 1;
      }
    }
    return html_.size();
  }

  void StartTag(std::string_view name, const NameFacts& facts, size_t open, size_t close,
                std::string_view attributes, bool selfClosing) {
    const Tag tag = facts.tag;
    if (EndsParagraph(tag)) CloseWithin(Tag::kP, {Tag::kTd, Tag::kTh, Tag::kTable, Tag::kButton}, open);
    if (tag == Tag::kLi) CloseWithin(Tag::kLi, {Tag::kUl, Tag::kOl, Tag::kMenu}, open);
    if (tag == Tag::kDt || tag == Tag::kDd) {
      CloseWithin(Tag::kDt, {Tag::kDl}, open);
      CloseWithin(Tag::kDd, {Tag::kDl}, open);
    }
    if (tag == Tag::kTd || tag == Tag::kTh) {
      CloseWithin(Tag::kTd, {Tag::kTr, Tag::kTable}, open);
      CloseWithin(Tag::kTh, {Tag::kTr, Tag::kTable}, open);
    }
    if (tag == Tag::kTr) CloseWithin(Tag::kTr, {Tag::kTable}, open);
    if ((tag == Tag::kBody || tag == Tag::kHtml) && OpenIndex(name) >= 0) return;
    MarkupElement element;
    element.tag = tag;
    element.parent = open_.empty() ? -1 : open_.back();
    element.start = open;
    element.contentStart = close;
    element.contentEnd = close;
    element.end = close;
    element.attributes = attributes;
    elements_.push_back(element);
    if (selfClosing || facts.empty) {
      Finish(static_cast<int32_t>(elements_.size() - 1));
      return;
    }
    open_.push_back(static_cast<int32_t>(elements_.size() - 1));
    names_.push_back(name);
    if (tag == Tag::kA) ++openLinks_;
  }

  void EndTag(std::string_view name, size_t open, size_t close) {
    if (FactsOf(name).empty) return;
    const int32_t at = OpenIndex(name);
    if (at < 0) return;
    while (static_cast<int32_t>(open_.size()) > at + 1) Close(open, open);
    Close(open, close);
  }

  // The place in the open list of the innermost open element of that name, -1 when none is open.
  int32_t OpenIndex(std::string_view name) const {
    for (size_t k = open_.size(); k-- > Shallowest();) {
      if (EqualsNoCase(names_[k], name)) return static_cast<int32_t>(k);
    }
    return -1;
  }

  // How far down the open elements an end tag looks: thousands of unclosed elements cannot make
  // the read quadratic; an end tag of one opened deeper than that is ignored.
  size_t Shallowest() const {
    constexpr size_t kDeepestLook = 256;
    return open_.size() > kDeepestLook ? open_.size() - kDeepestLook : 0;
  }

  // Closes the innermost open element of tag unless one of the bounds is open inside it.
  void CloseWithin(Tag tag, std::initializer_list<Tag> bounds, size_t at) {
    for (size_t k = open_.size(); k-- > Shallowest();) {
      const Tag open = elements_[static_cast<size_t>(open_[k])].tag;
      if (open == tag) {
        while (open_.size() > k) Close(at, at);
        return;
      }
      if (std::find(bounds.begin(), bounds.end(), open) != bounds.end()) return;
    }
  }

  // Closes the innermost open element: its content ends at contentEnd, the element at end.
  void Close(size_t contentEnd, size_t end) {
    const int32_t index = open_.back();
    open_.pop_back();
    names_.pop_back();
    MarkupElement& element = elements_[static_cast<size_t>(index)];
    element.contentEnd = contentEnd;
    element.end = end;
    if (element.tag == Tag::kA) --openLinks_;
    Finish(index);
  }

  // Hands an element's counts to the element around it.
  void Finish(int32_t index) {
    const MarkupElement& element = elements_[static_cast<size_t>(index)];
    if (element.parent < 0) return;
    MarkupElement& parent = elements_[static_cast<size_t>(element.parent)];
    parent.text += element.text;
    parent.linkText += element.linkText;
  }

  void Text(std::string_view text) {
    if (open_.empty()) return;
    int64_t visible = 0;
    int32_t commas = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      if (IsWhiteSpace(c)) continue;
      if (c == '&') {
        const size_t semicolon = text.find(';', i);
        if (semicolon != std::string_view::npos && semicolon - i <= 10) {
          if (!MatchesNoCase(text, i, "&nbsp;")) ++visible;
          i = semicolon;
          continue;
        }
      }
      if (c == ',' || c == '.') ++commas;
      const auto byte = static_cast<unsigned char>(c);
      if (byte >= 0x80 && i + 1 < text.size()) {
        // Full-width comma, enumeration comma and full stop.
        const auto trail = static_cast<unsigned char>(text[i + 1]);
        if ((byte == 0xA3 && trail == 0xAC) || (byte == 0xA1 && (trail == 0xA2 || trail == 0xA3))) ++commas;
        visible += 2;
        ++i;
        continue;
      }
      ++visible;
    }
    if (visible == 0) return;
    MarkupElement& current = elements_[static_cast<size_t>(open_.back())];
    current.text += visible;
    if (openLinks_ > 0) current.linkText += visible;
    // Its own lines are those of the nearest enclosing block.
    for (size_t k = open_.size(); k-- > 0;) {
      MarkupElement& element = elements_[static_cast<size_t>(open_[k])];
      if (!IsBlock(element.tag)) continue;
      element.ownText += visible;
      element.ownCommas += commas;
      if (openLinks_ > 0) element.ownLinkText += visible;
      break;
    }
  }

  std::string_view html_;
  std::vector<MarkupElement> elements_;
  std::vector<int32_t> open_;            // indexes of the open elements, outermost first
  std::vector<std::string_view> names_;  // their names as written
  int32_t openLinks_ = 0;
};

}  // namespace

std::vector<MarkupElement> ReadElements(std::string_view html) { return TreeReader(html).Read(); }

}  // namespace quorlane
