#pragma once

#include <string>
#include <string_view>

#include "base/profile.h"

namespace quorlane {

// The outside web search service whose form stands under every composed page.
struct SearchService {
  std::string action;
  std::string home;
  std::string logo;
  std::string name;
  std::string client;
  std::string lookAndFeel;
};

SearchService ReadSearchService(const Profile& profile);

// Resource number of the style sheet that composed pages import.
inline constexpr int kStyleSheetResource = 167;

// True when stored content is a whole HTML document ("<html>", "<title>" or "<body>" in
// any letter case): it is then shown as it stands.
bool IsWholeHtmlDocument(std::string_view content);

// The bytes above 128 that lie outside tags, in order (the double-byte text of a page).
std::string HighBytesOutsideTags(std::string_view content);

// The text with &, <, >, " and ' written as character references, fit for an attribute value
// or element text.
std::string EscapeHtml(std::string_view text);

// The page shown for a news item: header with the title, the content as stored, the link
// and the search form. Title (in the header) and content go in as they are, markup included;
// the address, the settings of the search form and the title in the title element are escaped.
std::string ComposeNewsPage(std::string_view title, std::string_view programPath, std::string_view content,
                            std::string_view url, const SearchService& search);

}  // namespace quorlane
