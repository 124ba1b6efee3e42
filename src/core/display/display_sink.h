// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quorlane {

// The browser side of a front end.
class DisplaySink {
 public:
  virtual ~DisplaySink() = default;
  // Show the page file; the front end retries a failing navigation a bounded number of times.
  virtual void Navigate(const std::filesystem::path& page) = 0;
  // Put the item's address at the top of the address box.
  virtual void PushAddress(std::string_view url) = 0;
};

struct DisplayFiles {
  std::filesystem::path page;  // vellora.htm
  std::filesystem::path text;  // vellora.txt
};
DisplayFiles DisplayFilesIn(const std::filesystem::path& folder);

// How a request to show one item ended.
enum class DisplayOutcome { kDropped, kNotStored, kShown, kFailed };
struct [[nodiscard]] DisplayResult {
  DisplayOutcome outcome = DisplayOutcome::kDropped;
  std::string error;  // why a display failed
};

}  // namespace quorlane
