// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/commands/channel_commands.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <map>
#include <set>

#include "base/ascii.h"
#include "base/codepage.h"
#include "base/file_write.h"
#include "core/commands/channels_access.h"
#include "core/commands/feed_discovery.h"
#include "core/reports/channel_tree.h"
#include "feeds/opml.h"
#include "retrieval/url_parts.h"
#include "store/statements.h"
#include "store/store_failure.h"

namespace quorlane {

namespace {

// Runs the store work of a command: a failed statement is recorded and said back.
template <typename Work>
StoreResult Guarded(const ChannelsAccess& channels, Work&& work) {
  // Only SQLException becomes a result; other exceptions pass through. What work had already set
  // outside itself stays set after a failure, so callers look at the result first or replace their
  // own.
  try {
    work();
    return {};
  } catch (const Ovalith::SQLException& e) {
    return {channels.failures.Record(e)};
  }
}

// The id a new directory takes, with the lock held.
int NextDirectoryNumber(const HeldLock<DatabaseLock>& held, Ovalith::Database& channels) {
  // Starting from 0 gives the first directory number 1, as 0 is the top level. Ids 1, 2 and 7 give
  // 8: gaps are not filled. The lock has to stay held until the new row is in, or two callers
  // could get the same number.
  int highest = 0;
  for (const std::string& id : SelectNamedDirectoryIds(held, channels))
    highest = std::max(highest, DirectoryNumber(id));
  return highest + 1;
}

bool DirectoryRowExists(const HeldLock<DatabaseLock>& held, Ovalith::Database& channels, int number) {
  // The top level has no row of its own but counts as a directory, so callers that must not touch
  // it have to test for 0 themselves.
  if (number == 0) return true;
  const std::vector<DirectoryRow> rows = SelectAllDirectories(held, channels);
  // Compared as numbers, because the id of one directory may be spelt in different ways.
  return std::any_of(rows.begin(), rows.end(),
                     [&](const DirectoryRow& row) { return DirectoryNumber(row.id) == number; });
}

// Declared ahead because ReadDirectoryNodes calls it before its definition further down.
std::vector<DirectoryNode> DirectoryNodes(const ChannelsAccess& channels, bool withChannels);

// Whether the program can fetch an address: one of http or https.
bool IsHttpAddress(std::string_view url) {
  const std::optional<UrlParts> parts = SplitUrl(url);
  return parts && IsHttpService(parts->service);
}

}  // namespace

std::optional<std::string> CheckChannelText(std::string_view what, std::string_view text) {
  // A text of exactly kLongestChannelText bytes passes, and so does an empty one; callers that
  // need a name test for that themselves.
  if (text.size() > kLongestChannelText) {
    return std::string(what) + " is longer than " + std::to_string(kLongestChannelText) + " bytes";
  }
  if (std::any_of(text.begin(), text.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; })) {
    return std::string(what) + " holds a control character";
  }
  return std::nullopt;
}

std::string DirectoryIdText(int number) {
  char id[16];
  // Zero-padded to eight digits, so 12 becomes "00000012". The buffer holds any int, sign and end
  // included.
  std::snprintf(id, sizeof id, "%08d", number);
  return id;
}

TitleFetch FetchChannelTitle(const std::string& url, CredentialsPrompt& prompt,
                             const TransferLimits& limits) {
  ChannelOffer offer = FetchChannelOffer(url, prompt, limits);
  return {std::move(offer.fetch), std::move(offer.title)};
}

SubscribeStatus FileChannel(const ChannelsAccess& channels, std::string_view url, std::string_view name,
                            int directory, std::string& message) {
  // The address is checked before the name, and the first problem found is the one reported.
  for (const auto& [what, text] :
       {std::pair<std::string_view, std::string_view>{"the address", url}, {"the name", name}}) {
    if (auto problem = CheckChannelText(what, text)) {
      message = std::move(*problem);
      return SubscribeStatus::kBadText;
    }
  }
  bool added = false;
  const StoreResult store = Guarded(channels, [&] {
    // AddChannel answers false when the channel is already there, which becomes kDuplicate below;
    // a store error arrives as an exception through Guarded instead.
    added = AddChannel(channels.database, channels.lock, url, name, DirectoryIdText(directory));
  });
  if (!store.Ok()) {
    message = store.error;
    return SubscribeStatus::kStoreFailed;
  }
  return added ? SubscribeStatus::kSubscribed : SubscribeStatus::kDuplicate;
}

