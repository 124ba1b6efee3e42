// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/greader_server.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>

namespace quorlane::testing {

namespace {

using nlohmann::json;

// Answers a reader API out of vectors held in memory, which a test fills and inspects through the
// public methods while a client changes them over HTTP. The constructor registers the handlers
// through Route, and they run on the HTTP server's threads once Start is called. One mutex guards
// the store, the sessions and the tokens: public methods that touch these and the handlers take it
// first, and the helpers they call rely on it being held. A client logs in for a session string,
// sends it with each later request, and adds a T token to requests that change something.
constexpr const char* kBase = "/api/greader.php";
constexpr std::string_view kRead = "user/-/state/com.google/read";
constexpr std::string_view kStarred = "user/-/state/com.google/starred";
constexpr std::string_view kReadingList = "user/-/state/com.google/reading-list";
constexpr std::string_view kLabel = "user/-/label/";
constexpr std::string_view kLongId = "tag:google.com,2005:reader/item/";

std::string Endpoint(const char* endpoint) { return std::string(kBase) + endpoint; }

// A parameter that is present but holds no number reads as 0, not as otherwise, because strtoll
// returns 0 when it finds no digits.
int64_t Number(const httplib::Request& request, const char* name, int64_t otherwise) {
  if (!request.has_param(name)) return otherwise;
  return std::strtoll(request.get_param_value(name).c_str(), nullptr, 10);
}

// Both forms of an item id, as the servers take them.
int64_t ItemId(const std::string& text) {
  // The long form carries the id in hexadecimal and the short form in decimal: a long id ending in
  // 000000000000001f and the plain text 31 both give 31.
  if (text.rfind(kLongId, 0) == 0) return std::strtoll(text.c_str() + kLongId.size(), nullptr, 16);
  return std::strtoll(text.c_str(), nullptr, 10);
}

// The inverse of the long branch of ItemId: 31 becomes the prefix and 000000000000001f. The buffer
// holds 16 digits and the terminating null.
std::string LongId(int64_t id) {
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016" PRIx64, static_cast<uint64_t>(id));
  return std::string(kLongId) + hex;
}

void Json(httplib::Response& response, const json& document) {
  response.set_content(document.dump(), "application/json; charset=UTF-8");
}

}  // namespace

// The handlers capture this, so the object has to stay where it is for as long as the server runs.
GReaderServer::GReaderServer(std::string user, std::string password)
    : user_(std::move(user)), password_(std::move(password)) {
  Route();
}

// Ids run feed/1, feed/2 and so on. The counter is shared with the quickadd and subscribe handlers
// and never goes back, so the id of a removed feed is not given out again.
std::string GReaderServer::AddFeed(const std::string& title, const std::string& url,
                                   const std::string& folder) {
  std::lock_guard lock(mutex_);
  feeds_.push_back({"feed/" + std::to_string(nextFeed_++), title, url, folder});
  return feeds_.back().id;
}

// An id set by the caller is overwritten. The feedId is stored unchecked, so it has to be an id
// that AddFeed returned for the item to show up in that feed's stream.
int64_t GReaderServer::AddItem(Item item) {
  std::lock_guard lock(mutex_);
  item.id = nextItem_++;
  // Zero stands for "not given": an item without a change time counts as last changed when it was
  // crawled.
  if (item.updated == 0) item.updated = item.crawled;
  items_.push_back(std::move(item));
  return items_.back().id;
}

// Plays a change made by some other client. An empty optional leaves its flag alone, but updated
// moves to when in either case; an unknown id changes nothing.
void GReaderServer::SetState(int64_t id, std::optional<bool> read, std::optional<bool> starred,
                             int64_t when) {
  std::lock_guard lock(mutex_);
  for (auto& item : items_) {
    if (item.id != id) continue;
    if (read) item.read = *read;
    if (starred) item.starred = *starred;
    item.updated = when;
  }
}

// issued_ keeps counting, so a later login gets a string that was never used before and the old
// ones cannot become valid again.
void GReaderServer::EndSessions() {
  std::lock_guard lock(mutex_);
  sessions_.clear();
  tokens_.clear();
}

// Only ClientLogin compares the password, so sessions already open go on working; call EndSessions
// too to force a login with the new one.
void GReaderServer::SetPassword(std::string password) {
  std::lock_guard lock(mutex_);
  password_ = std::move(password);
}

// Sessions and tokens are kept meanwhile, so a client can carry on with its old ones once the
// server is available again.
void GReaderServer::SetUnavailable(bool unavailable) {
  std::lock_guard lock(mutex_);
  unavailable_ = unavailable;
}

// Returns a copy made under the lock, so the caller can walk through it while handlers change the
// store.
std::vector<GReaderServer::Feed> GReaderServer::Feeds() const {
  std::lock_guard lock(mutex_);
  return feeds_;
}

std::vector<GReaderServer::Item> GReaderServer::Items() const {
  std::lock_guard lock(mutex_);
  return items_;
}

std::optional<GReaderServer::Item> GReaderServer::FindItem(int64_t id) const {
  std::lock_guard lock(mutex_);
  for (const auto& item : items_)
    if (item.id == id) return item;
  return std::nullopt;
}

// Call with mutex_ held; it is not recursive, so locking again here would hang. On false the
// response is already filled in and the handler must just return. Pass change as true for requests
// that alter the store, which then need a T token as well.
bool GReaderServer::Authorized(const httplib::Request& request, httplib::Response& response, bool change) {
  if (unavailable_) {
    response.status = 503;
    return false;
  }
  const std::string header = request.get_header_value("Authorization");
  const std::string prefix = "GoogleLogin auth=";
  // The rest of the header after the prefix must be exactly an Auth value that ClientLogin issued.
  const bool session = header.rfind(prefix, 0) == 0 && sessions_.count(header.substr(prefix.size())) > 0;
  // A token is tied to no session and is not used up: it serves for any number of changes until
  // EndSessions. A missing T reads as an empty string, which is never in the set.
  const bool token = !change || tokens_.count(request.get_param_value("T")) > 0;
  if (session && token) return true;
  response.status = 401;
  // Tells the two kinds of 401 apart: with this header the login still holds and only a new token
  // is needed, without it the client has to log in again.
  if (session) response.set_header("X-Reader-Google-Bad-Token", "true");
  response.set_content("Unauthorized!", "text/plain");
  return false;
}

void GReaderServer::Route() {
  // The httplib server is used directly because the wrapper's own registration covers only GET.
  httplib::Server& server = http_.Server();
  server.Post(Endpoint("/accounts/ClientLogin"), [this](const httplib::Request& request,
                                                        httplib::Response& response) {
    std::lock_guard lock(mutex_);
    if (unavailable_) {
      response.status = 503;
      return;
    }
    if (request.get_param_value("Email") != user_ || request.get_param_value("Passwd") != password_) {
      response.status = 401;
      response.set_content("Error=BadAuthentication\n", "text/plain");
      return;
    }
    // Sessions and tokens draw on the same counter, so no two strings are alike: a first login as
    // ann gives ann/1, and the token fetched next starts with T2.
    const std::string auth = user_ + "/" + std::to_string(++issued_);
    sessions_.insert(auth);
    // The Auth line is the one whose value has to come back in the Authorization header.
    response.set_content("SID=" + auth + "\nLSID=null\nAuth=" + auth + "\n", "text/plain");
  });
  server.Get(
      Endpoint("/reader/api/0/token"), [this](const httplib::Request& request, httplib::Response& response) {
        std::lock_guard lock(mutex_);
        if (!Authorized(request, response, false)) return;
        // The set holds the token without the newline that ends the response body, so a client has
        // to strip it before sending the token back.
        const std::string token = "T" + std::to_string(++issued_) + "ZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZ";
        tokens_.insert(token);
        response.set_content(token + "\n", "text/plain");
      });
  server.Get(Endpoint("/reader/api/0/subscription/list"),
             [this](const httplib::Request& request, httplib::Response& response) {
               std::lock_guard lock(mutex_);
               if (!Authorized(request, response, false)) return;
               json list = json::array();
               for (const auto& feed : feeds_) {
                 // A feed outside any folder is listed with an empty array, not without the key.
                 json categories = json::array();
                 if (!feed.folder.empty())
                   categories.push_back({{"id", std::string(kLabel) + feed.folder}, {"label", feed.folder}});
                 list.push_back({{"id", feed.id},
                                 {"title", feed.title},
                                 {"categories", categories},
                                 {"url", feed.url},
                                 {"htmlUrl", feed.url},
                                 {"iconUrl", ""}});
               }
               Json(response, {{"subscriptions", list}});
             });
  server.Get(Endpoint("/reader/api/0/tag/list"),
             [this](const httplib::Request& request, httplib::Response& response) {
               std::lock_guard lock(mutex_);
               if (!Authorized(request, response, false)) return;
               // Folders exist only as names on feeds. The set lists a folder once however many
               // feeds share it, in sorted order, and a folder is gone when its last feed leaves.
               std::set<std::string> folders;
               for (const auto& feed : feeds_)
                 if (!feed.folder.empty()) folders.insert(feed.folder);
               json tags = json::array({{{"id", std::string(kStarred)}}});
               for (const auto& folder : folders)
                 tags.push_back({{"id", std::string(kLabel) + folder}, {"type", "folder"}});
               Json(response, {{"tags", tags}});
             });
  // The items of a stream, newest first; the continuation is the offset of the next page.
  const auto selected = [this](const httplib::Request& request, const std::string& stream) {
    const std::string exclude = request.get_param_value("xt");
    const int64_t newer = Number(request, "ot", 0);
    // These point into items_, so they hold only while the caller keeps mutex_ locked; an item
    // added in between could move the whole vector.
    std::vector<const Item*> chosen;
    for (const auto& item : items_) {
      // The reading list passes this test and the next one, so it takes in the items of all feeds.
      if (stream == kStarred && !item.starred) continue;
      if (stream.rfind("feed/", 0) == 0 && item.feedId != stream) continue;
      if (exclude == kRead && item.read) continue;
      if (exclude == kStarred && item.starred) continue;
      // The bound is inclusive: with ot=100 an item crawled at 100 stays and one at 99 goes. A
      // later change of read or starred does not bring an old item back in.
      if (item.crawled < newer) continue;
      chosen.push_back(&item);
    }
    // Items crawled in the same second are ordered by id, highest first. Without that tie-break
    // their order could differ between requests, and offsets would skip or repeat items.
    std::sort(chosen.begin(), chosen.end(), [](const Item* a, const Item* b) {
      return a->crawled != b->crawled ? a->crawled > b->crawled : a->id > b->id;
    });
    return chosen;
  };
  const auto page = [](const httplib::Request& request, std::vector<const Item*>& chosen, json& document) {
    const auto offset = static_cast<size_t>(Number(request, "c", 0));
    // At least one item per page, so that n=0 cannot hand out a continuation that never advances.
    const auto count = static_cast<size_t>(std::max<int64_t>(1, Number(request, "n", 20)));
    // With 5 items and n=2, the first page ends at 2 and continues at "2"; c=4 gives end 5, one
    // item and no continuation.
    const size_t end = std::min(chosen.size(), offset + count);
    // Has to come before the erase below, which changes chosen.size(). A missing continuation is
    // how the client learns that this was the last page.
    if (end < chosen.size()) document["continuation"] = std::to_string(end);
    chosen.erase(chosen.begin(),
                 chosen.begin() + static_cast<std::ptrdiff_t>(std::min(offset, chosen.size())));
    // The vector now starts at offset, so the page is end - offset long. For an offset past the
    // end, say 9 of 5, the subtraction would wrap around, hence the 0.
    chosen.resize(end > offset ? end - offset : 0);
  };
  // The group matches slashes too, so a stream such as feed/1 arrives whole.
  server.Get(Endpoint("/reader/api/0/stream/contents/(.*)"),
             [this, selected, page](const httplib::Request& request, httplib::Response& response) {
               std::lock_guard lock(mutex_);
               if (!Authorized(request, response, false)) return;
               const std::string stream = request.matches[1];
               auto chosen = selected(request, stream);
               json document = {{"id", stream}, {"updated", 0}};
               page(request, chosen, document);
               json items = json::array();
               for (const Item* item : chosen) {
                 // The item's state travels only as categories: a missing read or starred entry
                 // means that the flag is off.
                 json categories = json::array({std::string(kReadingList)});
                 if (item->read) categories.push_back(std::string(kRead));
                 if (item->starred) categories.push_back(std::string(kStarred));
                 // The times differ in unit and type: an item crawled at second 5 has "5000" and
                 // "5000000" as strings, while published and updated are numbers in seconds.
                 items.push_back({{"id", LongId(item->id)},
                                  {"crawlTimeMsec", std::to_string(item->crawled * 1000)},
                                  {"timestampUsec", std::to_string(item->crawled * 1000000)},
                                  {"published", item->published},
                                  {"updated", item->updated},
                                  {"title", item->title},
                                  {"canonical", json::array({{{"href", item->url}}})},
                                  {"alternate", json::array({{{"href", item->url}, {"type", "text/html"}}})},
                                  {"categories", categories},
                                  {"origin", {{"streamId", item->feedId}}},
                                  {"summary", {{"content", item->content}}}});
               }
               document["items"] = items;
               Json(response, document);
             });
  server.Get(Endpoint("/reader/api/0/stream/items/ids"),
             [this, selected, page](const httplib::Request& request, httplib::Response& response) {
               std::lock_guard lock(mutex_);
               if (!Authorized(request, response, false)) return;
               auto chosen = selected(request, request.get_param_value("s"));
               json document = json::object();
               page(request, chosen, document);
               json refs = json::array();
               // Ids are decimal here and long in stream contents; edit-tag takes either form
               // back.
               for (const Item* item : chosen) refs.push_back({{"id", std::to_string(item->id)}});
               document["itemRefs"] = refs;
               Json(response, document);
             });
  server.Post(Endpoint("/reader/api/0/edit-tag"),
              [this](const httplib::Request& request, httplib::Response& response) {
                std::lock_guard lock(mutex_);
                if (!Authorized(request, response, true)) return;
                const std::string add = request.get_param_value("a");
                const std::string remove = request.get_param_value("r");
                // The parameter i repeats, once for each item, while a and r are read once and
                // apply to them all. Ids that match nothing are passed over and the answer is
                // still OK.
                for (size_t n = 0; n < request.get_param_value_count("i"); ++n) {
                  const int64_t id = ItemId(request.get_param_value("i", n));
                  for (auto& item : items_) {
                    if (item.id != id) continue;
                    // Being named in a sets the flag, being named only in r clears it, and
                    // otherwise it keeps its value.
                    if (add == kRead || remove == kRead) item.read = add == kRead;
                    if (add == kStarred || remove == kStarred) item.starred = add == kStarred;
                    item.updated = std::time(nullptr);
                  }
                }
                response.set_content("OK", "text/plain");
              });
  server.Post(Endpoint("/reader/api/0/mark-all-as-read"),
              [this](const httplib::Request& request, httplib::Response& response) {
                std::lock_guard lock(mutex_);
                if (!Authorized(request, response, true)) return;
                const std::string stream = request.get_param_value("s");
                // The limit is in microseconds, like timestampUsec, and inclusive: ts=5000000
                // still marks an item crawled at second 5. Without ts there is no limit.
                const int64_t upTo = Number(request, "ts", INT64_MAX);
                for (auto& item : items_)
                  if ((stream == kReadingList || item.feedId == stream) && item.crawled * 1000000 <= upTo)
                    item.read = true;
                response.set_content("OK", "text/plain");
              });
  server.Post(Endpoint("/reader/api/0/subscription/quickadd"),
              [this](const httplib::Request& request, httplib::Response& response) {
                std::lock_guard lock(mutex_);
                if (!Authorized(request, response, true)) return;
                const std::string url = request.get_param_value("quickadd");
                // No page is fetched, so the address also serves as the title, and the feed starts
                // outside any folder.
                feeds_.push_back({"feed/" + std::to_string(nextFeed_++), url, url, {}});
                Json(response, {{"numResults", 1}, {"query", url}, {"streamId", feeds_.back().id}});
              });
  server.Post(Endpoint("/reader/api/0/subscription/edit"),
              [this](const httplib::Request& request, httplib::Response& response) {
                std::lock_guard lock(mutex_);
                if (!Authorized(request, response, true)) return;
                const std::string action = request.get_param_value("ac");
                const std::string stream = request.get_param_value("s");
                // Turns a label id into the bare folder title that Feed keeps, user/-/label/News
                // into News; a missing or different value gives an empty string, meaning no
                // folder.
                const auto label = [&](const char* name) {
                  const std::string value = request.get_param_value(name);
                  return value.rfind(kLabel, 0) == 0 ? value.substr(kLabel.size()) : std::string();
                };
                const auto feed =
                    std::find_if(feeds_.begin(), feeds_.end(), [&](const Feed& f) { return f.id == stream; });
                // A new subscription names its stream by address, which matches no stored id.
                // Subscribing to an id that is already there falls through to the 400 at the end.
                if (action == "subscribe" && feed == feeds_.end()) {
                  const std::string url = stream.rfind("feed/", 0) == 0 ? stream.substr(5) : stream;
                  feeds_.push_back(
                      {"feed/" + std::to_string(nextFeed_++), request.get_param_value("t"), url, label("a")});
                } else if (feed == feeds_.end()) {
                  response.status = 400;
                  return;
                } else if (action == "unsubscribe") {
                  // Only the subscription goes; the feed's items remain in items_.
                  feeds_.erase(feed);
                } else if (action == "edit") {
                  if (request.has_param("t")) feed->title = request.get_param_value("t");
                  // Removal comes before adding, so a request that names the same folder in both
                  // leaves the feed in it. A label other than the current folder removes nothing.
                  if (request.has_param("r") && feed->folder == label("r")) feed->folder.clear();
                  if (request.has_param("a")) feed->folder = label("a");
                } else {
                  response.status = 400;
                  return;
                }
                response.set_content("OK", "text/plain");
              });
}

}  // namespace quorlane::testing
