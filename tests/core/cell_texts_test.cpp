// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/reports/cell_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorlane {
namespace {

// Checks that a row of cell texts gives back exactly the strings put in, compares cell by cell and
// keeps copies independent. Texts turns the cells into plain strings, so contents can be compared
// with ordinary vectors.
std::vector<std::string> Texts(const CellTexts& cells) {
  std::vector<std::string> texts;
  for (size_t i = 0; i < cells.size(); ++i) texts.emplace_back(cells[i]);
  return texts;
}

TEST(CellTextsTest, TextsComeBackAsTheyWentIn) {
  // The length has to be given, since a string built from the bare literal would end at the zero
  // byte, after two bytes.
  const std::string bytes("\xD0\xC2\0\xCE\xC5", 5);  // GB bytes with a zero among them
  // More than 65535 bytes, so a 16-bit length could not hold it.
  const std::string longer(70000, 'x');
  const std::vector<std::vector<std::string>> rows = {
      {}, {""}, {"", "", ""}, {"a"}, {bytes, "", longer, "http://a/"}};
  for (const auto& row : rows) {
    const CellTexts cells(row);
    EXPECT_EQ(cells.size(), row.size());
    EXPECT_EQ(cells.empty(), row.empty());
    EXPECT_EQ(Texts(cells), row);
  }
  EXPECT_TRUE(CellTexts().empty());
  EXPECT_EQ(CellTexts({"a", "b"}), CellTexts(std::vector<std::string>{"a", "b"}));
  EXPECT_FALSE(CellTexts({"a", "b"}) == CellTexts({"a", "b", ""}));
  // Joined together both rows read "ab"; they differ just in where the cells end.
  EXPECT_FALSE(CellTexts({"ab", ""}) == CellTexts({"a", "b"}));
}

TEST(CellTextsTest, CopiesShareTextsUntilOneChanges) {
  const CellTexts row{"a", "b"};
  CellTexts copy = row;  // as an event or a mirror holds it
  copy.Set(1, "changed");
  // Setting cell 3 of a row of two also creates cell 2, which stays empty.
  copy.Set(3, "beyond");
  EXPECT_EQ(Texts(row), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(Texts(copy), (std::vector<std::string>{"a", "changed", "", "beyond"}));
  copy.Set(0, copy[3]);  // a text of the cells themselves
  EXPECT_EQ(copy[0], "beyond");
  CellTexts narrower = copy;
  narrower.resize(1);
  EXPECT_EQ(Texts(narrower), std::vector<std::string>{"beyond"});
  // Growing again must give empty cells, not the texts cut off before.
  narrower.resize(3);
  EXPECT_EQ(Texts(narrower), (std::vector<std::string>{"beyond", "", ""}));
  EXPECT_EQ(copy.size(), 4u);
  CellTexts blank;
  blank.Set(2, "c");
  EXPECT_EQ(Texts(blank), (std::vector<std::string>{"", "", "c"}));
}

}  // namespace
}  // namespace quorlane
