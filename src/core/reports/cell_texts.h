// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quorlane {

// The cells of a report row: byte strings, packed into one block with their lengths, so that a
// row of a hundred thousand costs one allocation. Copies share the block, which is never
// changed: a change gives the copy that makes it a block of its own. A model's row, the event
// that reports it and a front end's mirror of it thus hold one block between them, from any
// thread.
class CellTexts {
 public:
  CellTexts() = default;
  CellTexts(std::initializer_list<std::string_view> texts);
  explicit CellTexts(const std::vector<std::string>& texts);

  size_t size() const;
  bool empty() const { return size() == 0; }
  std::string_view operator[](size_t column) const;  // valid while this copy lives unchanged
  void Set(size_t column, std::string_view text);    // adds empty cells up to the column
  void resize(size_t count);                         // drops cells or adds empty ones
  friend bool operator==(const CellTexts& a, const CellTexts& b);

 private:
  // The block: the count, then the end of each text, as 32-bit numbers, then the texts.
  template <typename Text>
  void Pack(size_t count, const Text& text);
  uint32_t Number(size_t at) const;

  std::shared_ptr<const char[]> block_;
};

}  // namespace quorlane
