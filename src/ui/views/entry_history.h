#pragma once

#include <QComboBox>
#include <QString>
#include <optional>

namespace quorlane {

// Enter in an editable box with a history (the address box, the title search box): nothing
// when the caret stands at the very start with nothing selected; otherwise the text, which is
// put at the top of the list unless an entry already begins with it (letter case ignored).
std::optional<QString> TakeEnteredText(QComboBox& box);

}  // namespace quorlane
