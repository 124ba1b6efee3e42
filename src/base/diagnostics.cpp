#include "base/diagnostics.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>

namespace quorlane {

void StderrDiagnostics::Write(std::string_view line) {
  const char* p = line.data();
  size_t left = line.size();
  while (left > 0) {
    const ssize_t n = ::write(STDERR_FILENO, p, left);
    if (n <= 0) return;
    p += n;
    left -= static_cast<size_t>(n);
  }
}

DiagnosticsSink& DefaultDiagnostics() {
  static StderrDiagnostics sink;
  return sink;
}

void Diagnose(DiagnosticsSink& sink, const char* format, ...) {
  char buffer[1024];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n < 0) return;
  sink.Write(std::string_view(buffer, n < static_cast<int>(sizeof buffer) ? n : sizeof buffer - 1));
}

}  // namespace quorlane
