#pragma once

#include <string_view>

namespace quorlane {

// Where the text tools and readers write their diagnostic lines. A front end may silence
// them; they never mix into a front end's own output. A sink is called from several threads
// at once (every download worker, the list loader, the user-interface thread): Write must be
// safe for that.
class DiagnosticsSink {
 public:
  virtual ~DiagnosticsSink() = default;
  virtual void Write(std::string_view line) = 0;
};

// Writes each line to standard error as one write.
class StderrDiagnostics final : public DiagnosticsSink {
 public:
  void Write(std::string_view line) override;
};

class SilentDiagnostics final : public DiagnosticsSink {
 public:
  void Write(std::string_view) override {}
};

// The stateless standard-error sink, for callers that were given no other.
DiagnosticsSink& DefaultDiagnostics();

// printf-style formatting into the sink; lines longer than 1023 bytes are cut.
void Diagnose(DiagnosticsSink& sink, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace quorlane
