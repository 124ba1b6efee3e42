// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/diagnostics.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace quorlane {

namespace {

void WriteAll(std::string_view bytes) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(STDERR_FILENO, p, left);
    if (n <= 0) return;
    p += n;
    left -= static_cast<size_t>(n);
  }
}

// Set when this thread's held lines have gone out for the last time: a line written after that
// (by a static object ending after the thread's own) goes out at once.
thread_local bool tHeldLinesEnded = false;

// The lines this thread holds for standard error while a batch is open. Each thread has its
// own, so holding needs no lock; what is held goes out when the thread or the program ends.
class HeldLines {
 public:
  HeldLines() = default;
  HeldLines(const HeldLines&) = delete;
  HeldLines& operator=(const HeldLines&) = delete;
  ~HeldLines() {
    Release();
    tHeldLinesEnded = true;
  }

  void Open() { ++depth_; }
  void End() {
    if (depth_ > 0 && --depth_ == 0) Release();
  }
  // False when no batch is open and the line is to be written at once.
  bool Hold(std::string_view line) {
    if (depth_ == 0) return false;
    lines_.append(line);
    if (lines_.size() >= kLimit) Release();
    return true;
  }

 private:
  static constexpr size_t kLimit = size_t{8} * 1024;  // at most what a crash in the middle of a batch loses

  void Release() {
    WriteAll(lines_);
    lines_.clear();
  }

  int depth_ = 0;
  std::string lines_;
};

HeldLines* ThreadHeldLines() {
  thread_local HeldLines held;
  return tHeldLinesEnded ? nullptr : &held;
}

}  // namespace

void CStderrDiagnostics::Write(std::string_view line) {
  HeldLines* held = ThreadHeldLines();
  if (held == nullptr || !held->Hold(line)) WriteAll(line);
}

void CStderrDiagnostics::OpenBatch() {
  if (HeldLines* held = ThreadHeldLines()) held->Open();
}

void CStderrDiagnostics::EndBatch() {
  if (HeldLines* held = ThreadHeldLines()) held->End();
}

DiagnosticsSink& DefaultDiagnostics() {
  static CStderrDiagnostics sink;
  return sink;
}

void Diagnose(DiagnosticsSink& sink, const char* format, ...) {
  char buffer[1024];
  // A line without conversions, such as a reader's line for each item, needs no formatting.
  if (std::strchr(format, '%') == nullptr) {
    const std::string_view line(format);
    sink.Write(line.substr(0, sizeof buffer - 1));
    return;
  }
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n < 0) return;
  sink.Write(std::string_view(buffer, n < static_cast<int>(sizeof buffer) ? n : sizeof buffer - 1));
}

}  // namespace quorlane
