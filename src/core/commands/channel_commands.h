// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/credentials.h"
#include "base/fetch_outcome.h"
#include "base/transfer_limits.h"
#include "core/runtime/store_result.h"

// The subscription commands that both front ends offer: subscribing, directories, finding a
// channel by its address or name, and the OPML import. Texts in and out are GB2312; every
// result says what happened and nothing is printed here. A statement that fails is recorded
// with the runtime's store failures and said back in the result.
namespace quorlane {

// The channel database of a runtime (CVelloraApp::Channels).
struct ChannelsAccess;

// Names and addresses are at most this many bytes.
inline constexpr size_t kLongestChannelText = 511;

// Why a name or address typed by the user cannot be stored; nothing when it can.
std::optional<std::string> CheckChannelText(std::string_view what, std::string_view text);

// The directory id of a number ("%08d").
std::string DirectoryIdText(int number);

// --- Subscribing.
struct SubscribeRequest {
  std::string url;   // trimmed
  std::string name;  // trimmed; empty: the feed's channel title
  int directory = 0;
};
enum class SubscribeStatus {
  kSubscribed,
  kBadText,      // an address or name that cannot be stored (message says why)
  kNotHttp,      // the address is not http or https
  kFetchFailed,  // no name given and the address could not be fetched (fetch says why)
  kNoTitle,      // no name given and the document has no channel title
  kBadTitle,     // no name given and the channel title cannot be stored (message says why)
  kDuplicate,    // the directory holds a channel of that address or name
  kStoreFailed,  // a statement failed (message says why)
};
struct [[nodiscard]] SubscribeResult {
  SubscribeStatus status = SubscribeStatus::kSubscribed;
  std::string name;      // the name subscribed under
  FetchOutcome fetch;    // the fetch of the address, when there was one
  bool fetched = false;  // whether the address was fetched
  std::string message;   // for kBadText, kBadTitle and kStoreFailed
  // A name was given and the address could not be fetched now: subscribed all the same.
  bool unreachable = false;
};
// Subscribes after the same checks as the channel dialog: with no name, the address is
// fetched and named after its channel title; with a name, it is fetched only to warn when it
// cannot be reached now.
SubscribeResult SubscribeChannel(const ChannelsAccess& channels, const SubscribeRequest& request,
                                 CredentialsPrompt& prompt,
                                 const TransferLimits& limits = DirectFetchLimits());
// The channel title of the document at url, trimmed; empty when the fetch failed or the
// document names no channel.
struct TitleFetch {
  FetchOutcome fetch;
  std::string title;
};
TitleFetch FetchChannelTitle(const std::string& url, CredentialsPrompt& prompt,
                             const TransferLimits& limits = DirectFetchLimits());
// Files the channel in the directory after the text checks, unless the directory holds a
// channel of that address or name: kSubscribed, kBadText, kStoreFailed (message says why) or
// kDuplicate.
SubscribeStatus FileChannel(const ChannelsAccess& channels, std::string_view url, std::string_view name,
                            int directory, std::string& message);
// One line for the user about a failed subscription.
std::string DescribeSubscribeFailure(const SubscribeResult& result, std::string_view url);

// --- Directories.
struct DirectoryEntry {
  std::string id;
  std::string parentId;
  std::string name;
  int number = 0;  // the id's value (0 for one that is no number)
};
StoreRead<std::vector<DirectoryEntry>> ListDirectories(const ChannelsAccess& channels);
// The directory tree of the channel dialog. Node 0 is the top level, "我的新闻"; directories
// follow breadth first under their parents (one whose parent is gone is left out). With
// channels, each stands under its directory's node, under node 0 when it has none, and beside
// node 0 when its directory is not in the tree.
struct DirectoryNode {
  int parent = -1;  // index of the parent node; -1 at the top
  std::string name;
  int directory = 0;  // the directory's number; 0 for node 0 and for channels
  bool channel = false;
};
StoreRead<std::vector<DirectoryNode>> ReadDirectoryNodes(const ChannelsAccess& channels, bool withChannels);
// Whether a directory row has this number (0, the top level, always exists).
StoreRead<bool> DirectoryExists(const ChannelsAccess& channels, int number);

enum class DirectoryStatus { kMade, kBadText, kNoParent, kDuplicate, kRemoved, kNotFound, kStoreFailed };
struct [[nodiscard]] DirectoryResult {
  DirectoryStatus status = DirectoryStatus::kMade;
  std::string id;       // of the new or removed directory
  std::string message;  // for kBadText and kStoreFailed
};
DirectoryResult MakeDirectory(const ChannelsAccess& channels, std::string_view name, int parent);
// The new directory takes one more than the highest id among the directory rows and every id
// still named by a channel or as a parent, so that a removed directory's channels and
// subdirectories never turn up inside a new, unrelated directory.
//
// Removes the directory's own row only; its channels and subdirectories keep its id and show at
// the top level.
DirectoryResult RemoveDirectory(const ChannelsAccess& channels, int number);

// --- Finding a channel.
struct ChannelMatch {
  std::string url;
  std::string name;
};
struct [[nodiscard]] ChannelLookup {
  std::vector<ChannelMatch> matches;  // one: found; none: unknown; more: ambiguous
  StoreResult store;
  bool Found() const { return matches.size() == 1; }
};
// The channels whose address is the text; when none, those whose name is the text. Channels of
// one address in several directories are one match.
ChannelLookup FindChannel(const ChannelsAccess& channels, std::string_view urlOrName);

// --- Moving a channel to another directory.
enum class MoveStatus {
  kMoved,        // also when it stands there already
  kNoChannel,    // no channel has the address (in the directory it is to leave, when given)
  kNoDirectory,  // no directory has the number it is to go to
  kAmbiguous,    // the channel stands in several directories and none was given to leave
  kDuplicate,    // the directory holds a channel of that address or name
  kStoreFailed,  // a statement failed (message says why)
};
struct [[nodiscard]] MoveResult {
  MoveStatus status = MoveStatus::kMoved;
  std::string message;  // for kStoreFailed
};
// Files the channel of url that stands in directory from (the one directory it stands in when
// from is not given) under directory to, by the duplicate rule of subscribing: a directory holds
// no two channels of one address or name. The front end reloads the tree (CVelloraApp::MoveChannel
// does).
MoveResult MoveChannel(const ChannelsAccess& channels, std::string_view url, int to,
                       std::optional<int> from = std::nullopt);
// One line for the user about a move that did not happen.
std::string DescribeMoveFailure(const MoveResult& result);

// --- Refresh results.

// The result that each channel's last refresh left in the store ("3 new", "HTTP 404 Not Found",
// ...), with its time.
struct SavedResult {
  std::string url;
  std::string result;
  std::string at;  // timestamp text
};
StoreRead<std::vector<SavedResult>> SavedChannelResults(const ChannelsAccess& channels);

// --- OPML import.
struct [[nodiscard]] ImportResult {
  bool readable = false;  // the document is an OPML file with at least one channel
  int subscribed = 0;
  int directoriesMade = 0;           // for the folders of the channels subscribed
  std::vector<std::string> refused;  // names already subscribed, in file order
  int skipped = 0;                   // names empty or too long, addresses too long or not http(s)
  int failed = 0;                    // statements that failed
  StoreResult store;                 // the import as a whole failed
};
// A channel of an OPML group, and the folders it stands in, outermost first.
struct GroupChannel {
  std::string name;
  std::string url;
  std::vector<std::string> folders = {};
};
// The channels of a group that can be subscribed, in file order: names of 1 to 511 bytes and
// http or https addresses of at most 511 bytes, both trimmed; the title is the group's own. A
// folder whose name, trimmed, is empty or could not name a directory is left out of the
// folders: its channels stand in the folder around it.
struct OpmlGroup {
  std::string title;
  std::vector<GroupChannel> channels;
  int read = 0;  // channels in the document, listed or not
};
OpmlGroup ReadOpmlGroup(std::string_view document);
// Subscribes the channels, in one transaction, unless a channel anywhere has the address or the
// name. A channel with folders goes into their directories, made as the channel dialog makes
// them where the directory above holds none of that name; one without stands at the top level.
ImportResult SubscribeChannelList(const ChannelsAccess& channels, const std::vector<GroupChannel>& list);
// Subscribes every channel of the document so, in one transaction.
ImportResult ImportOpmlDocument(const ChannelsAccess& channels, std::string_view document);
struct [[nodiscard]] ExportResult {
  size_t count = 0;   // channels written
  std::string error;  // UTF-8; empty when every channel was read and the file written whole
  bool Ok() const { return error.empty(); }
};
// Writes every subscription to path as an exported channel group. A database error ends the
// rows there: those read are written all the same, and the result says that the group is not
// whole, as it says a file that could not be written.
ExportResult ExportOpmlFile(const ChannelsAccess& channels, const std::filesystem::path& path);
// "与「...」相同名称或描述的频道已存在，这些频道没有被再次订阅。" with the names joined by "、".
std::string RefusedNamesMessage(const std::vector<std::string>& refused);
// What an import did, a sentence a line: the channels subscribed and directories made, the
// refused names, the outlines skipped and the channels that could not be stored.
std::string ImportSummary(const ImportResult& result);

}  // namespace quorlane
