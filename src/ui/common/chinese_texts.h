// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace quorlane {

// The core's messages are English, as quorlane-cli prints them; the window says them in Chinese.
// A message the table does not know, a Chinese one among them, comes back as it is. Names of
// files, servers and the engine's own words inside a message are kept as they were written.
QString ChineseText(const QString& message);

}  // namespace quorlane
