// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/terminal.h"

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "base/codepage.h"

namespace quorlane::cli {

namespace {

// Shows the messages and progress of quorlane-cli and reads what the user types. Complaints and
// status texts come in as GB2312 and go out through Print as UTF-8. CTerminalStatus keeps the
// latest texts and counts under mutex_; a change that shows ends in Redraw, which on a terminal
// rewrites one line in place. drawn_ says that such a line stands unended, so that Report can
// clear it first and EndLine can end it. Answers are read from /dev/tty, with the prompts on
// standard error.
constexpr int kBarWidth = 20;
constexpr size_t kTextWidth = 60;  // bytes of status text after the bar

// Reads one line from the terminal, echo off when asked; false at the end of input.
bool ReadTerminalLine(std::FILE* tty, bool echo, std::string& line) {
  termios saved{};
  const int fd = fileno(tty);
  const bool changed = !echo && tcgetattr(fd, &saved) == 0;
  if (changed) {
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // TCSAFLUSH also discards input not yet read, so keys typed before the prompt do not end up in
    // the password.
    tcsetattr(fd, TCSAFLUSH, &quiet);
  }
  line.clear();
  int c = 0;
  while ((c = std::fgetc(tty)) != EOF && c != '\n') line.push_back(static_cast<char>(c));
  if (changed) {
    tcsetattr(fd, TCSAFLUSH, &saved);
    // The user's Enter was not echoed, so the cursor still stands behind the prompt.
    std::fputc('\n', stderr);
  }
  // An empty line is an answer; only the end of input before any character is a failure.
  return c != EOF || !line.empty();
}

}  // namespace

void Print(std::FILE* stream, std::string_view gb) {
  const std::string utf8 = GbToUtf8(gb);
  std::fwrite(utf8.data(), 1, utf8.size(), stream);
}

void Complain(std::string_view gb) {
  // With <= an empty message still gives one prefixed line. "a\nb" gives two: start goes 0, 2, 4
  // and stops past the size of 3.
  for (size_t start = 0; start <= gb.size();) {
    const size_t end = std::min(gb.find('\n', start), gb.size());
    std::fputs("quorlane-cli: ", stderr);
    Print(stderr, gb.substr(start, end - start));
    std::fputc('\n', stderr);
    start = end + 1;
  }
}

CTerminalStatus::CTerminalStatus(std::FILE* stream, bool verbose)
    : stream_(stream), terminal_(isatty(fileno(stream)) != 0), verbose_(verbose) {}

CTerminalStatus::~CTerminalStatus() { EndLine(); }

void CTerminalStatus::EndLine() {
  std::lock_guard lock(mutex_);
  if (terminal_ && drawn_) std::fputc('\n', stream_);
  // Makes a second call do nothing, so EndLine followed by the destructor writes one line end.
  drawn_ = false;
}

void CTerminalStatus::Report(std::string_view gb) {
  std::lock_guard lock(mutex_);
  if (terminal_ && drawn_) std::fputs("\r\x1b[K", stream_);
  Print(stream_, gb);
  std::fputc('\n', stream_);
  if (terminal_ && drawn_) Redraw();
}

void CTerminalStatus::SetChannelProgress(int done, int due) {
  std::lock_guard lock(mutex_);
  // Without this a verbose run would print the same line again for an unchanged count.
  if (done == done_ && due == due_) return;
  done_ = done;
  due_ = due;
  if (terminal_ || verbose_) Redraw();
}

void CTerminalStatus::SetStatusText(int pane, std::string_view text) {
  // A redirected standard error is for results and errors, which the status would bury.
  if (!terminal_ && !verbose_) return;
  std::lock_guard lock(mutex_);
  std::string line(text);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  if (pane == 0) {
    if (line == status_) return;
    status_ = line;
  } else if (pane == 1) {
    if (line == connection_) return;
    connection_ = line;
    if (!terminal_) return;  // connection texts only show on the redrawn terminal line
  } else {
    return;  // the bar counts channels, not the status thread's jobs
  }
  Redraw();
}

void CTerminalStatus::Redraw() {
  if (!terminal_) {
    if (status_.empty()) return;  // the count alone, before the first status
    std::fprintf(stream_, "[%d/%d] ", done_, due_);
    Print(stream_, status_);
    std::fputc('\n', stream_);
    return;
  }
  // 3 of 8 channels give 3 * 20 / 8 = 7 '#' and 13 dots. Nothing due gives an empty bar instead of
  // a division by zero.
  const int filled = due_ > 0 ? done_ * kBarWidth / due_ : 0;
  std::string bar(static_cast<size_t>(filled), '#');
  bar.resize(kBarWidth, '.');
  std::fprintf(stream_, "\r\x1b[K[%s] %d/%d ", bar.c_str(), done_, due_);
  std::string text = status_;
  if (!connection_.empty()) text += (text.empty() ? "" : " ") + connection_;
  // Cut short because a line that wraps could not be cleared whole: "\r\x1b[K" reaches just the
  // row the cursor is on.
  Print(stream_, GbPrefix(text, kTextWidth));
  std::fflush(stream_);
  drawn_ = true;
}

void CTerminalStatus::StopTrayAnimation(int) {
  std::lock_guard lock(mutex_);
  ++idleTimes_;
  idle_.notify_all();
}

void CTerminalStatus::AwaitDownloadsIdle(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  // Comparing counts rather than waiting for the bare signal means that downloads gone idle before
  // this call end the wait at once.
  idle_.wait_for(lock, limit, [this] { return idleTimes_ != idleSeen_; });
  // Catches up in one step: several idle times between two waits end only one wait.
  idleSeen_ = idleTimes_;
}

bool AskPassword(std::string_view prompt, std::string& password) {
  std::FILE* tty = std::fopen("/dev/tty", "r+");
  if (tty == nullptr) return false;
  std::fprintf(stderr, "%.*s", static_cast<int>(prompt.size()), prompt.data());
  const bool given = ReadTerminalLine(tty, false, password);
  std::fclose(tty);
  return given;
}

bool CTerminalCredentials::AskCredentials(std::string_view server, Credentials& credentials) {
  std::FILE* tty = std::fopen("/dev/tty", "r+");
  if (tty == nullptr) return false;
  std::fprintf(stderr, "%.*s asks for a user name (empty to cancel): ", static_cast<int>(server.size()),
               server.data());
  bool given = ReadTerminalLine(tty, true, credentials.name) && !credentials.name.empty();
  if (given) {
    std::fprintf(stderr, "Password: ");
    given = ReadTerminalLine(tty, false, credentials.password);
  }
  std::fclose(tty);
  return given;
}

}  // namespace quorlane::cli
