// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

#include "base/credentials.h"
#include "base/status_sink.h"

namespace quorlane::cli {

// Writes GB2312 text to a stream as UTF-8.
void Print(std::FILE* stream, std::string_view gb);
// A GB2312 message on standard error, every line of it after "quorlane-cli: ".
void Complain(std::string_view gb);

// The status bar of quorlane-cli on standard error: on a terminal one line with a bar of the
// channels done of those due and the status and connection texts, redrawn in place; elsewhere
// nothing, or when verbose a line for every change of the status or the count. The lines of
// Report go out in every case.
class CTerminalStatus final : public StatusSink {
 public:
  CTerminalStatus(std::FILE* stream, bool verbose);
  ~CTerminalStatus() override;

  void SetStatusText(int pane, std::string_view text) override;
  // Ends the redrawn line, so that what follows on the terminal starts a line of its own.
  void EndLine();
  // A GB2312 line of its own above the status line.
  void Report(std::string_view gb);
  void SetChannelProgress(int done, int due);
  void StartTrayAnimation() override {}
  // Told by the status thread once no download worker runs any more.
  void StopTrayAnimation(int) override;
  // Waits until the downloads have gone idle since the last wait, or for limit at most: the
  // refresh loop's next tick then hands over the next channel at once.
  void AwaitDownloadsIdle(std::chrono::milliseconds limit);

 private:
  void Redraw();  // with mutex_ held

  std::FILE* stream_;
  const bool terminal_;
  const bool verbose_;
  std::mutex mutex_;
  std::string status_;
  std::string connection_;
  int done_ = 0;
  int due_ = 0;
  bool drawn_ = false;
  std::condition_variable idle_;
  uint64_t idleTimes_ = 0;  // how often the downloads went idle
  uint64_t idleSeen_ = 0;   // as the last wait saw it
};

// Asks for a password on the terminal, echo off; false when there is no terminal or no line.
bool AskPassword(std::string_view prompt, std::string& password);

// Asks for a name and password on the terminal; cancels when there is none.
class CTerminalCredentials final : public CredentialsPrompt {
 public:
  bool AskCredentials(std::string_view server, Credentials& credentials) override;
};

}  // namespace quorlane::cli
