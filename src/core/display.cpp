/*
 * Shows one stored news item in a browser and records that it was read. A request claims the busy
 * flag, then looks up the item, writes its page files, lowers the channel's unread count and sets
 * the read mark, all under the database lock. The selected row of the news list is restyled next
 * under the view lock, and the browser is sent to the page last, with neither lock held. The page
 * file has a fixed name in the temporary folder, so each display overwrites the one before.
 */
#include "core/display.h"

#include <cstdlib>
#include <fstream>

#include "core/news_page.h"
#include "store/statements.h"

namespace quorlane {

namespace {

bool WriteFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failed open leaves the stream in a failed state and the write does nothing, so this one test
  // reports both failures.
  return static_cast<bool>(out);
}

}  // namespace

DisplayFiles DisplayFilesIn(const std::filesystem::path& folder) {
  return {folder / "vellora.htm", folder / "vellora.txt"};
}

bool CNewsDisplay::WritePage(const std::string& title, const std::string& url, const std::string& content) {
  if (context_.tempFolder.empty()) return false;  // no private folder: write nowhere else
  const DisplayFiles files = DisplayFilesIn(context_.tempFolder);
  if (IsWholeHtmlDocument(content)) {
    return WriteFile(files.page, WithContentSecurityPolicy(content)) &&
           WriteFile(files.text, HighBytesOutsideTags(content));
  }
  // Emptied so that text of an earlier whole document does not stay beside a composed page.
  WriteFile(files.text, "");
  return WriteFile(files.page, ComposeNewsPage(title, context_.programPath, content, url,
                                               ReadSearchService(context_.profile)));
}

void CNewsDisplay::LowerUnreadCount(std::string_view source) {
  ReportModel& tree = context_.views.channelTree;
  for (int row = 0; row < tree.RowCount(); ++row) {
    std::string address = tree.Text(row, tree_column::kAddress);
    if (address.empty()) continue;
    // A source with a final slash also matches a row written without it; a source without one
    // matches only the exact address. The loop does not stop at a match, so a channel listed on
    // several rows is lowered on each.
    if (source.ends_with('/') && !address.ends_with('/')) address.push_back('/');
    if (address != source) continue;
    // An empty cell reads as 0 and gives -1, which clears the cell just as a count of 1 does.
    const int unread = std::atoi(tree.Text(row, tree_column::kUnread).c_str()) - 1;
    if (unread > 0) {
      tree.SetText(row, tree_column::kUnread, std::to_string(unread));
    } else {
      tree.SetText(row, tree_column::kUnread, "");
      tree.SetBold(row, false);
    }
  }
}

CNewsDisplay::Outcome CNewsDisplay::ShowNewsItem(std::string_view address, DisplaySink* sink) {
  bool expected = false;
  // Testing and setting the flag is one atomic step, so of two requests at once only one goes on;
  // the other is dropped, not queued. An empty address is refused before the flag is touched.
  if (address.empty() || !busy_.compare_exchange_strong(expected, true)) return Outcome::kDropped;
  const std::string url(address);
  Outcome outcome = Outcome::kNotStored;
  {
    CLockGuard guard(context_.locks.database);
    try {
      if (const auto item = SelectNewsItem(context_.news, url)) {
        outcome = Outcome::kShown;
        WritePage(item->title, item->url, item->content);
        // The flag was read before the mark below is set, so showing a read item again does not
        // lower the count twice.
        if (item->readflag == "N") LowerUnreadCount(item->source);
        MarkNewsItemRead(context_.news, url);
      }
    } catch (const Ovalith::SQLException&) {
      // The read mark may be partly done; the display still goes on.
    }
  }
  {
    CLockGuard guard(context_.locks.view);
    ReportModel& list = context_.views.newsList;
    const int selected = list.FirstSelected();
    if (selected >= 0) {
      list.SetImage(selected, list_image::kRead);
      list.SetPreviewDepth(selected, 0);
      list.SetBold(selected, false);
    }
  }
  if (sink != nullptr) {
    sink->Navigate(DisplayFilesIn(context_.tempFolder).page);
    sink->PushAddress(url);
  }
  // Released only after Navigate has returned, so no other display rewrites the page files before
  // then.
  busy_ = false;
  return outcome;
}

}  // namespace quorlane
