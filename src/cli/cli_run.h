// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/codepage.h"
#include "base/diagnostics.h"
#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/record_writer.h"
#include "cli/secret_service.h"
#include "cli/terminal.h"
#include "core/commands/channel_commands.h"
#include "core/commands/document_probe.h"
#include "core/reports/title_text.h"
#include "core/runtime/vellora_app.h"
#include "qtsettings/qt_profile.h"

// One run of quorlane-cli: the runtime on the data folder and the command that it was asked
// for. The commands are defined by group: subscriptions and directories
// (subscription_commands.cpp), news (news_commands.cpp), settings and inspection
// (tool_commands.cpp).
namespace quorlane::cli {

// What the user typed, as the store keeps text: characters GB2312 lacks as references.
inline std::string Gb(std::string_view utf8) { return KeptText(utf8); }

// A failure the user must hear of: a GB2312 message (paths and arguments, which come as UTF-8,
// converted into it) and the exit code.
inline int Fail(std::string_view gbMessage, int code = kExitFailed) {
  Complain(gbMessage);
  return code;
}

// Reloads the channel tree, then loads the news list to its end.
StoreResult LoadTreeAndList(CVelloraApp& app, const std::optional<std::string>& search = std::nullopt);

class CCliRun {
 public:
  CCliRun(const Arguments& arguments, const std::string& programPath);

  int Run();

 private:
  int RunStoreCommand();

  const std::string& Positional(size_t i) const { return args_.positional[i]; }
  // The records of a listing on standard output, in the format --format asked for.
  CRecordWriter Records(std::span<const Field> fields) const {
    return {stdout, format_.value_or(RecordFormat::kTsv), fields};
  }
  ChannelsAccess& Access() { return app_.Channels(); }

  // Says why a statement failed; the command ends with a failure.
  std::nullopt_t StoreFailed(const StoreResult& store);
  std::string StoreFailureLine(const std::string& error) const;
  // A directory given on the command line: 0 (the top level) or an existing directory.
  std::optional<int> Directory(const std::optional<std::string>& given);
  // The channel named by an address or a name; nothing (after saying why) when there is no
  // such channel or the name is ambiguous.
  std::optional<ChannelMatch> Channel(const std::string& given);

  int Subscribe();
  int Unsubscribe();
  int MakeDirectory();
  int RemoveDirectory();
  int Directories();
  int Move();
  int Options();
  int Channels();
  int ImportOpml();
  int ExportOpml();

  void ChannelEnded(const ChannelResult& result);
  int Refresh();
  // Every cause of a failed statement once; false when there was any: the run has not done all
  // its work.
  bool ReportStoreFailures();
  int List();
  // Full-text search and the rebuild of its index (search_commands.cpp).
  int Search();
  int Reindex();
  // Rebuilds the index with a progress line on standard error: the items indexed, or nothing
  // after saying why not.
  std::optional<int64_t> RebuildIndex();
  int Show();
  int Clear();
  int Mark(bool read);
  int Star(bool star);
  int Cleanup();

  // The feed server's account and its sync (sync_commands.cpp).
  int Account();
  int AddAccount();
  int RemoveAccount();
  int ShowAccount();
  int Sync();
  // The account's password: from standard input with --password-stdin, else the secret
  // service's, else asked on the terminal. False when none could be had.
  bool AccountPassword(const AccountSettings& account, Credentials& password, bool& fromService);

  int Settings();
  // The setting ConvertTraditional, the one that is no number.
  int ConversionSetting();
  int Inspect();
  // What an article job would make of the page, on standard error.
  void ReportArticle(const ArticleJudgement& article, const std::string& url,
                     const std::optional<std::string>& title);

  const Arguments& args_;
  CSilentDiagnostics quiet_;  // the text tools' lines would only clutter a refresh
  DataFolder folder_;
  CQtProfile profile_;
  CTerminalStatus status_;
  std::optional<RecordFormat> format_;  // --format, for the commands that take it
  // The channels' results of a refresh when --format asks for records.
  std::optional<CRecordWriter> refreshRecords_;
  int dueChannels_ = 0;
  int okChannels_ = 0;
  int failedChannels_ = 0;
  bool storeFailed_ = false;
  CVelloraApp app_;
  CSecretService secrets_;
};

}  // namespace quorlane::cli
