/*
 * Puts a news item, its link and a web search form together as one HTML page, and offers two
 * checks on stored content. The page declares gb2312 and its parts are appended without
 * conversion, so title, content and search texts must already be in that encoding. Composing does
 * not test whether the content is a whole document; that decision stays with the caller. The
 * functions share no state apart from a caption converted once.
 */
#include "core/news_page.h"

#include "base/ascii.h"
#include "base/settings.h"
#include "feeds/codepage.h"

namespace quorlane {

namespace {

bool ContainsIgnoringCase(std::string_view text, std::string_view word) {
  return FindNoCase(text, word) != std::string_view::npos;
}

}  // namespace

// The values are matched by position, so their order here must follow the order in which
// SearchService takes them.
SearchService ReadSearchService(const Profile& profile) {
  return {
      ReadSetting(profile, settings::SearchAction()), ReadSetting(profile, settings::SearchHome()),
      ReadSetting(profile, settings::SearchLogo()),   ReadSetting(profile, settings::SearchName()),
      ReadSetting(profile, settings::SearchClient()), ReadSetting(profile, settings::SearchLookAndFeel())};
}

// One of the three tags is enough, but each must appear without attributes: "<BODY>" counts,
// "<body class=x>" alone does not.
bool IsWholeHtmlDocument(std::string_view content) {
  return ContainsIgnoringCase(content, "<html>") || ContainsIgnoringCase(content, "<title>") ||
         ContainsIgnoringCase(content, "<body>");
}

std::string HighBytesOutsideTags(std::string_view content) {
  std::string text;
  bool inTag = false;
  // The cast is needed because char may be signed, which would make high bytes negative. For
  // "<b>A" followed by the bytes B0 A1, only B0 A1 is kept; after a '<' that is never closed,
  // nothing more is.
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

std::string ComposeNewsPage(std::string_view title, std::string_view programPath, std::string_view content,
                            std::string_view url, const SearchService& search) {
  static const std::string kSearchCaption = Utf8ToGb("搜索");
  std::string page;
  page.reserve(content.size() + 2048);
  const auto add = [&page](std::string_view part) { page.append(part); };
  add("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\"><title>");
  add(title);
  add("</title><style type=\"text/css\">@import url(res://");
  add(programPath);
  add("/" + std::to_string(kStyleSheetResource) + ");</style></head><body><div class=\"news_header\"><h1>");
  add(title);
  add("</h1></div><div class=\"news_description\">");
  add(content);
  add("</div><div class=\"news_url\"><a href=\"");
  add(url);
  add("\">");
  add(url);
  // The logo gets no programPath prefix, unlike the style sheet, so the setting must hold an
  // address that works as it stands. The ie and oe fields name the same encoding as the page's
  // head.
  add("</a><br><!-- " + search.name + " --><form method=\"get\" action=\"" + search.action +
      "\" target=\"_top\"><table bgcolor=\"#ffffff\"><tr><td nowrap=\"nowrap\" valign=\"top\" align=\"left\" "
      "height=\"32\"><a href=\"" +
      search.home + "\"><img src=\"" + search.logo + "\" border=\"0\" alt=\"" + search.name +
      "\" align=\"middle\"></a><input type=\"text\" name=\"q\" size=\"31\" maxlength=\"255\" "
      "value=\"\"><input type=\"submit\" name=\"sa\" value=\"" +
      kSearchCaption + "\"><input type=\"hidden\" name=\"client\" value=\"" + search.client +
      "\"><input type=\"hidden\" name=\"forid\" value=\"1\"><input type=\"hidden\" name=\"ie\" "
      "value=\"GB2312\"><input type=\"hidden\" name=\"oe\" value=\"GB2312\"><input type=\"hidden\" "
      "name=\"cof\" value=\"" +
      search.lookAndFeel +
      "\"><input type=\"hidden\" name=\"hl\" value=\"zh-CN\"></td></tr></table></form><!-- " + search.name +
      " --></div></body></html>");
  return page;
}

}  // namespace quorlane
