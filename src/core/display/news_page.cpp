// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/display/news_page.h"

#include "base/ascii.h"
#include "base/codepage.h"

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
