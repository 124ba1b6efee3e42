// SPDX-License-Identifier: GPL-3.0-or-later
#include "sync/greader_client.h"

#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/credentials.h"
#include "sync/sync_answer.h"

namespace quorlane {

namespace {

using nlohmann::json;

// Talks to a feed server through the Google Reader API and turns its JSON replies into the Remote
// types. Login has to come first: it keeps the password and lets Authenticate fetch auth_, sent in
// a header with each later request, and token_, added to each later POST. The other requests go
// through Call, which runs CallOnce and, when the session has ended, authenticates again and
// repeats the request once. Item ids are turned into short decimal form on the way in and back
// into the long form when changes are sent.
constexpr std::string_view kLongIdPrefix = "tag:google.com,2005:reader/item/";
// In these stream names "-" stands for the logged-in user. They are used for requests only; states
// in replies are compared by their ending.
constexpr std::string_view kReadingList = "user/-/state/com.google/reading-list";
constexpr std::string_view kRead = "user/-/state/com.google/read";
constexpr std::string_view kStarred = "user/-/state/com.google/starred";
constexpr std::string_view kLabelPrefix = "user/-/label/";
// Ids per edit-tag request and per page of an id list.
constexpr size_t kIdsPerEdit = 250;
constexpr int kIdsPerPage = 10000;

bool EndsWith(std::string_view text, std::string_view end) {
  // The size test must come first, because the subtraction is unsigned and would wrap around for a
  // text shorter than the ending.
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// Servers write some numbers as strings ("crawlTimeMsec").
int64_t NumberOf(const json& object, const char* name) {
  // A missing field, a value of another type and text without a leading number all give 0, which
  // ItemOf takes as "not given".
  const auto it = object.find(name);
  if (it == object.end()) return 0;
  if (it->is_number()) return it->get<int64_t>();
  if (!it->is_string()) return 0;
  const auto& text = it->get_ref<const std::string&>();
  int64_t value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// Gives an empty string when the field is missing, is not an array or has no entries, so the
// caller can try another field.
std::string FirstHref(const json& item, const char* name) {
  const auto it = item.find(name);
  if (it == item.end() || !it->is_array() || it->empty()) return {};
  return StringOf((*it)[0], "href");
}

RemoteItem ItemOf(const json& entry) {
  RemoteItem item;
  item.id = ShortItemId(StringOf(entry, "id"));
  item.title = StringOf(entry, "title");
  // The canonical link is preferred, and the alternate one is used only when there is none.
  item.url = FirstHref(entry, "canonical");
  if (item.url.empty()) item.url = FirstHref(entry, "alternate");
  item.published = NumberOf(entry, "published");
  // The whole article where the server has it, else its summary.
  for (const char* body : {"content", "summary"}) {
    const auto it = entry.find(body);
    // The first of the two that is an object ends the search, even if its text turns out empty.
    if (it != entry.end() && it->is_object()) {
      item.content = StringOf(*it, "content");
      break;
    }
  }
  const auto origin = entry.find("origin");
  if (origin != entry.end() && origin->is_object()) item.feedId = StringOf(*origin, "streamId");
  const auto categories = entry.find("categories");
  if (categories != entry.end() && categories->is_array()) {
    for (const auto& category : *categories) {
      if (!category.is_string()) continue;
      // Inoreader writes the user's number where others write "-".
      const auto& name = category.get_ref<const std::string&>();
      // Comparing the ending accepts both "user/-/state/com.google/read" and the same name with a
      // number for the user. A name ending in "kept-unread" does not match, since the slash before
      // "read" is part of the comparison.
      if (EndsWith(name, "/state/com.google/read")) item.read = true;
      if (EndsWith(name, "/state/com.google/starred")) item.starred = true;
    }
  }
  item.updated = NumberOf(entry, "updated");
  // crawlTimeMsec is in milliseconds and the other times are in seconds: 1700000000123 becomes
  // 1700000000. The publication time is the last resort, so updated stays 0 only when none of the
  // three is given.
  if (item.updated == 0) item.updated = NumberOf(entry, "crawlTimeMsec") / 1000;
  if (item.updated == 0) item.updated = item.published;
  return item;
}

// Opposite changes share a tag, and Adds tells whether it is added or removed: kUnread removes the
// read tag, kStar adds the starred one.
std::string_view TagOf(ChangeKind kind) {
  return kind == ChangeKind::kRead || kind == ChangeKind::kUnread ? kRead : kStarred;
}

bool Adds(ChangeKind kind) { return kind == ChangeKind::kRead || kind == ChangeKind::kStar; }

// Takes the folder's title, not its id, since the prefix is added here.
std::string Label(std::string_view folderTitle) { return std::string(kLabelPrefix).append(folderTitle); }

}  // namespace

// The long form holds the id as hexadecimal digits after a fixed prefix, and the short form is the
// same number in decimal: digits 00000000000000ff give "255". Using one form lets ids from item
// contents and from id lists be compared as text. An id without the prefix is returned unchanged.
std::string ShortItemId(std::string_view id) {
  if (id.substr(0, kLongIdPrefix.size()) != kLongIdPrefix) return std::string(id);
  const std::string_view hex = id.substr(kLongIdPrefix.size());
  uint64_t value = 0;
  const auto [end, error] = std::from_chars(hex.data(), hex.data() + hex.size(), value, 16);
  // from_chars stops at the first character that is not a digit, so the end is checked too;
  // otherwise "12xz" would pass as hexadecimal 12. An id that does not parse whole is kept as it
  // came.
  if (error != std::errc() || end != hex.data() + hex.size()) return std::string(id);
  return std::to_string(value);
}

// The reverse of ShortItemId: "255" becomes the prefix and 00000000000000ff. Text that is not a
// plain decimal number, such as an id already in long form, is passed through.
std::string LongItemId(std::string_view shortId) {
  uint64_t value = 0;
  const auto [end, error] = std::from_chars(shortId.data(), shortId.data() + shortId.size(), value);
  if (error != std::errc() || end != shortId.data() + shortId.size()) return std::string(shortId);
  // Sixteen digits, zero-padded, and the terminating null.
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016" PRIx64, value);
  return std::string(kLongIdPrefix).append(hex);
}

// Trailing slashes are removed because each request path starts with one.
CGReaderClient::CGReaderClient(Account account, TransferLimits limits)
    : account_(std::move(account)), http_(std::move(limits)) {
  while (!account_.address.empty() && account_.address.back() == '/') account_.address.pop_back();
}

CGReaderClient::~CGReaderClient() {
  WipeSecret(password_);
  WipeSecret(auth_);
  WipeSecret(token_);
}

SyncStatus CGReaderClient::Login(std::string_view password) {
  // The old password is wiped before the assignment, which may move to a new buffer and leave the
  // old text behind in memory. The new one is kept after login because Call needs it to
  // authenticate again.
  WipeSecret(password_);
  password_.assign(password);
  return Authenticate();
}

SyncStatus CGReaderClient::Authenticate() {
  std::string body = FormEncode({{"Email", account_.user}, {"Passwd", password_}});
  const SyncAnswer answer =
      http_.Post(account_.address + "/accounts/ClientLogin", body, "application/x-www-form-urlencoded", {});
  // The encoded form contains the password too, so this copy is wiped as soon as the request is
  // done.
  WipeSecret(body);
  const long status = answer.response.status;
  // Tested before StatusOf so that a refused login is reported as wrong credentials and not as a
  // general failure.
  if (answer.reached && (status == 401 || status == 403))
    return SyncStatus::Fail(SyncError::kWrongCredentials);
  if (SyncStatus failed = StatusOf(answer); !failed.Ok()) return failed;
  WipeSecret(auth_);
  // The reply is lines of name=value, of which only Auth is used: "SID=x", "Auth=abc" gives "abc".
  // A last line without a newline is handled by removing all that is left, which also ends the
  // loop.
  for (std::string_view rest = answer.response.body; !rest.empty();) {
    const size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    if (line.substr(0, 5) == "Auth=") auth_ = TrimmedWhiteSpace(line.substr(5));
  }
  if (auth_.empty()) return SyncStatus::Fail(SyncError::kProtocol, "ClientLogin gave no Auth");
  // This has to be CallOnce: Call would answer a 401 by running Authenticate again, which could
  // recurse without end. The request already uses the auth_ set above.
  const SyncResult<std::string> token = CallOnce("/reader/api/0/token", {}, nullptr);
  // A 401 for a session that was only just opened cannot be cured by another login, so it is
  // reported as wrong credentials.
  if (token.status.error == SyncError::kTokenExpired) return SyncStatus::Fail(SyncError::kWrongCredentials);
  if (!token.Ok()) return token.status;
  token_ = TrimmedWhiteSpace(token.value);
  if (token_.empty()) return SyncStatus::Fail(SyncError::kProtocol, "empty T token");
  return {};
}

// A null form makes a GET request, any other form a POST. The header and the T field are built
// from auth_ and token_ at each call, so a repeat after Authenticate carries the new values.
SyncResult<std::string> CGReaderClient::CallOnce(std::string_view path, const FormFields& query,
                                                 const FormFields* form) {
  std::string url = account_.address + std::string(path);
  if (!query.empty()) url.append("?").append(FormEncode(query));
  const std::vector<std::string> headers{"Authorization: GoogleLogin auth=" + auth_};
  SyncAnswer answer = [&] {
    if (form == nullptr) return http_.Get(url, headers);
    // T goes into a copy, so the caller's form stays free of it and can be sent again with another
    // token.
    FormFields fields = *form;
    fields.emplace_back("T", token_);
    return http_.Post(url, FormEncode(fields), "application/x-www-form-urlencoded", headers);
  }();
  // An ended session or a stale T token: Google's servers say which with a header, others not.
  if (answer.reached && answer.response.status == 401) return {SyncStatus::Fail(SyncError::kTokenExpired)};
  if (SyncStatus failed = StatusOf(answer); !failed.Ok()) return {std::move(failed)};
  return {{}, std::move(answer.response.body)};
}

SyncResult<std::string> CGReaderClient::Call(std::string_view path, const FormFields& query,
                                             const FormFields* form) {
  SyncResult<std::string> result = CallOnce(path, query, form);
  // Only an ended session leads to a second try; success and all other errors go straight back.
  if (result.status.error != SyncError::kTokenExpired) return result;
  if (SyncStatus again = Authenticate(); !again.Ok()) return {std::move(again)};
  // There is no third try: a second 401 reaches the caller as kTokenExpired.
  return CallOnce(path, query, form);
}

SyncResult<std::vector<RemoteFolder>> CGReaderClient::Folders() {
  const auto body = Call("/reader/api/0/tag/list", {{"output", "json"}}, nullptr);
  if (!body.Ok()) return {body.status};
  SyncResult<std::vector<RemoteFolder>> result;
  result.status = ReadJson(body.value, [&](const json& document) {
    // at() throws when the list is missing, so such a reply is not read as an account without
    // folders.
    for (const auto& tag : document.at("tags")) {
      const std::string id = StringOf(tag, "id");
      const size_t label = id.find("/label/");
      const std::string type = StringOf(tag, "type");
      // Inoreader lists tags of items beside folders; only the folders hold feeds.
      if (label == std::string::npos || (!type.empty() && type != "folder")) continue;
      // 7 is the length of "/label/". In "user/-/label/News" it is found at 6, so the title starts
      // at 13.
      result.value.push_back({id, id.substr(label + 7)});
    }
  });
  return result;
}

SyncResult<std::vector<RemoteFeed>> CGReaderClient::Feeds() {
  const auto body = Call("/reader/api/0/subscription/list", {{"output", "json"}}, nullptr);
  if (!body.Ok()) return {body.status};
  SyncResult<std::vector<RemoteFeed>> result;
  result.status = ReadJson(body.value, [&](const json& document) {
    for (const auto& subscription : document.at("subscriptions")) {
      RemoteFeed feed{
          StringOf(subscription, "id"), StringOf(subscription, "title"), StringOf(subscription, "url"), {}};
      const auto categories = subscription.find("categories");
      // A feed filed under several folders gets only the first one; without categories the folder
      // stays empty.
      if (categories != subscription.end() && categories->is_array() && !categories->empty())
        feed.folder = StringOf((*categories)[0], "id");
      result.value.push_back(std::move(feed));
    }
  });
  return result;
}

// Fetches one page. The caller goes on by passing the returned continuation in the next query; a
// newerThan of 0 sends no time limit.
SyncResult<ItemPage> CGReaderClient::ItemsSince(const ItemQuery& query) {
  FormFields fields{{"output", "json"}, {"n", std::to_string(query.count)}};
  if (query.newerThan > 0) fields.emplace_back("ot", std::to_string(query.newerThan));
  if (!query.continuation.empty()) fields.emplace_back("c", query.continuation);
  const auto body = Call("/reader/api/0/stream/contents/" + std::string(kReadingList), fields, nullptr);
  if (!body.Ok()) return {body.status};
  SyncResult<ItemPage> result;
  result.status = ReadJson(body.value, [&](const json& document) {
    for (const auto& entry : document.at("items")) result.value.items.push_back(ItemOf(entry));
    result.value.continuation = StringOf(document, "continuation");
  });
  return result;
}

// Collects the ids of a whole stream, asking for page after page until a reply has no
// continuation. A non-empty exclude leaves out the items that carry that tag.
SyncResult<std::vector<std::string>> CGReaderClient::ItemIds(std::string_view stream,
                                                             std::string_view exclude) {
  SyncResult<std::vector<std::string>> result;
  std::string continuation;
  do {
    FormFields fields{{"output", "json"}, {"s", std::string(stream)}, {"n", std::to_string(kIdsPerPage)}};
    if (!exclude.empty()) fields.emplace_back("xt", std::string(exclude));
    if (!continuation.empty()) fields.emplace_back("c", continuation);
    const auto body = Call("/reader/api/0/stream/items/ids", fields, nullptr);
    if (!body.Ok()) return {body.status};
    // Kept to notice a server that answers with the same continuation it was just sent, which
    // would otherwise keep the loop going forever.
    const std::string previous = continuation;
    result.status = ReadJson(body.value, [&](const json& document) {
      const auto refs = document.find("itemRefs");
      // FreshRSS leaves the list out when it is empty.
      if (refs != document.end() && refs->is_array())
        for (const auto& ref : *refs) result.value.push_back(ShortItemId(StringOf(ref, "id")));
      continuation = StringOf(document, "continuation");
    });
    // The result may hold the ids of earlier pages here, so callers must check the status before
    // using the list.
    if (!result.Ok()) return result;
    if (!continuation.empty() && continuation == previous)
      return {SyncStatus::Fail(SyncError::kProtocol, "the id list repeats its continuation")};
  } while (!continuation.empty());
  return result;
}

SyncResult<ItemStates> CGReaderClient::ItemIdsWithState() {
  // Unread is not asked for as a state of its own: it is the reading list without the items tagged
  // as read.
  auto unread = ItemIds(kReadingList, kRead);
  if (!unread.Ok()) return {unread.status};
  auto starred = ItemIds(kStarred, {});
  if (!starred.Ok()) return {starred.status};
  return {{}, {std::move(unread.value), std::move(starred.value)}};
}

// The value is how many changes, counted from the front, the server has accepted. 300 kRead
// followed by 10 kStar go out as requests of 250, 50 and 10; if the third fails, the value is 300
// and the status tells why, so the caller can resume from there.
SyncResult<size_t> CGReaderClient::SendChanges(const std::vector<Change>& changes) {
  SyncResult<size_t> result;
  size_t next = 0;
  while (next < changes.size()) {
    // A run of one kind goes in one request; runs keep their order, so a later change wins.
    const ChangeKind kind = changes[next].kind;
    size_t end = next;
    FormFields fields{{Adds(kind) ? "a" : "r", std::string(TagOf(kind))}};
    // The first change always has the kind just taken from it, so each request holds at least one
    // id and the outer loop moves on.
    while (end < changes.size() && changes[end].kind == kind && end - next < kIdsPerEdit)
      fields.emplace_back("i", LongItemId(changes[end++].itemId));
    const auto body = Call("/reader/api/0/edit-tag", {}, &fields);
    if (!body.Ok()) {
      result.status = body.status;
      return result;
    }
    result.value = next = end;
  }
  return result;
}

SyncStatus CGReaderClient::MarkFeedRead(std::string_view feedId, int64_t upTo) {
  // The ts field is in microseconds while upTo is in seconds: 1700000000 is sent as
  // 1700000000000000.
  const FormFields fields{{"s", std::string(feedId)}, {"ts", std::to_string(upTo * 1000000)}};
  return Call("/reader/api/0/mark-all-as-read", {}, &fields).status;
}

SyncStatus CGReaderClient::EditSubscription(const FormFields& fields) {
  return Call("/reader/api/0/subscription/edit", {}, &fields).status;
}

// Takes two requests, because quickadd accepts only the address: the feed is added first, then
// title and folder are set with the id the server gave it.
SyncResult<std::string> CGReaderClient::Subscribe(std::string_view url, std::string_view title,
                                                  std::string_view folderTitle) {
  const FormFields add{{"quickadd", std::string(url)}};
  const auto body = Call("/reader/api/0/subscription/quickadd", {}, &add);
  if (!body.Ok()) return {body.status};
  SyncResult<std::string> result;
  result.status =
      ReadJson(body.value, [&](const json& document) { result.value = StringOf(document, "streamId"); });
  if (!result.Ok()) return result;
  if (result.value.empty())
    return {SyncStatus::Fail(SyncError::kProtocol, "the server did not add the feed")};
  FormFields edit{{"ac", "edit"}, {"s", result.value}};
  if (!title.empty()) edit.emplace_back("t", std::string(title));
  if (!folderTitle.empty()) edit.emplace_back("a", Label(folderTitle));
  // The first two fields are always there, so a larger size means a title or folder was given;
  // otherwise the second request is skipped. If it fails, the status is the error but the value
  // still holds the id, as the feed has already been added.
  if (edit.size() > 2) result.status = EditSubscription(edit);
  return result;
}

SyncStatus CGReaderClient::Unsubscribe(std::string_view feedId) {
  return EditSubscription({{"ac", "unsubscribe"}, {"s", std::string(feedId)}});
}

SyncStatus CGReaderClient::Rename(std::string_view feedId, std::string_view title) {
  return EditSubscription({{"ac", "edit"}, {"s", std::string(feedId)}, {"t", std::string(title)}});
}

// Works with folder titles. Moving from "News" to "Tech" removes the label of the first and adds
// that of the second in a single request; an empty title on either side leaves out that step, so a
// feed can also enter or leave a folder.
SyncStatus CGReaderClient::Move(std::string_view feedId, std::string_view fromFolderTitle,
                                std::string_view folderTitle) {
  FormFields fields{{"ac", "edit"}, {"s", std::string(feedId)}};
  if (!fromFolderTitle.empty()) fields.emplace_back("r", Label(fromFolderTitle));
  if (!folderTitle.empty()) fields.emplace_back("a", Label(folderTitle));
  return EditSubscription(fields);
}

}  // namespace quorlane
