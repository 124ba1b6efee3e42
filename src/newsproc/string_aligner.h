// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory_resource>
#include <string_view>

#include "base/diagnostics.h"

namespace quorlane {

// Compares a text run of a page with the title it should carry, both made of double-byte
// characters only: equality, or else the length of their longest common subsequence counted
// in characters.
class CStringAligner {
 public:
  // The score matrix comes from workMemory; a failure to get it gives false, never an abort.
  explicit CStringAligner(DiagnosticsSink& sink,
                          std::pmr::memory_resource* workMemory = std::pmr::new_delete_resource())
      : sink_(sink), workMemory_(workMemory) {}

  // True when hyp and ref are byte for byte equal. Otherwise false, with CommonLength() set
  // (0 for a string of odd byte length or when the matrix could not be had).
  bool Align(std::string_view hyp, std::string_view ref);

  int32_t HypLength() const { return hypLength_; }
  int32_t RefLength() const { return refLength_; }
  int32_t CommonLength() const { return commonLength_; }

 private:
  DiagnosticsSink& sink_;
  std::pmr::memory_resource* workMemory_;
  int32_t hypLength_ = 0;
  int32_t refLength_ = 0;
  int32_t commonLength_ = 0;
};

}  // namespace quorlane
