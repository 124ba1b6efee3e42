// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

struct sqlite3;

namespace quorlane {

// The like operator over GB2312 text: '%' matches any run of characters and '_' one
// character, a double-byte character counting as one; ASCII letters match without regard to
// case, and every other byte only itself. (The engine's own like reads the bytes as UTF-8,
// which folds most GB2312 characters into one replacement character.)
[[nodiscard]] bool GbLikeMatch(std::string_view pattern, std::string_view text);

// Makes like(pattern, text) of this connection use GbLikeMatch; the engine's code on failure.
[[nodiscard]] int RegisterGbLike(sqlite3* connection);

}  // namespace quorlane
