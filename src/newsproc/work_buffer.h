// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <memory_resource>
#include <new>
#include <vector>

namespace quorlane {

// Sizes a work buffer to count zeroed entries; false when the memory cannot be had, so that
// no page can bring the program down by its size.
template <class T>
[[nodiscard]] bool TryAllocate(std::pmr::vector<T>& buffer, size_t count) {
  if (count > buffer.max_size()) return false;
  try {
    buffer.assign(count, T{});
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

}  // namespace quorlane
