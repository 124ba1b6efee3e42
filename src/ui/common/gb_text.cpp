// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/common/gb_text.h"

#include "base/codepage.h"

namespace quorlane {

QString FromGb(std::string_view gb) {
  const std::string utf8 = GbToUtf8(gb);
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string ToGb(const QString& text) { return Utf8ToGb(text.toStdString()); }

}  // namespace quorlane
