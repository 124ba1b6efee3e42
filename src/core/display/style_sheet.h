// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace quorlane {

// The style sheet of the composed news page (resource 167), GB2312.
const std::string& NewsStyleSheet();

// A composed page that stands alone outside the program: its import of the style sheet from the
// program's resources replaced by the sheet itself, the pictures it takes from them (the search
// logo) left out, and a base address of the item's url so that relative links work. A page
// without that import (a stored whole document) is returned as it is.
std::string StandAlonePage(std::string_view page, std::string_view url);

}  // namespace quorlane
