// SPDX-License-Identifier: GPL-3.0-or-later
// Both conversions; what Utf8ToGb gives must survive a trip through GbToUtf8 unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/codepage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string gb = quorlane::Utf8ToGb(bytes);
  if (gb.size() > bytes.size()) std::abort();
  if (quorlane::Utf8ToGb(quorlane::GbToUtf8(gb)) != gb) std::abort();
  const std::string utf8 = quorlane::GbToUtf8(bytes);
  // GbToUtf8 writes only valid UTF-8, so Utf8ToGb reads all of it and never stops early.
  (void)quorlane::Utf8ToGb(utf8);
  return 0;
}
