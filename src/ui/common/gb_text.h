// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace quorlane {

// The program's texts are GB2312 bytes; Qt's are UTF-16. These are the only crossings.
QString FromGb(std::string_view gb);
std::string ToGb(const QString& text);

}  // namespace quorlane