SubscribeResult SubscribeChannel(const ChannelsAccess& channels, const SubscribeRequest& request,
                                 CredentialsPrompt& prompt, const TransferLimits& limits) {
  SubscribeResult result;
  result.name = request.name;
  // Done before the fetch, so a text that could not be filed costs no transfer. An empty name
  // passes here and means that the feed's own title is to be used.
  for (const auto& [what, text] : {std::pair<std::string_view, std::string_view>{"the address", request.url},
                                   {"the name", request.name}}) {
    if (auto message = CheckChannelText(what, text)) {
      result.status = SubscribeStatus::kBadText;
      result.message = std::move(*message);
      return result;
    }
  }
  if (!IsHttpAddress(request.url)) {
    result.status = SubscribeStatus::kNotHttp;
    return result;
  }
  // Fetched even when a name was given, to tell whether the address answers. This function holds
  // no database lock meanwhile, so a slow server does not keep other commands waiting.
  TitleFetch fetched = FetchChannelTitle(request.url, prompt, limits);
  result.fetch = std::move(fetched.fetch);
  result.fetched = true;
  if (request.name.empty()) {
    if (!result.fetch.Ok()) {
      result.status = SubscribeStatus::kFetchFailed;
      return result;
    }
    result.name = std::move(fetched.title);
    if (result.name.empty()) {
      result.status = SubscribeStatus::kNoTitle;
      return result;
    }
    // The title comes from the server, so it has to meet the same limits as a typed name. It gets
    // a status of its own because the way out differs: the user can give a name with --name.
    if (auto message = CheckChannelText("the channel title", result.name)) {
      result.status = SubscribeStatus::kBadTitle;
      result.message = std::move(*message);
      result.name.clear();
      return result;
    }
  } else {
    // With a name given, a failed fetch is only noted and the channel is filed all the same.
    result.unreachable = !result.fetch.Ok();
  }
  result.status = FileChannel(channels, request.url, result.name, request.directory, result.message);
  return result;
}

std::string DescribeSubscribeFailure(const SubscribeResult& result, std::string_view url) {
  switch (result.status) {
    case SubscribeStatus::kSubscribed:
      return {};
    case SubscribeStatus::kBadText:
      return result.message;
    case SubscribeStatus::kNotHttp:
      return std::string(url) + ": not an http or https address";
    case SubscribeStatus::kFetchFailed:
      return std::string(url) + ": " + DescribeFetchOutcome(result.fetch);
    case SubscribeStatus::kNoTitle:
      return std::string(url) + ": the document is not a feed (no channel title); give a name with --name";
    case SubscribeStatus::kBadTitle:
      return std::string(url) + ": " + result.message + "; give a name with --name";
    case SubscribeStatus::kDuplicate:
      return Utf8ToGb("相同名称或描述的频道已存在，请重新编辑。");
    case SubscribeStatus::kStoreFailed:
      // Store messages are converted here, while the other messages are passed on as they are.
      return Utf8ToGb(result.message);
  }
  return {};
}

StoreRead<std::vector<DirectoryEntry>> ListDirectories(const ChannelsAccess& channels) {
  StoreRead<std::vector<DirectoryEntry>> read;
  read.store = Guarded(channels, [&] {
    CLockGuard guard(channels.lock);
    for (DirectoryTreeRow& row : SelectDirectoryTree(guard, channels.database)) {
      // Taken before the push_back below: its braces are evaluated from left to right, so row.id
      // would already be moved from when the number was read.
      const int number = DirectoryNumber(row.id);
      read.value.push_back({std::move(row.id), std::move(row.fatherId), std::move(row.name), number});
    }
  });
  return read;
}

StoreRead<std::vector<SavedResult>> SavedChannelResults(const ChannelsAccess& channels) {
  StoreRead<std::vector<SavedResult>> read;
  // Rows are added one by one, so after a failure value may hold a part of them; store tells
  // whether the list is whole.
  read.store = Guarded(channels, [&] {
    CLockGuard guard(channels.lock);
    for (ChannelResultRow& row : SelectChannelResults(guard, channels.database)) {
      read.value.push_back({std::move(row.url), std::move(row.result), std::move(row.at)});
    }
  });
  return read;
}

