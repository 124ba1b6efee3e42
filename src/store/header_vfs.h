// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

namespace quorlane {

// Name of the file-access layer that gives our database files their own header string.
inline constexpr const char* kHeaderVfsName = "ovalith";

// The header string as the engine writes it and as our files carry it on disk.
inline constexpr std::string_view kEngineHeader{"SQLite format 3\0", 16};
inline constexpr std::string_view kFileHeader{"Ovalith format1\0", 16};

// Registers the layer over the system's default VFS (not as the default). Main database files
// get bytes 0-15 exchanged between the two header strings on every read and write; journals
// and temporary files pass untouched. Returns the engine's result code. Called once, by the
// engine set-up.
[[nodiscard]] int RegisterHeaderVfs();

}  // namespace quorlane
