// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>

#include "base/ascii.h"
#include "base/url_credentials.h"
#include "cli/cli_run.h"
#include "cli/record_fields.h"
#include "core/commands/document_source.h"
#include "core/commands/settings_check.h"

namespace quorlane::cli {

// Carries out the commands that change or list subscriptions and directories, and those that move
// them in and out as OPML. Each takes its input from the parsed arguments, hands the work to the
// application object or to a core function working on Access(), and turns the returned status into
// a message and an exit code. Input the user has to correct mostly ends with kExitUsage, kept
// apart from store failures. Listings go through a record writer, and addresses are printed with
// their passwords masked.
int CCliRun::Subscribe() {
  SubscribeRequest request;
  request.url = Gb(TrimmedWhiteSpace(Positional(0)));
  if (request.url.empty()) return Fail("a channel needs an address", kExitUsage);
  request.name = Gb(TrimmedWhiteSpace(args_.Option("name").value_or("")));
  const std::optional<int> directory = Directory(args_.Option("dir"));
  if (!directory) return kExitUsage;
  request.directory = *directory;
  CTerminalCredentials prompt;
  const SubscribeResult result = SubscribeChannel(Access(), request, prompt);
  // Bad text and a non-HTTP address are faults in what was typed, so they end as usage errors; a
  // store failure and the remaining refusals do not.
  switch (result.status) {
    case SubscribeStatus::kSubscribed:
      break;
    case SubscribeStatus::kBadText:
    case SubscribeStatus::kNotHttp:
      return Fail(DescribeSubscribeFailure(result, request.url), kExitUsage);
    case SubscribeStatus::kStoreFailed:
      return Fail(StoreFailureLine(result.message));
    default:
      return Fail(DescribeSubscribeFailure(result, request.url));
  }
  // The subscription is already stored at this point, so a channel that cannot be fetched gives
  // only a warning and the command still succeeds.
  if (result.unreachable) {
    Complain("warning: " + MaskUrlPassword(request.url) +
             " cannot be fetched now: " + DescribeFetchOutcome(result.fetch));
  }
  Print(stdout, Gb("已订阅「") + result.name + Gb("」") + " " + MaskUrlPassword(request.url) + "\n");
  return kExitOk;
}
int CCliRun::Unsubscribe() {
  const auto channel = Channel(Positional(0));
  if (!channel) return kExitFailed;
  // The address deleted is the one of the channel that the lookup found, not the argument as
  // typed.
  if (const StoreResult result = app_.DeleteChannel(channel->url); !result.Ok())
    return Fail(Gb(result.error));
  return kExitOk;
}
int CCliRun::MakeDirectory() {
  const std::string name = Gb(TrimmedWhiteSpace(Positional(0)));
  if (name.empty()) return Fail("a directory needs a name", kExitUsage);
  const std::optional<int> parent = Directory(args_.Option("parent"));
  if (!parent) return kExitUsage;
  // The qualification is needed: inside the class the member of the same name hides the namespace
  // function.
  const DirectoryResult result = quorlane::MakeDirectory(Access(), name, *parent);
  switch (result.status) {
    case DirectoryStatus::kBadText:
      return Fail(result.message, kExitUsage);
    case DirectoryStatus::kDuplicate:
      return Fail(Gb("当前目录中相同名称的子目录已存在，请重新编辑。"));
    case DirectoryStatus::kStoreFailed:
      return Fail(StoreFailureLine(result.message));
    default:
      // The id is printed alone on its line, so a script can use it directly as the parent of the
      // next directory.
      std::printf("%s\n", result.id.c_str());
      return kExitOk;
  }
}
int CCliRun::RemoveDirectory() {
  const std::optional<int> number = WholeNumber(Positional(0));
  // Zero is a valid number but stands for the top level, so it gets its own message before the
  // core function is called. Text that is no whole number, such as abc, is reported as an unknown
  // id.
  if (number && *number == 0) return Fail("the top level is no directory of its own", kExitUsage);
  if (!number) return Fail("no directory has the id " + Gb(Positional(0)), kExitUsage);
  const DirectoryResult result = quorlane::RemoveDirectory(Access(), *number);
  if (result.status == DirectoryStatus::kStoreFailed) return Fail(StoreFailureLine(result.message));
  if (result.status != DirectoryStatus::kRemoved) {
    return Fail("no directory has the id " + Gb(Positional(0)), kExitUsage);
  }
  return kExitOk;
}
int CCliRun::Directories() {
  const StoreRead<std::vector<DirectoryEntry>> directories = ListDirectories(Access());
  CRecordWriter records = Records(record_fields::kDirectory);
  // Rows that were read are written even if the read ended in an error; the error is reported
  // after them.
  for (const DirectoryEntry& entry : directories.value) {
    records.Write(std::array<std::string_view, 3>{entry.id, entry.parentId, entry.name});
  }
  return directories.store.Ok() ? kExitOk : Fail(StoreFailureLine(directories.store.error));
}
int CCliRun::Channels() {
  if (const StoreResult result = LoadTreeAndList(app_); !result.Ok()) return Fail(Gb(result.error));
  std::vector<SavedResult> results;
  if (args_.Flag("results")) {
    StoreRead<std::vector<SavedResult>> saved = SavedChannelResults(Access());
    // This check comes before the record writer exists, so a failure here does not leave an empty
    // JSON array on stdout.
    if (!saved.store.Ok()) return Fail(StoreFailureLine(saved.store.error));
    results = std::move(saved.value);
  }
  const CReportModel& tree = app_.Views().channelTree;
  // The writer keeps a span, not a copy, so the fields must outlive it; the constant table does.
  // Without --results only the first 6 of the 8 fields are used, matching the 6 cells set per row.
  const std::span<const Field> fields(record_fields::kTreeRow);
  CRecordWriter records =
      Records(args_.Flag("results") ? fields : fields.first(record_fields::kTreeRowWithoutResults));
  std::vector<std::string_view> cells;
  for (int row = 0; row < tree.RowCount(); ++row) {
    const ReportRow r = tree.Row(row);
    // The cells are views, so depth and the masked address need named strings that live until the
    // row is written.
    const std::string depth = std::to_string(r.depth);
    // An address shows its user name but never its password.
    const std::string address = MaskUrlPassword(r.cells[tree_column::kAddress]);
    cells = {depth,
             r.cells[tree_column::kName],
             r.cells[tree_column::kTotal],
             r.cells[tree_column::kUnread],
             r.cells[tree_column::kStatus],
             address};
    if (args_.Flag("results")) {
      // Saved results are matched by the unmasked address, since the masked one would miss
      // channels with a password. A row without an address matches nothing, and its two result
      // cells stay empty so that the column count holds.
      const std::string_view url = r.cells[tree_column::kAddress];
      const auto it = std::find_if(results.begin(), results.end(), [&](const SavedResult& result) {
        return !url.empty() && result.url == url;
      });
      cells.emplace_back(it == results.end() ? std::string_view() : std::string_view(it->result));
      cells.emplace_back(it == results.end() ? std::string_view() : std::string_view(it->at));
    }
    records.Write(cells);
  }
  return kExitOk;
}
int CCliRun::ImportOpml() {
  std::string document;
  CTerminalCredentials prompt;
  const DocumentSource source = ReadDocumentFrom(Positional(0), document, prompt);
  // If the source could not be read, nothing is imported and the default result stands in; the
  // unreadable branch below then prints the source's own error before the general message.
  const ImportResult result = source.read ? ImportOpmlDocument(Access(), document) : ImportResult();
  if (!result.store.Ok()) return Fail(StoreFailureLine(result.store.error));
  if (!result.readable) {
    if (!source.read) Complain(Gb(source.error));
    return Fail(Gb("输入的 OPML 文件名或 Internet 地址不正确。"));
  }
  if (!result.refused.empty()) Complain(RefusedNamesMessage(result.refused));
  if (result.failed > 0) Complain(std::to_string(result.failed) + " channels could not be stored");
  // The summary is built in pieces and leaves out counts of zero: 12 channels, 1 new directory and
  // 2 skipped give "12 channels subscribed, 1 directory made, 2 skipped".
  std::printf("%d channels subscribed", result.subscribed);
  if (const int made = result.directoriesMade; made > 0) {
    std::printf(", %d %s made", made, made == 1 ? "directory" : "directories");
  }
  if (!result.refused.empty()) std::printf(", %zu refused", result.refused.size());
  if (result.skipped > 0) std::printf(", %d skipped", result.skipped);
  std::printf("\n");
  // Only channels that could not be stored make the import fail; refused and skipped ones are
  // reported but leave the exit code at success.
  return result.failed > 0 ? kExitFailed : kExitOk;
}
int CCliRun::ExportOpml() {
  const ExportResult result = ExportOpmlFile(Access(), Positional(0));
  if (!result.Ok()) return Fail(Gb(result.error));
  std::printf("%zu channels exported\n", result.count);
  return kExitOk;
}
}  // namespace quorlane::cli
