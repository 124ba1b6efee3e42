// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/display/news_page.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "base/ascii.h"
#include "base/codepage.h"
#include "search/tokenizer.h"

namespace quorlane {

namespace {

bool ContainsIgnoringCase(std::string_view text, std::string_view word) {
  return FindNoCase(text, word) != std::string_view::npos;
}

std::string PolicyElement() {
  return "<meta http-equiv=\"Content-Security-Policy\" content=\"" + std::string(kContentSecurityPolicy) +
         "\">";
}

// The character reference of one of & < > " '.
std::string_view ReferenceOf(char c) {
  switch (c) {
    case '&':
      return "&amp;";
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    case '"':
      return "&quot;";
    default:  // the single quote
      return "&#39;";
  }
}

// The text with every byte of special (some of & < > " ') written as its character reference.
std::string WithReferences(std::string_view text, std::string_view special) {
  std::string written;
  written.reserve(text.size());
  for (const char c : text) {
    if (special.find(c) == std::string_view::npos) {
      written.push_back(c);
    } else {
      written += ReferenceOf(c);
    }
  }
  return written;
}

constexpr std::string_view kKeptDirectives[] = {"content-type", "content-language", "content-security-policy",
                                                "default-style"};

bool IsTagSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

bool IsKeptDirective(std::string_view value) {
  const std::string directive = TrimmedWhiteSpace(value);
  for (const std::string_view kept : kKeptDirectives) {
    if (EqualsNoCase(directive, kept)) return true;
  }
  return false;
}

// Markup in a title shows as its text; character references keep reading as in the header.
std::string TitleElementText(std::string_view title) { return WithReferences(title, "<>"); }

// The address of the service's logo: one of the program's resources when it names no scheme.
std::string LogoAddress(std::string_view programPath, std::string_view logo) {
  if (logo.find(':') != std::string_view::npos) return std::string(logo);
  return "res://" + std::string(programPath) + "/" + std::string(logo);
}

// The web search form, between two comments naming the service.
std::string SearchForm(std::string_view programPath, const SearchService& search) {
  static const std::string kSearchCaption = Utf8ToGb("搜索");
  const std::string name = EscapeHtml(search.name);
  return "<!-- " + name + " --><form method=\"get\" action=\"" + EscapeHtml(search.action) +
         "\" target=\"_top\"><table bgcolor=\"#ffffff\"><tr><td nowrap=\"nowrap\" valign=\"top\" "
         "align=\"left\" height=\"32\"><a href=\"" +
         EscapeHtml(search.home) + "\"><img src=\"" + EscapeHtml(LogoAddress(programPath, search.logo)) +
         "\" border=\"0\" alt=\"" + name + "\" align=\"middle\"></a><input type=\"text\" name=\"" +
         EscapeHtml(search.queryField) +
         "\" size=\"31\" maxlength=\"255\" value=\"\"><input type=\"submit\" "
         "name=\"sa\" value=\"" +
         kSearchCaption + "\"><input type=\"hidden\" name=\"client\" value=\"" + EscapeHtml(search.client) +
         "\"><input type=\"hidden\" name=\"forid\" value=\"1\"><input type=\"hidden\" name=\"ie\" "
         "value=\"GB2312\"><input type=\"hidden\" name=\"oe\" value=\"GB2312\"><input type=\"hidden\" "
         "name=\"cof\" value=\"" +
         EscapeHtml(search.lookAndFeel) +
         "\"><input type=\"hidden\" name=\"hl\" value=\"zh-CN\"></td></tr></table></form><!-- " + name +
         " -->";
}

constexpr bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool IsAsciiLetterOrDigit(char c) { return IsAsciiLetter(c) || (c >= '0' && c <= '9'); }
// A byte that leads a two-byte character of code page 936.
constexpr bool IsLeadByte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 0x81 && byte != 0xFF;
}

// Text of the page in UTF-8, as the tokenizer reads it, with the place in the page of the
// character each byte belongs to, and last the end of the text there.
struct ReadableText {
  std::string utf8;
  std::vector<size_t> from;
};

// The length of the named reference ("&amp;", "&nbsp;") at at; 0 when none stands there.
size_t NamedReferenceLength(std::string_view text, size_t at) {
  size_t i = at + 1;
  if (i >= text.size() || !IsAsciiLetter(text[i])) return 0;
  while (i < text.size() && IsAsciiLetterOrDigit(text[i])) ++i;
  return i < text.size() && text[i] == ';' ? i + 1 - at : 0;
}

// GB2312 text that starts at offset in the page. Numeric references stay for the tokenizer,
// which reads them as their characters; a named one is a blank, so that no word is found in it.
ReadableText ReadableOf(std::string_view gb, size_t offset) {
  ReadableText text;
  text.utf8.reserve(gb.size() + gb.size() / 2);
  text.from.reserve(gb.size() + gb.size() / 2 + 1);
  for (size_t i = 0; i < gb.size();) {
    size_t length = gb[i] == '&' ? NamedReferenceLength(gb, i) : 0;
    if (length > 0) {
      text.utf8.push_back(' ');
    } else if (IsLeadByte(gb[i]) && i + 1 < gb.size()) {
      length = 2;
      const auto code = static_cast<uint16_t>(static_cast<unsigned char>(gb[i]) << 8 |
                                              static_cast<unsigned char>(gb[i + 1]));
      const int32_t codePoint = GbCodeToUnicode(code);
      AppendUtf8(text.utf8, codePoint < 0 ? 0xFFFD : static_cast<uint32_t>(codePoint));
    } else {
      length = 1;
      text.utf8.push_back(static_cast<unsigned char>(gb[i]) < 0x80 ? gb[i] : ' ');
    }
    text.from.resize(text.utf8.size(), offset + i);
    i += length;
  }
  text.from.push_back(offset + gb.size());
  return text;
}

// One word to mark, folded as the index folds it.
struct MarkedWord {
  CharacterClass kind;
  std::string folded;
};

std::vector<MarkedWord> WordsToMark(std::string_view words) {
  std::vector<MarkedWord> marked;
  (void)ForEachRun(ReadableOf(words, 0).utf8, [&marked](const TextRun& run) {
    marked.push_back({run.kind, std::string(run.folded)});
    return 0;
  });
  return marked;
}

using Span = std::pair<size_t, size_t>;  // [start, end) in the page

// Adds the places of the page where the text holds one of the words: a word run that is the
// word, or an ideograph run that holds it.
void FindWords(const ReadableText& text, const std::vector<MarkedWord>& words, std::vector<Span>& found) {
  (void)ForEachRun(text.utf8, [&](const TextRun& run) {
    const std::span<const RunCharacter> characters = run.characters;
    const auto add = [&](size_t first, size_t last) {
      found.emplace_back(text.from[characters[first].sourceStart], text.from[characters[last].sourceEnd]);
    };
    // The run's character whose folded form starts at or after at.
    const auto characterAt = [&characters](size_t at) {
      return static_cast<size_t>(
          std::lower_bound(characters.begin(), characters.end(), at,
                           [](const RunCharacter& c, size_t start) { return c.foldedStart < start; }) -
          characters.begin());
    };
    for (const MarkedWord& word : words) {
      if (word.kind != run.kind) continue;
      if (run.kind == CharacterClass::kWord) {
        if (run.folded == word.folded) add(0, characters.size() - 1);
        continue;
      }
      for (size_t at = run.folded.find(word.folded); at != std::string_view::npos;
           at = run.folded.find(word.folded, at + 1)) {
        const size_t first = characterAt(at);
        if (first == characters.size() || characters[first].foldedStart != at) continue;
        add(first, characterAt(at + word.folded.size()) - 1);
      }
    }
    return 0;
  });
}

// Whether the '<' at at opens markup (a tag, an end tag, a comment or a declaration), as a
// browser reads it; any other '<' is text.
bool OpensMarkup(std::string_view page, size_t at) {
  if (at + 1 >= page.size()) return false;
  const char next = page[at + 1];
  if (next == '/') return at + 2 < page.size() && IsAsciiLetter(page[at + 2]);
  return IsAsciiLetter(next) || next == '!' || next == '?';
}

// The name of the tag or end tag at at.
std::string_view TagName(std::string_view page, size_t at) {
  size_t start = at + 1;
  if (start < page.size() && page[start] == '/') ++start;
  size_t end = start;
  while (end < page.size() && IsAsciiLetterOrDigit(page[end])) ++end;
  return page.substr(start, end - start);
}

// Where the markup that opens at at ends: after a comment's "-->", or after the tag's '>'
// (which a quoted attribute value may hold).
size_t MarkupEnd(std::string_view page, size_t at) {
  if (page.substr(at, 4) == "<!--") {
    const size_t end = page.find("-->", at + 4);
    return end == std::string_view::npos ? page.size() : end + 3;
  }
  size_t i = at + 1;
  while (i < page.size() && page[i] != '>') {
    if (page[i++] != '=') continue;
    while (i < page.size() && IsTagSpace(page[i])) ++i;
    if (i < page.size() && (page[i] == '"' || page[i] == '\'')) {
      const size_t close = page.find(page[i], i + 1);
      i = close == std::string_view::npos ? page.size() : close + 1;
    }
  }
  return std::min(i + 1, page.size());
}

// Elements whose content a reader does not see as the page's text.
bool HoldsNoText(std::string_view name) {
  for (const std::string_view element : {"script", "style", "title", "textarea"}) {
    if (EqualsNoCase(name, element)) return true;
  }
  return false;
}

constexpr std::string_view kMarkStart = "<mark>";
constexpr std::string_view kMarkEnd = "</mark>";
constexpr std::string_view kMarkStyle =
    "<style type=\"text/css\">mark { background: #FFE27A; color: #000000; }</style>";

}  // namespace

