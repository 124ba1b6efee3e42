// SPDX-License-Identifier: GPL-3.0-or-later
#include "feeds/date_finder.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace quorlane {

namespace {

// Gathers the digit runs of a page's visible bytes and fits them, in order, to year, month, day,
// hour, minute and second. FindDateInText drives the scan: NumberBegins at a first digit, Take at
// the visible byte that ends the number, Continue after every byte, Result once at the end.
// Separators matter only after the hour, so 2024-03-05 and 2024/3/5 read alike.
constexpr size_t kUnreadTail = 128;
constexpr int kMaxDigits = 62;
constexpr size_t kNear = 64;           // a field lies less than this after the year
constexpr size_t kWindow = 32;         // the scan of one date ends this far after the year
constexpr int64_t kTooLarge = 100000;  // above every field's range; collecting saturates here

// The state machine of one scan: 0 looks for a year, 1 to 5 for the fields after it, 6 is done.
class DateScan {
 public:
  void Take(int64_t n, char ending, size_t endPosition) {
    const bool near = endPosition - yearPosition_ < kNear;
    switch (state_) {
      case 0:
        if (n >= 1900 && n <= 2100) {
          date_.year = static_cast<int>(n);
          state_ = 1;
        } else {
          Clear();
        }
        break;
      case 1:
        // A number that fails here drops the whole date and is not retried as a year: in "2024
        // 2025 03" the 2025 clears everything.
        TakeOrClear(n >= 1 && n <= 12 && near, n, date_.month);
        break;
      case 2:
        TakeOrClear(n >= 0 && n <= 31 && near, n, date_.day);
        break;
      case 3:
        // Other numbers are passed over in state 3: in "2024-03-05 7 12:34" the 7 ends at a space,
        // so 12 becomes the hour.
        if (n >= 0 && n <= 23 && (ending == ':' || ending == '.') && near) {
          date_.hour = static_cast<int>(n);
          state_ = 4;
        } else {
          date_.hour = 0;
        }
        break;
      case 4:
        if (n >= 0 && n <= 59 && near) {
          date_.minute = static_cast<int>(n);
          state_ = 5;
        } else {
          date_.minute = 0;
          state_ = 3;
        }
        break;
      case 5:
        if (n >= 0 && n <= 59 && near) {
          date_.second = static_cast<int>(n);
          state_ = 6;
        }
        break;
      default:
        break;
    }
  }
  void NumberBegins(size_t position) {
    // Follows each new number until one is accepted as the year, then stays put as the origin of
    // all distances.
    if (state_ == 0) yearPosition_ = position;
  }
  // After every byte; false when the scan is over.
  bool Continue(size_t position) {
    // Distances count raw bytes, so tags between the fields use up the window too.
    if (position - yearPosition_ <= kWindow) return true;
    if (state_ >= 5) return false;
    state_ = 0;
    return true;
  }
  DateInText Result() const {
    // State 3 is a date without a time; Continue resets it past the window, so it counts only when
    // the scan ends sooner.
    if (state_ != 3 && state_ < 5) return {};
    DateInText date = date_;
    date.found = true;
    if (state_ != 6) date.second = 0;
    return date;
  }

 private:
  void Clear() {
    date_ = DateInText{};
    state_ = 0;
  }
  void TakeOrClear(bool taken, int64_t n, int& field) {
    if (!taken) {
      Clear();
      return;
    }
    field = static_cast<int>(n);
    ++state_;
  }

  DateInText date_;
  int state_ = 0;
  size_t yearPosition_ = 0;
};

}  // namespace

std::string FormatDateInText(const DateInText& date) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", date.year, date.month, date.day,
                date.hour, date.minute, date.second);
  return buffer;
}

DateInText FindDateInText(std::string_view text, TimeValue now) {
  text = text.substr(0, text.find('\0'));
  // Also keeps the unsigned subtraction below from wrapping.
  if (text.size() <= kUnreadTail) return {};
  const size_t limit = text.size() - kUnreadTail;
  DateScan scan;
  bool inMarkup = false;
  bool collecting = false;
  int64_t number = 0;
  int digits = 0;
  for (size_t i = 0; i < limit; ++i) {
    const char c = text[i];
    if (c == '<') {
      inMarkup = true;
    } else if (c == '>') {
      inMarkup = false;
    } else if (!inMarkup) {
      if (c >= '0' && c <= '9') {
        if (!collecting) {
          collecting = true;
          number = 0;
          digits = 0;
          scan.NumberBegins(i);
        }
        if (digits < kMaxDigits) {
          ++digits;
          number = std::min(number * 10 + (c - '0'), kTooLarge);
        }
      } else if (collecting) {
        collecting = false;
        // Tags do not end a number: "20<b>24</b> " arrives here as 2024.
        scan.Take(number, c, i);
      }
    }
    if (!scan.Continue(i)) break;
  }
  const DateInText date = scan.Result();
  // Both texts are zero-padded, so string order is time order; a now that cannot be written gives
  // empty text and rejects every date.
  if (!date.found || FormatDateInText(date) > FormatTimestamp(now)) return {};
  return date;
}

}  // namespace quorlane
