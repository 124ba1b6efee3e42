// SPDX-License-Identifier: GPL-3.0-or-later
// The aligner on two arbitrary strings (split at the first zero byte): the common length is
// symmetric and bounded by the shorter string.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "newsproc/string_aligner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t split = std::min(input.find('\0'), input.size());
  const std::string_view hyp = input.substr(0, split);
  const std::string_view ref = split < input.size() ? input.substr(split + 1) : std::string_view();
  quorlane::CSilentDiagnostics sink;
  quorlane::CStringAligner forward(sink);
  quorlane::CStringAligner backward(sink);
  const bool equal = forward.Align(hyp, ref);
  if (equal != backward.Align(ref, hyp) || equal != (hyp == ref)) std::abort();
  if (equal) return 0;
  if (forward.CommonLength() != backward.CommonLength()) std::abort();
  const bool even = hyp.size() % 2 == 0 && ref.size() % 2 == 0;
  if (!even && forward.CommonLength() != 0) std::abort();
  if (static_cast<size_t>(forward.CommonLength()) > std::min(hyp.size(), ref.size()) / 2) std::abort();
  return 0;
}
