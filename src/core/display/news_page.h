// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

#include "core/display/search_service.h"

namespace quorlane {

// Resource number of the style sheet that composed pages import.
inline constexpr int kStyleSheetResource = 167;

// True when stored content is a whole HTML document ("<html>", "<title>" or "<body>" in
// any letter case): it is then shown as it stands.
bool IsWholeHtmlDocument(std::string_view content);

// The bytes above 128 that lie outside tags, in order (the double-byte text of a page).
std::string HighBytesOutsideTags(std::string_view content);

// The policy every written page carries in its head: no script, frames, objects or plug-ins;
// images and styles only from the page's own origin, http and https (and the program's own
// style sheet and search logo).
inline constexpr std::string_view kContentSecurityPolicy =
    "default-src 'none'; img-src 'self' http: https: res:; style-src 'self' 'unsafe-inline' http: https: "
    "res:";

// The text with &, <, >, " and ' written as character references, fit for an attribute value
// or element text.
std::string EscapeHtml(std::string_view text);

// The page shown for a news item: header with the title, the content as stored, the link
// and the search form, which a service without a search address leaves out. Title (in the
// header) and content go in as they are, markup included; the address, the service's texts
// and the title in the title element are escaped.
std::string ComposeNewsPage(std::string_view title, std::string_view programPath, std::string_view content,
                            std::string_view url, const SearchService& search);

// The page with the words of a full-text search (GB2312, as the user typed them) wrapped in
// <mark> wherever its text holds them: a word of letters or digits where a whole word of the
// text is the same in any letter case, a run of ideographs wherever the text holds the whole
// run. Only text is marked: tags, comments and the content of scripts, styles, the title
// element and text areas stay as they are. References are read as their characters and never
// cut. A page with a mark gets the mark's style at the end of its head.
std::string WithMarkedWords(std::string_view page, std::string_view words);

// The page with every <meta http-equiv> directive but the content type, language, default
// style and policy made inert by renaming its attribute: a refresh navigates even where no
// script runs, and a policy cannot forbid it.
std::string WithoutMetaRefresh(std::string_view page);

// A whole stored document with the policy's meta element put in front of everything it holds
// but a leading document type declaration, where a browser takes it into the document's head,
// and without a refresh.
std::string WithContentSecurityPolicy(std::string_view document);

}  // namespace quorlane
