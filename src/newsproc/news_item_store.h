// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/diagnostics.h"
#include "base/locks.h"
#include "base/news_item_record.h"
#include "base/profile.h"
#include "feeds/feed_items.h"
#include "newsproc/harvest_links.h"
#include "retrieval/page_register.h"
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
// A feed item whose page is refused, cannot be fetched or was fetched before is stored with its
// description after all, so that no item of a feed is lost to the full-text rule.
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
    // The pages fetched before: an item whose page is one of them is not fetched again but keeps
    // its description. Null: every page is fetched.
    PageRegister* pages = nullptr;
    // Hears the channel of each item stored with its description in place of its article.
    std::function<void(std::string_view source)> descriptionKept = {};
    // Hears the channel of each item that a failed statement kept out of the store.
    std::function<void(std::string_view source)> itemLost = {};
  };

  explicit CNewsItemStore(Context context) : context_(std::move(context)) {}

  // 0 when the arguments are refused, 1 otherwise.
  int StoreNewsItem(bool fromFeed, std::string_view title, std::string_view source, std::string_view url,
                    std::string_view publicationTime, std::string_view content);

  // The link in the form NormalizeUrl gives, so that one page is one item whichever way a feed
  // or a portal writes its address.
  void StoreFeedItem(std::string_view title, std::string_view source, std::string_view link,
                     std::string_view publicationTime, std::string_view description) override;

  // Every download of url has ended: a feed item that still waits for its article there is
  // stored with its description.
  void ArticleEnded(std::string_view url);

 private:
  // A feed item waiting for the download of its page.
  struct AwaitedArticle {
    std::string title;
    std::string source;
    std::string published;
    std::string description;
  };
  // Stores a feed item with its description, as if the full-text rule did not apply; true when
  // it was new.
  bool StoreDescription(NewsItemRecord& record, std::string_view description);
  // The buffer of content that is to be stored, twice its size plus 256 bytes; nothing (and a
  // diagnostic line) when the memory cannot be had.
  std::optional<std::string> ContentBuffer(std::string_view content);
  // Stores the item unless its url is stored already: the buffer filtered when there is one,
  // otherwise the content as it came. True when it was stored.
  bool Store(NewsItemRecord& record, std::string_view content, std::optional<std::string> buffer);

  Context context_;
  std::mutex awaitedMutex_;                                     // a leaf: nothing is taken while it is held
  std::map<std::string, AwaitedArticle, std::less<>> awaited_;  // by page address
};

}  // namespace quorlane