bool IsWholeHtmlDocument(std::string_view content) {
  return ContainsIgnoringCase(content, "<html>") || ContainsIgnoringCase(content, "<title>") ||
         ContainsIgnoringCase(content, "<body>");
}

std::string HighBytesOutsideTags(std::string_view content) {
  std::string text;
  bool inTag = false;
  for (const char c : content) {
    if (c == '<') {
      inTag = true;
    } else if (c == '>') {
      inTag = false;
    } else if (!inTag && static_cast<unsigned char>(c) > 128) {
      text.push_back(c);
    }
  }
  return text;
}

std::string EscapeHtml(std::string_view text) { return WithReferences(text, "&<>\"'"); }

std::string WithMarkedWords(std::string_view page, std::string_view words) {
  const std::vector<MarkedWord> marked = WordsToMark(words);
  if (marked.empty()) return std::string(page);
  std::vector<Span> found;
  size_t headEnd = std::string_view::npos;
  size_t text = 0;  // where the text read next starts
  const auto readText = [&](size_t end) {
    if (end > text) FindWords(ReadableOf(page.substr(text, end - text), text), marked, found);
  };
  for (size_t i = 0; i < page.size();) {
    if (IsLeadByte(page[i])) {
      i += 2;
      continue;
    }
    if (page[i] != '<' || !OpensMarkup(page, i)) {
      ++i;
      continue;
    }
    readText(i);
    size_t end = MarkupEnd(page, i);
    const std::string_view name = TagName(page, i);
    if (page[i + 1] != '/' && HoldsNoText(name)) {
      const size_t close = FindNoCase(page, "</" + std::string(name), end);
      end = close == std::string_view::npos ? page.size() : MarkupEnd(page, close);
    } else if (page[i + 1] == '/' && headEnd == std::string_view::npos && EqualsNoCase(name, "head")) {
      headEnd = i;
    }
    i = text = end;
  }
  readText(page.size());
  if (found.empty()) return std::string(page);
  std::sort(found.begin(), found.end());
  std::vector<Span> spans;
  for (const Span& span : found) {
    if (!spans.empty() && span.first <= spans.back().second) {
      spans.back().second = std::max(spans.back().second, span.second);
    } else {
      spans.push_back(span);
    }
  }
  std::string written;
  written.reserve(page.size() + spans.size() * (kMarkStart.size() + kMarkEnd.size()) + kMarkStyle.size());
  size_t copied = 0;
  const auto copyTo = [&](size_t to) {
    if (headEnd >= copied && headEnd < to) {
      written.append(page.substr(copied, headEnd - copied));
      written += kMarkStyle;
      copied = headEnd;
    }
    written.append(page.substr(copied, to - copied));
    copied = to;
  };
  for (const auto& [start, end] : spans) {
    copyTo(start);
    written += kMarkStart;
    copyTo(end);
    written += kMarkEnd;
  }
  copyTo(page.size());
  return written;
}

