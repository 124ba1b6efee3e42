// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/diagnostics.h"

namespace quorlane::testing {

// Keeps every diagnostic line for the test to look at. Workers write to it at once.
class CaptureDiagnostics final : public DiagnosticsSink {
 public:
  CaptureDiagnostics() = default;
  // Tests hand a finished capture on by value.
  CaptureDiagnostics(CaptureDiagnostics&& other) : lines_(other.Lines()) {}

  void Write(std::string_view line) override {
    std::lock_guard lock(mutex_);
    lines_.emplace_back(line);
  }
  bool Has(std::string_view line) const {
    std::lock_guard lock(mutex_);
    for (const std::string& l : lines_) {
      if (l == line) return true;
    }
    return false;
  }
  std::vector<std::string> Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

}  // namespace quorlane::testing
