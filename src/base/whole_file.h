// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace quorlane {

// Reads the whole file at path into contents: one read of the size the file reports, then on
// to the end for files that grow or report no size (pipes, /proc). False when the file cannot
// be opened or read; contents then holds nothing.
[[nodiscard]] bool ReadWholeFile(const std::string& path, std::string& contents);

}  // namespace quorlane
