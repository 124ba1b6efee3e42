// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace quorlane {

// The program's texts are GB2312 bytes; Qt's are UTF-16. These are the only crossings.
// FromGb keeps the text as it stands (an address, a setting); ShownFromGb shows what the
// character references of a stored text stand for (a title, a name, a status text). ToGb keeps
// a character that GB2312 lacks as a reference, as the store keeps one.
QString FromGb(std::string_view gb);
QString ShownFromGb(std::string_view gb);
std::string ToGb(const QString& text);

}  // namespace quorlane