StoreRead<std::vector<DirectoryNode>> ReadDirectoryNodes(const ChannelsAccess& channels, bool withChannels) {
  StoreRead<std::vector<DirectoryNode>> read;
  read.store = Guarded(channels, [&] { read.value = DirectoryNodes(channels, withChannels); });
  return read;
}

namespace {

std::vector<DirectoryNode> DirectoryNodes(const ChannelsAccess& channels, bool withChannels) {
  // Node 0 is the top level. The first field is the index of the parent node, -1 for none.
  std::vector<DirectoryNode> nodes{{-1, Utf8ToGb("我的新闻"), 0, false}};
  std::map<int, int> nodeOf{{0, 0}};  // directory number -> node
  CLockGuard guard(channels.lock);
  // Going level by level puts every directory after its parent in nodes, so a parent index points
  // to an earlier node. With directory 1 at the top and 2 inside it, node 1 has parent 0 and node
  // 2 has parent 1. Directories that cannot be reached from the top level do not appear.
  std::deque<int> queue{0};
  while (!queue.empty()) {
    const int parent = queue.front();
    queue.pop_front();
    for (DirectoryRow& row : SelectChildDirectories(guard, channels.database, DirectoryIdText(parent))) {
      const int number = DirectoryNumber(row.id);
      if (nodeOf.contains(number)) continue;  // a loop of parents
      // The size before the push_back is the index the new node is about to take.
      nodeOf[number] = static_cast<int>(nodes.size());
      nodes.push_back({nodeOf[parent], std::move(row.name), number, false});
      queue.push_back(number);
    }
  }
  if (!withChannels) return nodes;
  // Read under the same hold as the directories, so that no change made under the lock can fall
  // between the two reads.
  std::vector<ChannelRow> rows;
  SelectChannels(guard, channels.database, rows);
  for (ChannelRow& row : rows) {
    const auto place = nodeOf.find(DirectoryNumber(row.directoryId));
    // A channel whose directory was not reached gets parent -1 instead of being left out. Its
    // number is 0 like that of the top level; the last field tells them apart.
    nodes.push_back({place == nodeOf.end() ? -1 : place->second, std::move(row.desc), 0, true});
  }
  return nodes;
}

}  // namespace

StoreRead<bool> DirectoryExists(const ChannelsAccess& channels, int number) {
  StoreRead<bool> read;
  read.store = Guarded(channels, [&] {
    CLockGuard guard(channels.lock);
    read.value = DirectoryRowExists(guard, channels.database, number);
  });
  return read;
}

DirectoryResult MakeDirectory(const ChannelsAccess& channels, std::string_view name, int parent) {
  DirectoryResult result;
  if (auto message = CheckChannelText("the name", name)) {
    result.status = DirectoryStatus::kBadText;
    result.message = std::move(*message);
    return result;
  }
  const StoreResult store = Guarded(channels, [&] {
    // The number and the insert under one hold, so two commands cannot take the same id.
    CLockGuard guard(channels.lock);
    if (!DirectoryRowExists(guard, channels.database, parent)) {
      result.status = DirectoryStatus::kNoParent;
      // Leaves only the lambda: Guarded still reports success, and the reason travels in
      // result.status.
      return;
    }
    result.id = DirectoryIdText(NextDirectoryNumber(guard, channels.database));
    if (!AddDirectory(channels.database, channels.lock, name, result.id, DirectoryIdText(parent))) {
      result.status = DirectoryStatus::kDuplicate;
    }
  });
  // Replaces the whole result, so that an id worked out before the failure does not reach the
  // caller.
  if (!store.Ok()) result = {DirectoryStatus::kStoreFailed, {}, store.error};
  return result;
}

