// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/runtime/sync_local.h"

#include <vector>

#include "base/codepage.h"
#include "base/settings.h"
#include "core/commands/channel_commands.h"
#include "core/reports/title_text.h"
#include "core/runtime/announce.h"
#include "feeds/url_resolve.h"
#include "store/statements.h"

namespace quorlane {

namespace {

// The longest title and address the item store takes.
constexpr size_t kTitleBytes = 127;
constexpr size_t kUrlBytes = 255;

// A channel command's failure ends the sync.
void StopOn(const StoreResult& result) {
  // Turns a returned failure into an exception, so that EnsureChannel leaves at the first store
  // command that fails instead of trying the next name.
  if (!result.Ok()) throw SyncStoreStopped(result.error);
}

}  // namespace

int CSyncLocal::CNoFullText::GetInt(std::string_view section, std::string_view name, int defaultValue) const {
  // Section and name must both match; the answer is then 0 whatever the profile or the caller's
  // default says.
  if (section == settings::kRssMinLenEnable.section && name == settings::kRssMinLenEnable.name) return 0;
  return profile_.GetInt(section, name, defaultValue);
}

std::string CSyncLocal::CNoFullText::GetString(std::string_view section, std::string_view name,
                                               std::string_view defaultValue) const {
  return profile_.GetString(section, name, defaultValue);
}

// The parameter is moved into context_ first, so the later initialisers read context_ and not the
// emptied parameter. The item store is given settings_ and this object, which makes its
// announcements and failures come back to the private overrides below.
CSyncLocal::CSyncLocal(Context context)
    : context_(std::move(context)),
      settings_(context_.profile),
      batch_(context_.news, context_.locks.database, context_.failures,
             [this](const NewsItemRecord& record) {
               // With the database lock held, just after the commit, as the pipeline announces.
               context_.search.Committed(CLockGuard(context_.locks.database));
               // The qualified name picks the free function; unqualified, the member of the same
               // name would hide it.
               quorlane::AnnounceNewsItem(context_.locks.view, context_.views, context_.current, record,
                                          nullptr, context_.countCutoff());
             }),
      store_({.locks = context_.locks,
              .news = context_.news,
              .profile = settings_,
              // The full-text rule is off for these items: no article is ever asked for.
              .startDownload = [](std::string_view, std::string_view, std::string_view, std::string_view) {},
              .announcer = *this,
              .diagnostics = context_.diagnostics,
              .now = context_.now}) {}

std::string CSyncLocal::EnsureChannel(const RemoteFeed& feed, std::string_view folderTitle) {
  const ChannelLookup known = FindChannel(context_.channels, feed.url);
  StopOn(known.store);
  // Only the first match is compared, and its address must equal the feed's exactly; otherwise the
  // feed is subscribed under its own address.
  if (!known.matches.empty() && known.matches.front().url == feed.url) return feed.url;
  std::vector<std::string> folders{context_.accountDirectory};
  if (!folderTitle.empty()) folders.push_back(KeptText(folderTitle));
  const std::string title = KeptText(feed.title.empty() ? feed.url : feed.title);
  // A local channel of that name keeps it; the account's one takes its address besides.
  for (const std::string& name : {title, title + " (" + feed.url + ")"}) {
    // For a title "News" at address A the names tried are "News" and then "News (A)". A store
    // failure ends the loop by exception; a count of 0 without one moves on to the second name.
    const ImportResult made = SubscribeChannelList(context_.channels, {{name, feed.url, folders}});
    StopOn(made.store);
    if (made.subscribed > 0) return feed.url;
  }
  throw SyncStoreStopped("the channel " + feed.url + " cannot be subscribed");
}

void CSyncLocal::RemoveChannel(std::string_view channelUrl) {
  context_.removeChannel(std::string(channelUrl));
}

std::string CSyncLocal::StoreItem(const RemoteItem& item, std::string_view channelUrl) {
  std::string url = NormalizeUrl(item.url);
  // An address is refused rather than cut, as a cut one would name another page: 255 bytes pass,
  // 256 give the empty result that means nothing was stored.
  if (url.empty() || url.size() > kUrlBytes) return {};
  std::string title(GbPrefix(KeptText(item.title), kTitleBytes));
  if (title.empty()) title = GbPrefix(url, kTitleBytes);
  std::string content = KeptText(item.content);
  if (content.empty()) content = title;
  const int64_t published = item.published > 0 ? item.published : context_.now();
  CLockGuard held(context_.locks.database);
  // Settling comes before the batch scope and under the same hold of the lock, so the pipeline's
  // held items are committed before this item's transaction begins.
  context_.settle();
  bool stored = false;
  {
    const CStoreBatch::Scope scope(batch_);
    store_.StoreFeedItem(title, channelUrl, url, FormatTimestamp(published), content);
    // A lookup by address decides whether the item is there, and the state is set only then, still
    // inside the batch scope.
    stored = IsNewsItemStored(held, context_.news, url);
    if (stored) SetState(held, url, item.read, item.starred);
  }
  if (!stored) return {};
  storedNow_.insert(url);
  return url;
}

void CSyncLocal::ApplyState(std::string_view itemUrl, bool read, bool starred) {
  CLockGuard held(context_.locks.database);
  context_.settle();
  // SetState stands first so that the state is written for items of this sync too; the second test
  // only keeps those out of the count.
  if (SetState(held, itemUrl, read, starred) && !storedNow_.contains(itemUrl)) ++statesChanged_;
}

bool CSyncLocal::SetState(const HeldLock<DatabaseLock>& held, std::string_view url, bool read, bool starred) {
  const std::vector<std::string> urls{std::string(url)};
  const std::vector<int64_t> rows = SelectMarkRows(held, context_.news, NewsScope::kUrls, urls, read);
  bool changed = MarkNewsRows(held, context_.news, rows, read) > 0;
  // The star is written only when it differs. StarNewsItem stands left of the || so that it still
  // runs when the read mark has already changed something.
  if (IsNewsItemStarred(held, context_.news, url) != starred)
    changed = StarNewsItem(held, context_.news, url, starred) || changed;
  return changed;
}

void CSyncLocal::AnnounceNewsItem(const NewsItemRecord& record) {
  // Called by the item store with the database lock held, inside the batch's transaction.
  context_.search.Stored(CLockGuard(context_.locks.database), FieldText(record.url));
  batch_.Stored(record);
}

void CSyncLocal::StoreFailed(const Ovalith::SQLException& failure) { batch_.Failed(failure); }

}  // namespace quorlane
