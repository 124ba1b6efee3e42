// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quorlane {

// One subscription of a channel group: its name (the channel's description) and address, and
// the names of the folders it stands in, outermost first.
struct OpmlChannel {
  std::string name;
  std::string url;
  std::vector<std::string> folders = {};
};

// The folders of a channel are its outermost ones: a channel deeper down stands in the last
// of them, so that a file nested a hundred thousand deep makes no more.
inline constexpr size_t kOutermostFoldersKept = 16;

// Reads a channel group: the title inside head and every outline that names a channel, in
// document order; an outline's name is its text, else its title, else its description. An
// outline without an address that holds others is a folder, named by its text, else its title.
// Empties both outputs first; always true.
bool ReadOpmlChannels(std::string_view document, std::string& title, std::vector<OpmlChannel>& channels);

// The title of a feed's channel element; empty when there is none. Always true.
bool ReadChannelTitle(std::string_view document, std::string& title);

// The bytes of an exported channel group (GB2312, CR LF line ends, no line end at the end), each
// name as text, title and description; characters outside GB2312 are character references.
std::string WriteOpmlExport(const std::vector<OpmlChannel>& channels);

}  // namespace quorlane