DirectoryResult RemoveDirectory(const ChannelsAccess& channels, int number) {
  // Starts out as removed; the work below changes the status when there is nothing to remove.
  DirectoryResult result{DirectoryStatus::kRemoved, DirectoryIdText(number), {}};
  const StoreResult store = Guarded(channels, [&] {
    CLockGuard guard(channels.lock);
    // The test for 0 is needed because DirectoryRowExists answers true for the top level, which
    // would then go to DeleteDirectory.
    if (number == 0 || !DirectoryRowExists(guard, channels.database, number)) {
      result.status = DirectoryStatus::kNotFound;
      return;
    }
    DeleteDirectory(guard, channels.database, result.id);
  });
  if (!store.Ok()) result = {DirectoryStatus::kStoreFailed, result.id, store.error};
  return result;
}

ChannelLookup FindChannel(const ChannelsAccess& channels, std::string_view urlOrName) {
  std::vector<ChannelRow> rows;
  ChannelLookup lookup;
  lookup.store = Guarded(channels, [&] {
    CLockGuard guard(channels.lock);
    SelectChannels(guard, channels.database, rows);
  });
  if (!lookup.store.Ok()) return lookup;
  const auto add = [&lookup](const ChannelRow& row) {
    // A channel filed in two directories has two rows but is one match, under the name of its
    // first row.
    const bool known = std::any_of(lookup.matches.begin(), lookup.matches.end(),
                                   [&](const ChannelMatch& match) { return match.url == row.url; });
    if (!known) lookup.matches.push_back({row.url, row.desc});
  };
  for (const ChannelRow& row : rows) {
    if (row.url == urlOrName) add(row);
  }
  // Names count only when no address matches. An address thus gives at most one match, while a
  // name shared by different addresses can give several, which the caller has to sort out.
  if (lookup.matches.empty()) {
    for (const ChannelRow& row : rows) {
      if (row.desc == urlOrName) add(row);
    }
  }
  return lookup;
}

MoveResult MoveChannel(const ChannelsAccess& channels, std::string_view url, int to,
                       std::optional<int> from) {
  MoveResult result;
  const StoreResult store = Guarded(channels, [&] {
    // The checks and the update under one hold and in one transaction, as subscribing does.
    CLockGuard guard(channels.lock);
    std::vector<ChannelRow> rows;
    BeginTransaction(guard, channels.database);
    try {
      SelectChannels(guard, channels.database, rows);
      // Points into rows, which must not change from here on.
      std::vector<const ChannelRow*> own;
      for (const ChannelRow& row : rows) {
        if (row.url == url && (!from || DirectoryNumber(row.directoryId) == *from)) own.push_back(&row);
      }
      // Holds numbers, not id texts, so different spellings of one directory do not make the
      // channel look ambiguous. If it stands in 3 and 5, the move needs from to choose one.
      std::set<int> standsIn;
      for (const ChannelRow* row : own) standsIn.insert(DirectoryNumber(row->directoryId));
      if (!DirectoryRowExists(guard, channels.database, to)) {
        result.status = MoveStatus::kNoDirectory;
      } else if (own.empty()) {
        result.status = MoveStatus::kNoChannel;
      } else if (standsIn.size() > 1) {
        result.status = MoveStatus::kAmbiguous;
      } else if (*standsIn.begin() != to) {
        const std::string& name = own.front()->desc;
        // The channel's own rows cannot match, as they stand in a directory other than to. What
        // matches is another row there with the same address or name, which the move would double.
        const bool taken = std::any_of(rows.begin(), rows.end(), [&](const ChannelRow& row) {
          return DirectoryNumber(row.directoryId) == to && (row.url == url || row.desc == name);
        });
        if (taken) {
          result.status = MoveStatus::kDuplicate;
        } else {
          // Rows of one directory may spell its id differently (NULL, empty, "00000000").
          std::set<std::string> ids;
          for (const ChannelRow* row : own) ids.insert(row->directoryId);
          // Each spelling needs its own update, as the rows are picked by id text: an empty id and
          // "00000000" are both directory 0 but take two calls.
          for (const std::string& id : ids)
            MoveChannelRows(guard, channels.database, url, id, DirectoryIdText(to));
        }
      }
      // Reached after a refusal too; nothing was written then, and the commit just ends the
      // transaction.
      CommitTransaction(guard, channels.database);
    } catch (const Ovalith::SQLException&) {
      // The transaction has to be ended before the exception goes on to Guarded, or it would still
      // be open for the next user of the connection.
      EndFailedTransaction(guard, channels.database);
      throw;
    }
  });
  if (!store.Ok()) result = {MoveStatus::kStoreFailed, store.error};
  return result;
}

