// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/commands/settings_check.h"

#include <cctype>
#include <charconv>

#include "base/ascii.h"

#include "base/codepage.h"

namespace quorlane {

namespace {

std::optional<std::string> ThreadMessage(int threads) {
  if (threads > settings::kThreadNumber.maximum) return Utf8ToGb("线程允许的最大数目为 10。");
  if (threads < settings::kThreadNumber.minimum) return Utf8ToGb("至少需要 1 个线程。");
  return std::nullopt;
}

// Only the lower limit is tested; a longer period gives no message.
std::optional<std::string> PeriodMessage(int period) {
  if (period < settings::kDownPeriod.minimum) return Utf8ToGb("下载周期至少为 10 分钟。");
  return std::nullopt;
}

std::optional<std::string> LengthMessage(int length) {
  if (!InLimits(settings::kRssMinLenValue, length))
    return Utf8ToGb("聚合文章长度限制必须在 0 和 65536 之间。");
  return std::nullopt;
}

}  // namespace

// Reading stops at the first character that is no digit: "-12abc" gives -12. White space is not
// skipped, so " 5" gives 0.
int LeadingNumber(std::string_view text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    value = value * 10 + (text[i] - '0');
    // Held at the largest 32-bit int after each digit, so the next multiplication cannot overflow
    // long long however many digits follow. "99999999999" gives 2147483647, and with a minus sign
    // -2147483647.
    if (value > 0x7fffffff) value = 0x7fffffff;
  }
  return static_cast<int>(negative ? -value : value);
}

std::optional<int> WholeNumber(std::string_view text) {
  const std::string trimmed = TrimmedWhiteSpace(text);
  std::string_view digits = trimmed;
  const bool plus = digits.starts_with('+');
  if (plus) digits.remove_prefix(1);
  // from_chars takes a minus but no plus, so the plus was removed by hand. A second sign is
  // refused here, since "+-5" would otherwise read as -5.
  if (digits.empty() || (plus && (digits.front() == '-' || digits.front() == '+'))) return std::nullopt;
  int value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The end test refuses text after the digits, such as "12x"; the error covers text without
  // digits and numbers outside int.
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

std::vector<std::string> CheckDownloadSettings(int threads, int period, int length) {
  std::vector<std::string> messages;
  // The list is evaluated from left to right, which fixes the order of the messages. Its elements
  // are const, so message is a copy by value that may be moved from.
  for (auto message : {ThreadMessage(threads), PeriodMessage(period), LengthMessage(length)}) {
    if (message) messages.push_back(std::move(*message));
  }
  return messages;
}

// The three download settings are recognised by name and must be handled before the general limits
// test, or they would get the English message instead of the dialog's.
std::optional<std::string> CheckSetting(const IntSetting& setting, int value) {
  if (setting.name == settings::kThreadNumber.name) return ThreadMessage(value);
  if (setting.name == settings::kDownPeriod.name) return PeriodMessage(value);
  if (setting.name == settings::kRssMinLenValue.name) return LengthMessage(value);
  if (InLimits(setting, value)) return std::nullopt;
  return std::string(setting.name) + " must be between " + std::to_string(setting.minimum) + " and " +
         std::to_string(setting.maximum) + ".";
}

}  // namespace quorlane
