#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/diagnostics.h"

namespace quorlane::testing {

// Keeps every diagnostic line for the test to look at.
class CaptureDiagnostics final : public DiagnosticsSink {
 public:
  void Write(std::string_view line) override { lines.emplace_back(line); }
  bool Has(std::string_view line) const {
    for (const std::string& l : lines) {
      if (l == line) return true;
    }
    return false;
  }
  std::vector<std::string> lines;
};

}  // namespace quorlane::testing
