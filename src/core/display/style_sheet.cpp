// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/display/style_sheet.h"

#include "base/codepage.h"
#include "feeds/xml_reader.h"

namespace quorlane {

// Converted once and then shared by reference; the conversion matters for the font name, the
// sheet's only text outside ASCII.
const std::string& NewsStyleSheet() {
  static const std::string sheet = Utf8ToGb(
      "a:active, a:link, a:visited { color: #000000; text-decoration: underline; }\n"
      "a:hover { color: #42495A; text-decoration: none; }\n"
      "body { color: #000000; font-family: 宋体; margin: 0px; padding: 5px; font-size: 100%; }\n"
      "h1, h2, h3, h4, h5 { margin: 0px; padding: 0px; font-size: 90%; }\n"
      ".news_header { background: #8492B4; padding: 5px; font-weight: bold; }\n"
      ".news_description { font-size: 0.8em; padding: 10px; border-bottom: 2px dotted #C2C8DA; }\n"
      ".news_url { font-size: 0.6em; padding-top: 10px; text-align: left; }\n");
  return sheet;
}

std::string StandAlonePage(std::string_view page, std::string_view url) {
  constexpr std::string_view kImport = "@import url(res://";
  constexpr std::string_view kStyleEnd = "</style>";
  const size_t import = page.find(kImport);
  // A missing import passes its npos on to end, so the check below covers both cases. The head
  // must also stand before the import, because the copying runs forward through the page.
  const size_t end = import == std::string_view::npos ? import : page.find(kStyleEnd, import);
  const size_t head = page.find("<head>");
  if (end == std::string_view::npos || head == std::string_view::npos || head > import)
    return std::string(page);
  std::string out;
  out.reserve(page.size() + NewsStyleSheet().size() + url.size() + 32);
  // The base follows the page's policy, which must be the first thing a browser reads of it.
  constexpr std::string_view kPolicy = "<meta http-equiv=\"Content-Security-Policy\"";
  size_t afterHead = head + 6;
  // The policy is stepped over only when it directly follows the head tag and closes before the
  // import; otherwise the base goes right behind the head tag.
  if (page.substr(afterHead, kPolicy.size()) == kPolicy) {
    const size_t close = page.find('>', afterHead);
    if (close != std::string_view::npos && close < import) afterHead = close + 1;
  }
  out.append(page.substr(0, afterHead));
  out.append("<base href=\"");
  AppendXmlEscaped(out, url);
  out.append("\">");
  out.append(page.substr(afterHead, import - afterHead));
  // The sheet takes the place of everything from the import up to the closing style tag, which is
  // copied later with the rest because copied starts at end.
  out.append(NewsStyleSheet());
  // Outside the program its resources are not there: the search logo is left out.
  constexpr std::string_view kResourceImage = "<img src=\"res://";
  size_t copied = end;
  // Every image whose tag starts exactly this way is dropped, including one in the item's content,
  // while a logo with an http address stays. If a tag never closes, the loop stops and the
  // remainder is copied unchanged.
  for (size_t image = page.find(kResourceImage, end); image != std::string_view::npos;
       image = page.find(kResourceImage, copied)) {
    const size_t close = page.find('>', image);
    if (close == std::string_view::npos) break;
    out.append(page.substr(copied, image - copied));
    copied = close + 1;
  }
  out.append(page.substr(copied));
  return out;
}

}  // namespace quorlane
