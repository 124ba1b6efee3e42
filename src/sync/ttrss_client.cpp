// SPDX-License-Identifier: GPL-3.0-or-later
#include "sync/ttrss_client.h"

#include <algorithm>
#include <charconv>

#include "base/codepage.h"
#include "base/credentials.h"
#include "sync/sync_answer.h"

namespace quorlane {

namespace {

using nlohmann::json;

// The server gives at most this many headlines a call.
constexpr int kPageSize = 200;
// Ids per updateArticle call.
constexpr size_t kIdsPerUpdate = 250;
// updateArticle's fields.
constexpr int kStarredField = 0;
constexpr int kUnreadField = 2;
// getHeadlines' feed of every article.
constexpr int kAllArticles = -4;

// Reads the digits at the start and stops at the first other character, so "12/5" gives 12. Text
// that starts with no number, or with one too large for int64_t, leaves value at 0.
int64_t ToNumber(std::string_view text) {
  int64_t value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// The server writes some numbers as strings, and some versions write booleans as numbers.
int64_t NumberOf(const json& object, const char* name) {
  const auto it = object.find(name);
  if (it == object.end()) return 0;
  if (it->is_number()) return it->get<int64_t>();
  if (it->is_string()) return ToNumber(it->get_ref<const std::string&>());
  return 0;
}

// true, 1 and "1" all count as set; false, 0, "0", null and a missing member do not.
bool FlagOf(const json& object, const char* name) {
  const auto it = object.find(name);
  if (it == object.end()) return false;
  if (it->is_boolean()) return it->get<bool>();
  return NumberOf(object, name) != 0;
}

// Ids at or below zero name the server's own virtual feeds and categories (starred, labels, ...).
bool Real(const json& entry) { return NumberOf(entry, "id") > 0; }

RemoteItem ItemOf(const json& headline) {
  RemoteItem item;
  item.id = StringOf(headline, "id");
  item.feedId = StringOf(headline, "feed_id");
  item.title = StringOf(headline, "title");
  item.url = StringOf(headline, "link");
  item.content = DecodeNumericReferences(StringOf(headline, "content"));
  // Its one time is the article's date, which the server sets when it stores the article.
  item.published = item.updated = NumberOf(headline, "updated");
  item.read = !FlagOf(headline, "unread");
  item.starred = FlagOf(headline, "marked");
  return item;
}

// "since/skip": the listing's lower id bound and how many headlines of it came already.
std::string Continuation(int64_t since, int64_t skip) {
  // A bound of 1500 with 400 headlines taken gives "1500/400", which ItemsSince splits at the
  // slash. Within one listing the bound stays and skip grows, so no page repeats the continuation
  // before it, which the engine would take for a failure.
  return std::to_string(since) + "/" + std::to_string(skip);
}

// The common request for every listing; callers overwrite view_mode, feed_id or skip in the result
// where they need others. With content false the answer leaves out the article bodies, which
// listings for ids and times have no use for.
json HeadlineQuery(int64_t since, int64_t skip, bool content) {
  return {{"feed_id", kAllArticles},
          {"view_mode", "all_articles"},
          {"limit", kPageSize},
          {"skip", skip},
          {"since_id", since},
          {"show_content", content},
          {"show_excerpt", false},
          // Left out, some versions cut every excerpt to "&hellip;".
          {"excerpt_length", 100},
          {"include_attachments", false},
          // Oldest first: an article stored while the listing runs comes after the pages already read.
          {"order_by", "date_reverse"}};
}

// Takes the ids from "from" up to but not including "to": of 7, 9 and 12, the range 0 to 2 gives
// "7,9".
std::string Joined(const std::vector<std::string>& ids, size_t from, size_t to) {
  std::string out;
  for (size_t i = from; i < to; ++i) {
    if (!out.empty()) out.push_back(',');
    out.append(ids[i]);
  }
  return out;
}

// Paths ending in "/tt-rss", "/tt-rss/" and "/tt-rss/api/" all come out ending in "/tt-rss/api/".
std::string ApiAddress(std::string address) {
  while (!address.empty() && address.back() == '/') address.pop_back();
  // The slashes at the end are gone by now, so an address that already names the API is recognised
  // and does not get a second "/api".
  if (address.size() < 4 || address.substr(address.size() - 4) != "/api") address.append("/api");
  return address + "/";
}

}  // namespace

// Copies html and puts UTF-8 characters in place of the numeric references it accepts; everything
// else goes through unchanged. For "&#8217;" amp is 0, digits 2 and end 6, and the value, 2019 in
// hex, is written as three bytes. pos marks the first character not yet copied.
std::string DecodeNumericReferences(std::string_view html) {
  std::string out;
  out.reserve(html.size());
  size_t pos = 0;
  while (pos < html.size()) {
    const size_t amp = html.find("&#", pos);
    if (amp == std::string_view::npos) break;
    out.append(html.substr(pos, amp - pos));
    const bool hex = amp + 2 < html.size() && (html[amp + 2] == 'x' || html[amp + 2] == 'X');
    const size_t digits = amp + (hex ? 3 : 2);
    const size_t end = html.find(';', digits);
    uint32_t value = 0;
    bool decoded = false;
    // Eight digits fit a uint32_t in either base, and the limit keeps a semicolon far on in the
    // text from being taken as the end of a reference.
    if (end != std::string_view::npos && end > digits && end - digits <= 8) {
      const auto [stop, error] =
          std::from_chars(html.data() + digits, html.data() + end, value, hex ? 16 : 10);
      // The digits must reach right up to the semicolon. Values below A0 hex stay references, so
      // that "&#60;" does not become a "<" that would be read as markup. Surrogates and values
      // from 110000 hex on are not characters that UTF-8 can carry.
      decoded = error == std::errc() && stop == html.data() + end && value >= 0xA0 && value < 0x110000 &&
                (value < 0xD800 || value > 0xDFFF);
    }
    if (decoded) {
      AppendUtf8(out, value);
      pos = end + 1;
    } else {
      // Only these two characters are passed over, so a valid reference soon after a broken one is
      // still found.
      out.append("&#");
      pos = amp + 2;
    }
  }
  out.append(html.substr(pos));
  return out;
}

// endpoint_ is built from account_ because the parameter has been moved from by then; account_
// must therefore stay declared before endpoint_ in the class.
CTtrssClient::CTtrssClient(Account account, TransferLimits limits)
    : account_(std::move(account)), endpoint_(ApiAddress(account_.address)), http_(std::move(limits)) {}

CTtrssClient::~CTtrssClient() {
  WipeSecret(password_);
  WipeSecret(session_);
}

SyncStatus CTtrssClient::Login(std::string_view password) {
  WipeSecret(password_);
  password_.assign(password);
  return Authenticate();
}

// Goes through CallOnce and not Call, since Call itself logs in again through this method. The old
// session is wiped first because CallOnce sends any session_ that is not empty.
SyncStatus CTtrssClient::Authenticate() {
  WipeSecret(session_);
  json params{{"user", account_.user}, {"password", password_}};
  SyncStatus status =
      CallOnce("login", params, [&](const json& content) { session_ = StringOf(content, "session_id"); });
  // CallOnce wipes the request text it made from params; this is the other copy of the password.
  WipeSecret(params["password"].get_ref<std::string&>());
  if (!status.Ok()) return status;
  if (session_.empty()) return SyncStatus::Fail(SyncError::kProtocol, "login gave no session_id");
  return {};
}

// Posts params as one JSON object and runs read on "content" only when the answer's status is 0.
// op and sid are written into the caller's params, so a second call with the same object replaces
// the ended session with the new one.
SyncStatus CTtrssClient::CallOnce(const char* op, json& params, const Reader& read) {
  params["op"] = op;
  if (!session_.empty()) params["sid"] = session_;
  std::string text = params.dump();
  const SyncAnswer answer = http_.Post(endpoint_, text, "application/json", {});
  // The transfer is over, so libcurl no longer reads this memory, which holds the session or, at
  // login, the password.
  WipeSecret(text);
  if (SyncStatus failed = StatusOf(answer); !failed.Ok()) return failed;
  SyncStatus status;
  SyncStatus parsed = ReadJson(answer.response.body, [&](const json& document) {
    // at throws when the member is missing, and ReadJson makes a kProtocol failure of that.
    const json& content = document.at("content");
    if (document.at("status").get<int>() == 0) {
      read(content);
      return;
    }
    const std::string error = StringOf(content, "error");
    if (error == "NOT_LOGGED_IN") {
      status = SyncStatus::Fail(SyncError::kTokenExpired);
    } else if (error == "LOGIN_ERROR") {
      status = SyncStatus::Fail(SyncError::kWrongCredentials);
    } else if (error == "API_DISABLED") {
      status = SyncStatus::Fail(
          SyncError::kProtocol,
          "the server does not let this user use its API: enable it in Tiny Tiny RSS's preferences");
    } else {
      status = SyncStatus::Fail(SyncError::kProtocol, std::string(op) + ": " + error);
    }
  });
  // status carries the error the server named, which means something only if the answer could be
  // read.
  return parsed.Ok() ? status : parsed;
}

// Only an ended session is worth a second try, and there is just one: if the session is refused
// again, kTokenExpired goes to the caller. read does not run on a refused answer, so readers that
// append to a result add nothing twice.
SyncStatus CTtrssClient::Call(const char* op, json params, const Reader& read) {
  SyncStatus status = CallOnce(op, params, read);
  if (status.error != SyncError::kTokenExpired) return status;
  if (SyncStatus again = Authenticate(); !again.Ok()) return again;
  return CallOnce(op, params, read);
}

SyncResult<std::vector<RemoteFolder>> CTtrssClient::Folders() {
  SyncResult<std::vector<RemoteFolder>> result;
  result.status =
      Call("getCategories", {{"include_empty", true}, {"enable_nested", false}}, [&](const json& list) {
        for (const auto& category : list)
          if (Real(category)) result.value.push_back({StringOf(category, "id"), StringOf(category, "title")});
      });
  return result;
}

SyncResult<std::vector<RemoteFeed>> CTtrssClient::Feeds() {
  SyncResult<std::vector<RemoteFeed>> result;
  result.status =
      Call("getFeeds", {{"cat_id", kAllArticles}, {"include_nested", true}}, [&](const json& list) {
        for (const auto& feed : list) {
          if (!Real(feed)) continue;
          // A cat_id of 5 gives the folder "5"; one at or below zero gives the empty folder of a
          // feed that is in none.
          const int64_t category = NumberOf(feed, "cat_id");
          result.value.push_back({StringOf(feed, "id"), StringOf(feed, "title"), StringOf(feed, "feed_url"),
                                  category > 0 ? std::to_string(category) : std::string()});
        }
      });
  return result;
}

// newerThan only chooses between a full listing and one above listedUpTo_, because since_id takes
// an article id and not a time. listingUpTo_ gathers the highest id seen while the pages come in
// and becomes listedUpTo_ after the last page. A listing that fails midway thus leaves the bound
// alone, and the next one covers the same articles again. The pages of one listing must be asked
// for in a row, with no other listing begun between them.
SyncResult<ItemPage> CTtrssClient::ItemsSince(const ItemQuery& query) {
  int64_t since = query.newerThan > 0 ? listedUpTo_ : 0;
  int64_t skip = 0;
  if (!query.continuation.empty()) {
    const std::string_view continuation = query.continuation;
    const size_t slash = continuation.find('/');
    if (slash == std::string_view::npos)
      return {SyncStatus::Fail(SyncError::kProtocol, "not a continuation of this client")};
    since = ToNumber(continuation.substr(0, slash));
    skip = ToNumber(continuation.substr(slash + 1));
  } else {
    // A first page starts from the finished bound, forgetting ids noted by a listing that broke
    // off.
    listingUpTo_ = listedUpTo_;
  }
  SyncResult<ItemPage> result;
  result.status = Call("getHeadlines", HeadlineQuery(since, skip, true), [&](const json& list) {
    for (const auto& headline : list) {
      result.value.items.push_back(ItemOf(headline));
      listingUpTo_ = std::max(listingUpTo_, NumberOf(headline, "id"));
    }
  });
  if (!result.Ok()) return result;
  const auto count = static_cast<int64_t>(result.value.items.size());
  // A full page may have more behind it: 200 headlines from "1500/200" lead on to "1500/400". If
  // nothing is left after a full page, one more call brings an empty page and ends the listing.
  if (count == kPageSize)
    result.value.continuation = Continuation(since, skip + count);
  else
    listedUpTo_ = listingUpTo_;
  return result;
}

// Reads page after page, overwriting skip in params with 0, 200, 400 and so on, until a page has
// fewer than 200 headlines. After a failure value still holds the earlier pages, so callers must
// look at the status first.
SyncResult<std::vector<RemoteItem>> CTtrssClient::Headlines(json params) {
  SyncResult<std::vector<RemoteItem>> result;
  for (int64_t skip = 0;; skip += kPageSize) {
    params["skip"] = skip;
    size_t count = 0;
    result.status = Call("getHeadlines", params, [&](const json& list) {
      for (const auto& headline : list) result.value.push_back(ItemOf(headline));
      count = list.size();
    });
    if (!result.Ok() || count < static_cast<size_t>(kPageSize)) return result;
  }
}

SyncResult<ItemStates> CTtrssClient::ItemIdsWithState() {
  SyncResult<ItemStates> result;
  for (const auto& [mode, ids] :
       {std::pair{"unread", &result.value.unread}, {"marked", &result.value.starred}}) {
    json params = HeadlineQuery(0, 0, false);
    params["view_mode"] = mode;
    auto listed = Headlines(std::move(params));
    // Lists gathered in part are not handed on: the engine takes an id missing from unread as
    // read, and one missing from starred as not starred.
    if (!listed.Ok()) return {listed.status};
    for (auto& item : listed.value) ids->push_back(std::move(item.id));
  }
  return result;
}

// Sends at most 250 ids a call, so 600 go out as 250, 250 and 100, and an empty list makes no
// call. When a call fails, the server has already taken those before it; sending them again is
// harmless, as mode sets a state.
SyncStatus CTtrssClient::Update(const std::vector<std::string>& ids, int field, bool set) {
  for (size_t from = 0; from < ids.size(); from += kIdsPerUpdate) {
    const size_t to = std::min(ids.size(), from + kIdsPerUpdate);
    SyncStatus status = Call(
        "updateArticle", {{"article_ids", Joined(ids, from, to)}, {"field", field}, {"mode", set ? 1 : 0}},
        [](const json&) {});
    if (!status.Ok()) return status;
  }
  return {};
}

// The value counts whole runs only. For read, read, star the runs end at 2 and 3; if the call for
// the star fails, the value stays 2.
SyncResult<size_t> CTtrssClient::SendChanges(const std::vector<Change>& changes) {
  SyncResult<size_t> result;
  size_t next = 0;
  while (next < changes.size()) {
    // A run of one kind goes in one call; runs keep their order, so a later change wins.
    const ChangeKind kind = changes[next].kind;
    std::vector<std::string> ids;
    size_t end = next;
    for (; end < changes.size() && changes[end].kind == kind; ++end) ids.push_back(changes[end].itemId);
    const bool readKind = kind == ChangeKind::kRead || kind == ChangeKind::kUnread;
    // The server keeps "unread", the opposite of a read mark.
    const bool set = readKind ? kind == ChangeKind::kUnread : kind == ChangeKind::kStar;
    // kRead goes out as field 2 with mode 0 and kUnread with mode 1; kStar is field 0 with mode 1
    // and kUnstar with mode 0.
    result.status = Update(ids, readKind ? kUnreadField : kStarredField, set);
    if (!result.Ok()) return result;
    result.value = next = end;
  }
  return result;
}

SyncStatus CTtrssClient::MarkFeedRead(std::string_view feedId, int64_t upTo) {
  // catchupFeed knows no time: the unread articles up to it are marked one by one.
  json params = HeadlineQuery(0, 0, false);
  params["feed_id"] = std::string(feedId);
  params["view_mode"] = "unread";
  // The whole list is read before anything is marked. Each mark takes an article out of the unread
  // view, so with marks set between pages, skip would pass over articles that are still unread.
  const auto unread = Headlines(std::move(params));
  if (!unread.Ok()) return unread.status;
  std::vector<std::string> ids;
  for (const auto& item : unread.value)
    if (item.updated <= upTo) ids.push_back(item.id);
  return Update(ids, kUnreadField, false);
}

SyncResult<std::string> CTtrssClient::Subscribe(std::string_view url, std::string_view /*title*/,
                                                std::string_view folderTitle) {
  json params{{"feed_url", std::string(url)}};
  if (!folderTitle.empty()) {
    // The call takes a category id, so the title is looked up first; it must match exactly, and
    // the first category with it is used.
    const auto folders = Folders();
    if (!folders.Ok()) return {folders.status};
    const auto folder = std::find_if(folders.value.begin(), folders.value.end(),
                                     [&](const RemoteFolder& known) { return known.title == folderTitle; });
    if (folder == folders.value.end())
      return {SyncStatus::Fail(SyncError::kProtocol, "Tiny Tiny RSS's API cannot make the category \"" +
                                                         std::string(folderTitle) +
                                                         "\": make it on the server")};
    params["category_id"] = folder->id;
  }
  int64_t code = -1;
  std::string message;
  SyncResult<std::string> result;
  result.status = Call("subscribeToFeed", std::move(params), [&](const json& content) {
    // An answer without this inner status throws here and comes back as a kProtocol failure.
    const json& status = content.at("status");
    code = NumberOf(status, "code");
    message = StringOf(status, "message");
    result.value = StringOf(status, "feed_id");
  });
  if (!result.Ok()) return result;
  // 0: subscribed already; 1: subscribed now. Others say why not (no feed there, several, ...).
  if (code != 0 && code != 1) {
    std::string detail = "subscribeToFeed: code " + std::to_string(code);
    if (!message.empty()) detail.append(": ").append(message);
    return {SyncStatus::Fail(SyncError::kProtocol, std::move(detail))};
  }
  if (!result.value.empty()) return result;
  // Versions that leave the id out of the answer: the feed is found by its address.
  const auto feeds = Feeds();
  if (!feeds.Ok()) return {feeds.status};
  for (const auto& feed : feeds.value)
    if (feed.url == url) result.value = feed.id;
  // The subscribe call itself has succeeded by now, so the server may hold the subscription even
  // when this failure is returned.
  if (result.value.empty())
    result.status = SyncStatus::Fail(SyncError::kProtocol, "the new feed is not in the feed list");
  return result;
}

SyncStatus CTtrssClient::Unsubscribe(std::string_view feedId) {
  return Call("unsubscribeFeed", {{"feed_id", std::string(feedId)}}, [](const json&) {});
}

// Fails at once without a request, so neither the session nor the feed is touched.
SyncStatus CTtrssClient::Rename(std::string_view /*feedId*/, std::string_view /*title*/) {
  return SyncStatus::Fail(SyncError::kProtocol, "Tiny Tiny RSS's API has no call to rename a feed");
}

// Like Rename, answers without asking the server.
SyncStatus CTtrssClient::Move(std::string_view /*feedId*/, std::string_view /*fromFolderTitle*/,
                              std::string_view /*folderTitle*/) {
  return SyncStatus::Fail(SyncError::kProtocol,
                          "Tiny Tiny RSS's API has no call to move a feed to a category");
}

}  // namespace quorlane
