// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/display/display.h"

#include "base/file_write.h"
#include "core/display/news_page.h"
#include "core/runtime/announce.h"
#include "store/statements.h"
#include "store/store_failure.h"

namespace quorlane {

namespace {

// Holds the display's busy flag for one display, whatever way it ends.
class BusyFlag {
 public:
  explicit BusyFlag(std::atomic<bool>& flag) : flag_(flag), held_(!flag.exchange(true)) {}
  ~BusyFlag() {
    if (held_) flag_ = false;
  }
  BusyFlag(const BusyFlag&) = delete;
  BusyFlag& operator=(const BusyFlag&) = delete;
  bool Held() const { return held_; }

 private:
  std::atomic<bool>& flag_;
  const bool held_;
};

}  // namespace

DisplayFiles DisplayFilesIn(const std::filesystem::path& folder) {
  return {folder / "vellora.htm", folder / "vellora.txt"};
}

std::string CNewsDisplay::WritePage(const std::string& title, const std::string& url,
                                    const std::string& content) {
  if (context_.tempFolder.empty()) return "there is no private folder for the page";
  const DisplayFiles files = DisplayFilesIn(context_.tempFolder);
  const bool whole = IsWholeHtmlDocument(content);
  std::string error = WriteWholeFile(files.text, whole ? HighBytesOutsideTags(content) : std::string());
  if (error.empty()) {
    error = WriteWholeFile(files.page, whole ? WithContentSecurityPolicy(content)
                                             : ComposeNewsPage(title, context_.programPath, content, url,
                                                               ReadSearchService(context_.profile)));
  }
  return error;
}

// The announcements raise the same counts under the view lock; a change made outside it could
// be lost between their read and write.
void CNewsDisplay::LowerUnreadCount(const HeldLock<ViewLock>& view, std::string_view source) {
  CChannelList& channels = context_.views.channels;
  // An address that stands in several directories is lowered on each of its rows.
  for (const ChannelEntry* channel : channels.Alike(view, source)) {
    std::string address = channel->address;
    if (source.ends_with('/') && !address.ends_with('/')) address.push_back('/');
    if (address == source) channels.LowerUnread(view, *channel);
  }
  context_.views.channelTree.Redraw();
}

void CNewsDisplay::MarkSelectedRead(const HeldLock<ViewLock>&) {
  CReportModel& list = context_.views.newsList;
  const int selected = list.FirstSelected();
  if (selected < 0) return;
  list.ChangeRow(selected, [](ReportRow& row) { ShowReadState(row, false); });
  // With the page, not at the window's next pass over the list's changes.
  list.Redraw();
}

CNewsDisplay::Result CNewsDisplay::ShowNewsItem(std::string_view address, DisplaySink* sink) {
  if (address.empty()) return {};
  const BusyFlag busy(busy_);
  if (!busy.Held()) return {};
  const std::string url(address);
  Outcome outcome = Outcome::kNotStored;
  {
    CLockGuard guard(context_.locks.database);
    try {
      if (const auto item = SelectNewsItem(guard, context_.news, url)) {
        if (std::string error = WritePage(item->title, item->url, item->content); !error.empty()) {
          return {Outcome::kFailed, std::move(error)};
        }
        // The page does not wait for the read mark's write, which a busy disk can hold for
        // seconds.
        if (sink != nullptr) {
          sink->Navigate(DisplayFilesIn(context_.tempFolder).page);
          sink->PushAddress(url);
        }
        if (item->readflag == "N") {
          MarkNewsItemRead(guard, context_.news, url);
          const std::string cutoff = context_.countCutoff ? context_.countCutoff() : std::string();
          if (item->pubtime > cutoff) LowerUnreadCount(CLockGuard(context_.locks.view), item->source);
        }
        outcome = Outcome::kShown;
      }
    } catch (const Ovalith::SQLException& e) {
      return {Outcome::kFailed, DescribeStoreFailure(e)};
    }
  }
  // An item that is gone (another program cleared the store) shows nothing and marks nothing.
  if (outcome == Outcome::kNotStored) return {outcome, {}};
  MarkSelectedRead(CLockGuard(context_.locks.view));
  return {outcome, {}};
}

}  // namespace quorlane
