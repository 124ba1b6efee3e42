// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <memory_resource>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "base/codepage.h"
#include "support/capture_diagnostics.h"

namespace quorlane::testing {

// A memory resource that has no memory at all.
class NoMemory final : public std::pmr::memory_resource {
 private:
  void* do_allocate(size_t, size_t) override { throw std::bad_alloc(); }
  void do_deallocate(void*, size_t, size_t) override {}
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }
};

// GB2312 bytes of a UTF-8 fixture.
inline std::string Gb(std::string_view utf8) { return Utf8ToGb(utf8); }

inline std::string Repeat(std::string_view piece, size_t times) {
  std::string out;
  for (size_t i = 0; i < times; ++i) out += piece;
  return out;
}

}  // namespace quorlane::testing
