#pragma once

#include <cstddef>
#include <string_view>

namespace quorlane {

// True when text holds marker at pos, ASCII letters compared without regard to case.
bool MatchesNoCase(std::string_view text, size_t pos, std::string_view marker);

// Position of the first occurrence of marker at or after from, case ignored; npos when none.
size_t FindNoCase(std::string_view text, std::string_view marker, size_t from = 0);

}  // namespace quorlane
