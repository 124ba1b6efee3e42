// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/common/gb_text.h"

#include "base/codepage.h"
#include "core/reports/title_text.h"

namespace quorlane {

namespace {

// Converts between GB2312 bytes and QString by way of UTF-8, with the core's helpers doing the
// GB2312 side; passing the size keeps embedded zero bytes.
QString FromUtf8(const std::string& utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace

QString FromGb(std::string_view gb) { return FromUtf8(GbToUtf8(gb)); }

QString ShownFromGb(std::string_view gb) { return FromUtf8(ShownText(gb)); }

std::string ToGb(const QString& text) { return KeptText(text.toStdString()); }

}  // namespace quorlane