std::string DescribeMoveFailure(const MoveResult& result) {
  switch (result.status) {
    case MoveStatus::kMoved:
      return {};
    case MoveStatus::kNoChannel:
      return "no such channel";
    case MoveStatus::kNoDirectory:
      return "no such directory";
    case MoveStatus::kAmbiguous:
      return "the channel stands in several directories; name the one it leaves";
    case MoveStatus::kDuplicate:
      return Utf8ToGb("相同名称或描述的频道已存在，请重新编辑。");
    case MoveStatus::kStoreFailed:
      return Utf8ToGb(result.message);
  }
  return {};
}

namespace {

// The directories of imported channels' folders, found by name below the directory above, or
// made there; every call with the lock held, inside the import's transaction.
class CFolderDirectories {
 public:
  explicit CFolderDirectories(const ChannelsAccess& channels) : channels_(channels) {}

  // The id of the innermost folder's directory; empty for none, the top level.
  std::string IdOf(const std::vector<std::string>& folders) {
    // The import already holds the lock, so this takes it again on the same thread and relies on
    // DatabaseLock allowing that. The guard is also what the statements ask for as proof of the
    // hold.
    CLockGuard guard(channels_.lock);
    std::string id;
    std::vector<std::string> path;
    for (const std::string& folder : folders) {
      const std::string parent = id.empty() ? DirectoryIdText(0) : id;
      path.push_back(folder);
      // The key is the whole path, so "News" in "Tech" and "News" in "Sport" stay two directories.
      // A path not met before gives an empty string, which the next line fills; later channels of
      // the same folder need no query.
      std::string& known = ids_[path];
      if (known.empty()) known = FindOrMake(guard, folder, parent);
      id = known;
    }
    return id;
  }
  int Made() const { return made_; }

 private:
  std::string FindOrMake(const HeldLock<DatabaseLock>& guard, const std::string& name,
                         const std::string& parent) {
    // A directory of that name under the same parent is used again, so importing a list twice does
    // not double its folders.
    for (DirectoryRow& row : SelectChildDirectories(guard, channels_.database, parent)) {
      if (row.name == name) return std::move(row.id);
    }
    std::string id = DirectoryIdText(NextDirectoryNumber(guard, channels_.database));
    if (AddDirectory(channels_.database, channels_.lock, name, id, parent)) ++made_;
    return id;
  }

  // Only a reference: the ChannelsAccess has to outlive this object.
  const ChannelsAccess& channels_;
  std::map<std::vector<std::string>, std::string> ids_;  // by the path of folder names
  int made_ = 0;
};

}  // namespace

OpmlGroup ReadOpmlGroup(std::string_view document) {
  OpmlGroup group;
  std::vector<OpmlChannel> read;
  ReadOpmlChannels(document, group.title, read);
  // Counted before the filter below; ImportOpmlDocument works out the skipped entries from it.
  group.read = static_cast<int>(read.size());
  for (OpmlChannel& channel : read) {
    std::string url = TrimmedWhiteSpace(channel.url);
    // Other readers keep search folders and programs to run among their channels.
    if (channel.name.empty() || channel.name.size() > kLongestChannelText ||
        channel.url.size() > kLongestChannelText || !IsHttpAddress(url)) {
      continue;
    }
    std::vector<std::string> folders;
    for (const std::string& folder : channel.folders) {
      std::string name = TrimmedWhiteSpace(folder);
      // CheckChannelText returns a problem, so an empty answer is the good case. A folder that
      // fails is dropped from the path, not the channel with it: "A", "", "B" becomes A/B.
      if (!name.empty() && !CheckChannelText("the name", name)) folders.push_back(std::move(name));
    }
    group.channels.push_back({TrimmedWhiteSpace(channel.name), std::move(url), std::move(folders)});
  }
  return group;
}

