#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/diagnostics.h"
#include "base/locks.h"
#include "base/news_item_record.h"
#include "base/profile.h"
#include "feeds/feed_items.h"
#include "newsproc/harvest_links.h"
#include "store/database.h"

namespace quorlane {

// Puts a stored item into the news list; the application core implements it (on a thread of
// its own, so the worker that stored the item does not wait for the views).
class NewsAnnouncer {
 public:
  virtual ~NewsAnnouncer() = default;
  virtual void AnnounceNewsItem(const NewsItemRecord& record) = 0;
  // An item that could not be stored: the failure of its statement.
  virtual void StoreFailed(const Ovalith::SQLException& failure) = 0;
};

// Deletes tabs and line feeds, then ASCII and full-width spaces at both ends, never taking
// the second byte of a double-byte character for a space.
std::string CleanStoredTitle(std::string_view title);

// The one place where news items enter the news table. Feed items are stored with their
// description, or, when the full-text rule applies, turned into a download of their page;
// article pages are stored only when they carry the expected headline, which is highlighted.
class CNewsItemStore final : public FeedItemSink {
 public:
  struct Context {
    SharedLocks& locks;
    Ovalith::Database& news;
    const Profile& profile;
    StartDownloadFn startDownload;
    NewsAnnouncer& announcer;
    DiagnosticsSink& diagnostics;
    // The moment of the download that brings an item: no item is dated more than a day after it.
    FeedClock now = CurrentTimeValue;
    // Grows the buffer the stored content is built in; throws std::bad_alloc (or
    // std::length_error) when the memory cannot be had.
    std::function<void(std::string& buffer, size_t size)> reserveContent =
        [](std::string& buffer, size_t size) { buffer.reserve(size); };
  };

  explicit CNewsItemStore(Context context) : context_(std::move(context)) {}

  // 0 when the arguments are refused, 1 otherwise.
  int StoreNewsItem(bool fromFeed, std::string_view title, std::string_view source, std::string_view url,
                    std::string_view publicationTime, std::string_view content);

  // The link in the form NormalizeUrl gives, so that one page is one item whichever way a feed
  // or a portal writes its address.
  void StoreFeedItem(std::string_view title, std::string_view source, std::string_view link,
                     std::string_view publicationTime, std::string_view description) override;

 private:
  // The buffer of content that is to be stored, twice its size plus 256 bytes; nothing (and a
  // diagnostic line) when the memory cannot be had.
  std::optional<std::string> ContentBuffer(std::string_view content);
  // Stores the item unless its url is stored already: the buffer filtered when there is one,
  // otherwise the content as it came.
  void Store(NewsItemRecord& record, std::string_view content, std::optional<std::string> buffer);

  Context context_;
};

}  // namespace quorlane
