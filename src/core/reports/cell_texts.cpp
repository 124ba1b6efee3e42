// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/reports/cell_texts.h"

#include <algorithm>
#include <cstring>

namespace quorlane {

namespace {
// Packs the cells of a row into one shared block and reads them back. Both constructors, Set and
// resize go through Pack, which fills a new block before block_ moves to it, so other copies keep
// the old one. Number reads the header by which size() and operator[] find the texts.
constexpr size_t kNumberSize = sizeof(uint32_t);
}  // namespace

// Asks for each text twice, once to measure and once to copy, so both calls must give the same
// bytes. For "ab", "" and "c" the header takes (3 + 1) * 4 = 16 bytes and holds 3, 2, 2, 3; then
// "abc" follows.
template <typename Text>
void CellTexts::Pack(size_t count, const Text& text) {
  if (count == 0) {
    block_.reset();
    return;
  }
  size_t bytes = 0;
  for (size_t i = 0; i < count; ++i) bytes += text(i).size();
  const size_t header = (count + 1) * kNumberSize;
  std::shared_ptr<char[]> block = std::make_shared_for_overwrite<char[]>(header + bytes);
  char* const data = block.get();
  const auto count32 = static_cast<uint32_t>(count);
  std::memcpy(data, &count32, kNumberSize);
  uint32_t end = 0;
  for (size_t i = 0; i < count; ++i) {
    const std::string_view piece = text(i);
    // An empty view may hold a null pointer, which memcpy must not get even for 0 bytes.
    if (!piece.empty()) std::memcpy(data + header + end, piece.data(), piece.size());
    end += static_cast<uint32_t>(piece.size());
    std::memcpy(data + (i + 1) * kNumberSize, &end, kNumberSize);
  }
  block_ = std::move(block);
}

CellTexts::CellTexts(std::initializer_list<std::string_view> texts) {
  Pack(texts.size(), [&texts](size_t i) { return texts.begin()[i]; });
}

CellTexts::CellTexts(const std::vector<std::string>& texts) {
  Pack(texts.size(), [&texts](size_t i) { return std::string_view(texts[i]); });
}

uint32_t CellTexts::Number(size_t at) const {
  uint32_t number = 0;
  std::memcpy(&number, block_.get() + at * kNumberSize, kNumberSize);
  return number;
}

size_t CellTexts::size() const { return block_ ? Number(0) : 0; }

// The column must be below size(). A text begins where the one before it ends; column 0 is set
// apart because number 0 is the count.
std::string_view CellTexts::operator[](size_t column) const {
  const size_t header = (size() + 1) * kNumberSize;
  const uint32_t begin = column == 0 ? 0 : Number(column);
  return {block_.get() + header + begin, Number(column + 1) - begin};
}

void CellTexts::Set(size_t column, std::string_view text) {
  const CellTexts old = *this;  // keeps the texts alive while they are copied
  const size_t count = std::max(old.size(), column + 1);
  Pack(count, [&](size_t i) {
    if (i == column) return text;
    return i < old.size() ? old[i] : std::string_view();
  });
}

void CellTexts::resize(size_t count) {
  if (count == size()) return;
  const CellTexts old = *this;
  Pack(count, [&old](size_t i) { return i < old.size() ? old[i] : std::string_view(); });
}

bool operator==(const CellTexts& a, const CellTexts& b) {
  if (a.block_ == b.block_) return true;
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

}  // namespace quorlane
