// SPDX-License-Identifier: GPL-3.0-or-later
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

 protected:
  friend class CDiagnosticsBatch;
  // A batch opens and ends on the calling thread; a sink that writes somewhere costly may hold
  // that thread's lines until the outermost batch ends.
  virtual void OpenBatch() {}
  virtual void EndBatch() {}
};

// Writes each line to standard error as one write; within a batch, the calling thread's lines
// go out together when the batch ends, or whenever 8 KB of them are held, or when the thread
// or the program ends.
class CStderrDiagnostics final : public DiagnosticsSink {
 public:
  void Write(std::string_view line) override;

 private:
  void OpenBatch() override;
  void EndBatch() override;
};

class CSilentDiagnostics final : public DiagnosticsSink {
 public:
  void Write(std::string_view) override {}
};

// One batch of work on this thread, such as a document being read, that may write a line for
// each of thousands of items: its lines reach the sink's destination in few writes.
class CDiagnosticsBatch {
 public:
  explicit CDiagnosticsBatch(DiagnosticsSink& sink) : sink_(sink) { sink_.OpenBatch(); }
  ~CDiagnosticsBatch() { sink_.EndBatch(); }
  CDiagnosticsBatch(const CDiagnosticsBatch&) = delete;
  CDiagnosticsBatch& operator=(const CDiagnosticsBatch&) = delete;

 private:
  DiagnosticsSink& sink_;
};

// The stateless standard-error sink, for callers that were given no other.
DiagnosticsSink& DefaultDiagnostics();

// printf-style formatting into the sink; lines longer than 1023 bytes are cut.
void Diagnose(DiagnosticsSink& sink, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace quorlane
