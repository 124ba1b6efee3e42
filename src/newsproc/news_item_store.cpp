// SPDX-License-Identifier: GPL-3.0-or-later
#include "newsproc/news_item_store.h"

#include <vector>

#include "base/settings.h"
#include "feeds/feed_date.h"
#include "feeds/url_resolve.h"
#include "newsproc/boilerplate.h"
#include "newsproc/title_search.h"
#include "store/statements.h"

namespace quorlane {

namespace {

constexpr std::string_view kTitleEnd = "</FONT></B></CENTER><BR>";
constexpr TimeValue kDay = 86400;

// A publication time more than a day after now is taken as now: a date years ahead, or one
// written by a clock that runs ahead, would keep the item at the top of every list for ever.
// Times compare as text, as the lists order them.
std::string PublicationTimeAsOf(std::string_view publicationTime, TimeValue now) {
  // With no text for the limit there is nothing to compare with, so the time is kept as given.
  const std::string latest = FormatTimestamp(now + kDay);
  if (latest.empty() || publicationTime <= latest) return std::string(publicationTime);
  return FormatTimestamp(now);
}

// The caller passes the start and length of a whole character, so a 0xA1 that ends another
// character is not tested by itself.
bool IsSpaceCharacter(std::string_view title, size_t at, size_t length) {
  return (length == 1 && title[at] == ' ') || (length == 2 && static_cast<unsigned char>(title[at]) == 0xA1 &&
                                               static_cast<unsigned char>(title[at + 1]) == 0xA1);
}

}  // namespace

// Trims whole characters, not bytes: B0 A1 A1 A1 splits into B0 A1 and A1 A1, so only the last two
// bytes go and the character B0 A1 stays intact.
std::string CleanStoredTitle(std::string_view title) {
  std::string text;
  text.reserve(title.size());
  for (const char c : title) {
    if (c != '\t' && c != '\n') text.push_back(c);
  }
  // Character boundaries: a byte of 0x81 or above leads a double-byte character.
  std::vector<size_t> starts;
  // A lead byte at the very end has no second byte; lengthOf then gives 1, which keeps
  // IsSpaceCharacter from reading past the text.
  for (size_t i = 0; i < text.size(); i += static_cast<unsigned char>(text[i]) >= 0x81 ? 2 : 1) {
    starts.push_back(i);
  }
  const auto lengthOf = [&](size_t k) {
    return (k + 1 < starts.size() ? starts[k + 1] : text.size()) - starts[k];
  };
  size_t first = 0;
  while (first < starts.size() && IsSpaceCharacter(text, starts[first], lengthOf(first))) ++first;
  size_t end = starts.size();
  while (end > first && IsSpaceCharacter(text, starts[end - 1], lengthOf(end - 1))) --end;
  if (first == end) return {};
  const size_t from = starts[first];
  const size_t to = end < starts.size() ? starts[end] : text.size();
  return text.substr(from, to - from);
}

int CNewsItemStore::StoreNewsItem(bool fromFeed, std::string_view title, std::string_view source,
                                  std::string_view url, std::string_view publicationTime,
                                  std::string_view content) {
  // An article page refused here leaves its entry in awaited_, so ArticleEnded can still store the
  // description.
  if (title.empty() || title.size() > 127 || url.size() >= 256 || publicationTime.empty() ||
      content.empty()) {
    return 0;
  }
  const std::string published = PublicationTimeAsOf(publicationTime, context_.now());
  NewsItemRecord record = MakeNewsItemRecord(title, source, url, published, "N");
  if (fromFeed) {
    const Profile& profile = context_.profile;
    if (ReadSetting(profile, settings::kRssMinLenEnable) != 0 &&
        static_cast<int64_t>(content.size()) < ReadSetting(profile, settings::kRssMinLenValue)) {
      // A page fetched before is not fetched again; its item keeps its description unless the
      // article was stored then.
      if (context_.pages != nullptr && context_.pages->IsPageRecorded(url, source)) {
        // Reported only when the row is new; an item that is stored already, or whose statement
        // failed, gives false.
        if (StoreDescription(record, content) && context_.descriptionKept) context_.descriptionKept(source);
        return 1;
      }
      {
        // The entry must be in place before the download starts, or a download that ends quickly
        // would find nothing in ArticleEnded. A second item with the same url does not replace the
        // one already waiting.
        std::lock_guard lock(awaitedMutex_);
        awaited_.try_emplace(std::string(url), AwaitedArticle{std::string(title), std::string(source),
                                                              published, std::string(content)});
      }
      context_.startDownload(title, source, url, published);
      return 1;
    }
    StoreDescription(record, content);
    return 1;
  }
  const std::optional<TitleRun> run = FindTitleRun(content, title, context_.diagnostics);
  // Without the headline the page is not stored, and a waiting entry stays for ArticleEnded.
  if (!run) return 1;
  {
    // From here the article stands for the item: ArticleEnded finds no entry and does not store
    // the description as well.
    std::lock_guard lock(awaitedMutex_);
    awaited_.erase(std::string(url));
  }
  SetField(record.title, run->text);
  std::optional<std::string> page = ContentBuffer(content);
  if (page) {
    // Both first and last lie inside the run: with first 2 and last 5, bytes 0 and 1 go before the
    // marker and the rest resumes at byte 6.
    page->append(content.substr(0, run->first))
        .append(kTitleMarker)
        .append(run->text)
        .append(kTitleEnd)
        .append(content.substr(run->last + 1));
  }
  Store(record, content, std::move(page));
  return 1;
}

// Takes the entry out under awaitedMutex_ and stores it after releasing it, because Store takes
// the database lock. A repeated call for the same url finds no entry and does nothing.
void CNewsItemStore::ArticleEnded(std::string_view url) {
  std::optional<AwaitedArticle> awaited;
  {
    std::lock_guard lock(awaitedMutex_);
    const auto it = awaited_.find(url);
    if (it == awaited_.end()) return;
    awaited = std::move(it->second);
    awaited_.erase(it);
  }
  NewsItemRecord record = MakeNewsItemRecord(awaited->title, awaited->source, url, awaited->published, "N");
  if (StoreDescription(record, awaited->description) && context_.descriptionKept) {
    context_.descriptionKept(awaited->source);
  }
}

bool CNewsItemStore::StoreDescription(NewsItemRecord& record, std::string_view description) {
  std::optional<std::string> buffer = ContentBuffer(description);
  if (buffer) buffer->append(description);
  return Store(record, description, std::move(buffer));
}

void CNewsItemStore::StoreFeedItem(std::string_view title, std::string_view source, std::string_view link,
                                   std::string_view publicationTime, std::string_view description) {
  // Normalizing comes first, so the length limit, the page register and the awaited_ key all see
  // the same form of the address.
  StoreNewsItem(true, title, source, NormalizeUrl(link), publicationTime, description);
}

std::optional<std::string> CNewsItemStore::ContentBuffer(std::string_view content) {
  // Room for the text to grow while it is built and filtered: 100 bytes of content reserve 456.
  const size_t size = content.size() * 2 + 256;
  std::string buffer;
  try {
    context_.reserveContent(buffer, size);
  } catch (const std::exception&) {
    Diagnose(context_.diagnostics, "%s : could not allocate %zu bytes, the content is stored as it came\n",
             "StoreNewsItem", size);
    return std::nullopt;
  }
  return buffer;
}

bool CNewsItemStore::Store(NewsItemRecord& record, std::string_view content,
                           std::optional<std::string> buffer) {
  const std::string_view url = FieldText(record.url);
  // Held until the function returns, so the announcer and itemLost are called under the database
  // lock too.
  CLockGuard guard(context_.locks.database);
  try {
    // The content is filtered and the title cleaned only for an item not stored yet.
    const bool stored = StoreNewsItemRow(context_.news, context_.locks.database, url, [&] {
      // After filtering, content views the buffer, which as a parameter outlives the statement
      // that reads it.
      if (buffer) {
        FilterBoilerplate(*buffer);
        content = *buffer;
      }
      // Changes the caller's record, so the announcement below carries the same cleaned title as
      // the row.
      SetField(record.title, CleanStoredTitle(FieldText(record.title)));
      return NewNewsItem{FieldText(record.title), url, FieldText(record.publicationTime), record.source,
                         content};
    });
    if (stored) context_.announcer.AnnounceNewsItem(record);
    return stored;
  } catch (const Ovalith::SQLException& e) {
    // The failure ends here: callers see false, just as for an item stored before, and only these
    // two calls tell them apart.
    context_.announcer.StoreFailed(e);
    if (context_.itemLost) context_.itemLost(record.source);
    return false;
  }
}

}  // namespace quorlane
