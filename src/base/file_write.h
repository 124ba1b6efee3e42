// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quorlane {

// Writes bytes to path in place of what it held. Empty when every byte reached the file, the
// close included (a full disk often shows only there), else why not, naming the path.
[[nodiscard]] std::string WriteWholeFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace quorlane
