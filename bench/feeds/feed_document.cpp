// SPDX-License-Identifier: GPL-3.0-or-later
#include "feed_document.h"

namespace quorlane::bench {

// Appends numbered items until the text reaches the wanted size, then closes the channel. The size
// is checked only between items, so the result runs over by up to one item and the closing tags.
// The same size always gives the same text.
std::string GeneratedFeed(size_t bytes) {
  std::string d =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rss version=\"2.0\">\n<channel>\n"
      "<title>\xE6\x96\xB0\xE9\x97\xBB</title><link>http://news.example/</link>\n";
  // The spare 1024 bytes hold that overrun, so the string does not grow again while items are
  // added.
  d.reserve(bytes + 1024);
  for (int i = 0; d.size() < bytes; ++i) {
    const std::string n = std::to_string(i);
    d += "<item>\n  <title>\xE4\xB8\xAD\xE5\x9B\xBD\xE6\x96\xB0\xE9\x97\xBB headline " + n +
         "</title>\n  <link>http://news.example/2005/03/01/" + n +
         ".html</link>\n"
         "  <guid isPermaLink=\"false\">news-" +
         n +
         "</guid>\n"
         "  <pubDate>Tue, 01 Mar 2005 10:20:30 GMT</pubDate>\n";
    // Items 0, 3, 6 and so on use CDATA; the others make the parser decode entities.
    if (i % 3 == 0) {
      d += "  <description><![CDATA[<p>\xE8\xBF\x99\xE6\x98\xAF\xE4\xB8\x80\xE6\x9D\xA1 <b>news</b> item " +
           n + " with a longer body of text that runs on for a while.</p>]]></description>\n";
    } else {
      d += "  <description>&lt;p&gt;\xE8\xBF\x99\xE6\x98\xAF\xE4\xB8\x80\xE6\x9D\xA1 news item " + n +
           " &amp; a longer body of text that runs on for a while.&lt;/p&gt;</description>\n";
    }
    d += "  <category domain=\"http://news.example/c\">world</category>\n</item>\n";
  }
  d += "</channel>\n</rss>\n";
  return d;
}

}  // namespace quorlane::bench
