// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QComboBox>
#include <QString>
#include <optional>

namespace quorlane {

// Enter in the address box: nothing when the caret stands at the very start with nothing
// selected; otherwise the text, remembered as below.
std::optional<QString> TakeEnteredText(QComboBox& box);
// Puts text at the top of the box's list unless an entry already begins with it (letter case
// ignored).
void RememberEntry(QComboBox& box, const QString& text);

}  // namespace quorlane