std::string WithoutMetaRefresh(std::string_view page) {
  // Attributes are read as a browser reads a start tag: names end at a space, '/', '=' or
  // '>', values are quoted or end at a space or '>'.
  static constexpr std::string_view kInert = "data-inert-";
  std::string written;
  size_t copied = 0;
  const size_t size = page.size();
  for (size_t at = FindNoCase(page, "<meta"); at != std::string_view::npos;
       at = FindNoCase(page, "<meta", at)) {
    size_t i = at + 5;
    at = i;
    if (i < size && !IsTagSpace(page[i]) && page[i] != '/' && page[i] != '>') continue;
    while (i < size && page[i] != '>') {
      if (IsTagSpace(page[i]) || page[i] == '/') {
        ++i;
        continue;
      }
      const size_t nameStart = i++;
      while (i < size && !IsTagSpace(page[i]) && page[i] != '/' && page[i] != '>' && page[i] != '=') ++i;
      const std::string_view name = page.substr(nameStart, i - nameStart);
      while (i < size && IsTagSpace(page[i])) ++i;
      std::string_view value;
      if (i < size && page[i] == '=') {
        ++i;
        while (i < size && IsTagSpace(page[i])) ++i;
        if (i < size && (page[i] == '"' || page[i] == '\'')) {
          const size_t end = page.find(page[i], i + 1);
          value = page.substr(i + 1, end == std::string_view::npos ? std::string_view::npos : end - i - 1);
          i = end == std::string_view::npos ? size : end + 1;
        } else {
          const size_t valueStart = i;
          while (i < size && !IsTagSpace(page[i]) && page[i] != '>') ++i;
          value = page.substr(valueStart, i - valueStart);
        }
      }
      if (EqualsNoCase(name, "http-equiv") && !IsKeptDirective(value)) {
        written.append(page.substr(copied, nameStart - copied));
        written += kInert;
        copied = nameStart;
      }
    }
    at = i;
  }
  if (copied == 0) return std::string(page);
  written.append(page.substr(copied));
  return written;
}

