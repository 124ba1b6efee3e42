// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorlane {

// One subscription of a channel group: its name (the channel's description) and address.
struct OpmlChannel {
  std::string name;
  std::string url;
};

// Reads a channel group: the title inside head and every outline that names a channel, in
// document order; an outline's name is its text, else its title, else its description. Empties
// both outputs first; always true.
bool ReadOpmlChannels(std::string_view document, std::string& title, std::vector<OpmlChannel>& channels);

// The title of a feed's channel element; empty when there is none. Always true.
bool ReadChannelTitle(std::string_view document, std::string& title);

// The bytes of an exported channel group (GB2312, CR LF line ends, no line end at the end), each
// name as text, title and description; characters outside GB2312 are character references.
std::string WriteOpmlExport(const std::vector<OpmlChannel>& channels);

}  // namespace quorlane
