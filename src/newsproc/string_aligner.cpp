// SPDX-License-Identifier: GPL-3.0-or-later
#include "newsproc/string_aligner.h"

#include <algorithm>
#include <string>

#include "newsproc/work_buffer.h"

namespace quorlane {

bool CStringAligner::Align(std::string_view hyp, std::string_view ref) {
  if (hyp == ref) return true;
  hypLength_ = 0;
  refLength_ = 0;
  commonLength_ = 0;
  // Printed with %s, so the text ends at its first zero byte as the line would.
  if (hyp.size() % 2 != 0) {
    Diagnose(sink_, "Error in Hyp=%s. Not all Chinese.\n", std::string(hyp).c_str());
    return false;
  }
  if (ref.size() % 2 != 0) {
    Diagnose(sink_, "Error in Ref=%s. Not all Chinese.\n", std::string(ref).c_str());
    return false;
  }
  // The square matrix of max(hyp, ref) + 10 rows and columns, as the scores are laid out.
  // A side beyond any real page run is refused before its square could overflow.
  constexpr size_t kLargestSide = size_t{1} << 20;
  const size_t side = std::max(hyp.size(), ref.size()) / 2 + 10;
  std::pmr::vector<int32_t> score(workMemory_);
  if (side > kLargestSide || !TryAllocate(score, side * side)) {
    Diagnose(sink_, "Error Malloc space for aanScoreMatrix!\n");
    return false;
  }
  hypLength_ = static_cast<int32_t>(hyp.size() / 2);
  refLength_ = static_cast<int32_t>(ref.size() / 2);
  auto at = [&](size_t i, size_t j) -> int32_t& { return score[i * side + j]; };
  for (size_t i = 1; i <= static_cast<size_t>(hypLength_); ++i) {
    for (size_t j = 1; j <= static_cast<size_t>(refLength_); ++j) {
      const bool same = hyp.compare(2 * (i - 1), 2, ref, 2 * (j - 1), 2) == 0;
      at(i, j) = std::max({at(i - 1, j - 1) + (same ? 1 : 0), at(i - 1, j), at(i, j - 1)});
    }
  }
  commonLength_ = at(hypLength_, refLength_);
  return false;
}

}  // namespace quorlane