std::string WithContentSecurityPolicy(std::string_view document) {
  // Before a declaration the element would put the page in quirks mode.
  size_t at = document.find_first_not_of(" \t\r\n\f");
  if (at != std::string_view::npos && MatchesNoCase(document, at, "<!doctype")) {
    const size_t end = document.find('>', at);
    at = end == std::string_view::npos ? document.size() : end + 1;
  } else {
    at = 0;
  }
  std::string page(document.substr(0, at));
  page += PolicyElement();
  page.append(document.substr(at));
  return WithoutMetaRefresh(page);
}

std::string ComposeNewsPage(std::string_view title, std::string_view programPath, std::string_view content,
                            std::string_view url, const SearchService& search) {
  const std::string address = EscapeHtml(url);
  std::string page;
  page.reserve(content.size() + 2048);
  const auto add = [&page](std::string_view part) { page.append(part); };
  add("<html><head>" + PolicyElement() +
      "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\"><title>");
  add(TitleElementText(title));
  add("</title><style type=\"text/css\">@import url(res://");
  add(programPath);
  add("/" + std::to_string(kStyleSheetResource) + ");</style></head><body><div class=\"news_header\"><h1>");
  add(title);
  add("</h1></div><div class=\"news_description\">");
  add(content);
  add("</div><div class=\"news_url\"><a href=\"" + address + "\">" + address + "</a><br>");
  if (!search.action.empty()) add(SearchForm(programPath, search));
  add("</div></body></html>");
  return WithoutMetaRefresh(page);
}

}  // namespace quorlane