ImportResult SubscribeChannelList(const ChannelsAccess& channels, const std::vector<GroupChannel>& list) {
  ImportResult result;
  result.readable = !list.empty();
  std::vector<ImportedChannel> batch;
  batch.reserve(list.size());
  // Keeps the order of list, because the index handed to both callbacks below is used to look into
  // list.
  for (const GroupChannel& channel : list) batch.push_back({channel.url, channel.name});
  CFolderDirectories directories(channels);
  result.store = Guarded(channels, [&] {
    // Directories are looked up or made through this callback during the import, not before it, so
    // they belong to its transaction.
    const auto directoryOf = [&](size_t i) { return directories.IdOf(list[i].folders); };
    ImportChannels(channels.database, channels.lock, batch, directoryOf,
                   [&](size_t i, ImportOutcome outcome) {
                     switch (outcome) {
                       case ImportOutcome::kInserted:
                         ++result.subscribed;
                         break;
                       case ImportOutcome::kRefused:
                         // Kept by name rather than counted, as ImportSummary lists them for the
                         // user.
                         result.refused.push_back(list[i].name);
                         break;
                       case ImportOutcome::kFailed:
                         ++result.failed;
                         break;
                     }
                   });
  });
  // A failed commit took the directories with it.
  if (result.store.Ok()) result.directoriesMade = directories.Made();
  return result;
}

ImportResult ImportOpmlDocument(const ChannelsAccess& channels, std::string_view document) {
  const OpmlGroup group = ReadOpmlGroup(document);
  ImportResult result = SubscribeChannelList(channels, group.channels);
  // Replaces what SubscribeChannelList set: a document whose channels were all filtered out was
  // still readable, and its entries are reported as skipped. With 10 read and 7 kept, skipped is
  // 3.
  result.readable = group.read > 0;
  result.skipped = group.read - static_cast<int>(group.channels.size());
  return result;
}

ExportResult ExportOpmlFile(const ChannelsAccess& channels, const std::filesystem::path& path) {
  ExportResult result;
  std::vector<ChannelRow> read;
  {
    // The block ends the hold before the file is written, so a slow disk does not keep the
    // database locked.
    CLockGuard guard(channels.lock);
    try {
      SelectChannelNames(guard, channels.database, read);
    } catch (const Ovalith::SQLException& e) {
      // The export goes on with the rows read so far; the error tells that the file is not
      // complete.
      result.error = "not every channel could be read: " + DescribeStoreFailure(e);
    }
  }
  std::vector<OpmlChannel> rows;
  rows.reserve(read.size());
  // Only name and address are handed on, so the export does not carry the directories.
  for (ChannelRow& row : read) rows.push_back({std::move(row.desc), std::move(row.url)});
  result.count = rows.size();
  // WriteWholeFile returns an empty string on success. count is already set by then, so error has
  // to be looked at as well.
  if (std::string failed = WriteWholeFile(path, WriteOpmlExport(rows)); !failed.empty()) {
    // Keeps both messages when reading and writing failed.
    result.error = result.error.empty() ? std::move(failed) : result.error + "; " + failed;
  }
  return result;
}

std::string RefusedNamesMessage(const std::vector<std::string>& refused) {
  const std::string separator = Utf8ToGb("、");
  std::string names;
  for (const std::string& name : refused) {
    if (!names.empty()) names += separator;
    names += name;
  }
  // Only the literals are converted: the names are already GB2312, and a second conversion would
  // garble them. Two names A and B stand as 「A、B」 in the message.
  return Utf8ToGb("与「") + names + Utf8ToGb("」相同名称或描述的频道已存在，这些频道没有被再次订阅。");
}

std::string ImportSummary(const ImportResult& result) {
  std::string summary = "已订阅 " + std::to_string(result.subscribed) + " 个频道";
  if (result.directoriesMade > 0) summary += "，新建 " + std::to_string(result.directoriesMade) + " 个目录";
  summary += "。";
  // Has to happen before the refused names are added, since RefusedNamesMessage returns converted
  // text. The later parts are converted one by one for the same reason.
  summary = Utf8ToGb(summary);
  if (!result.refused.empty()) summary += "\n" + RefusedNamesMessage(result.refused);
  if (result.skipped > 0) {
    summary += Utf8ToGb("\n跳过 " + std::to_string(result.skipped) +
                        " 个不能订阅的条目：不是 http 或 https 频道，或名称、地址太长。");
  }
  if (result.failed > 0) summary += Utf8ToGb("\n" + std::to_string(result.failed) + " 个频道没能存入。");
  return summary;
}

}  // namespace quorlane
