// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/status_sink.h"

namespace quorlane::testing {

// A status bar and tray that remember what they were told, from any thread.
class RecordingStatusSink final : public StatusSink {
 public:
  void SetStatusText(int pane, std::string_view text) override {
    std::lock_guard lock(mutex_);
    texts_.emplace_back(pane, std::string(text));
  }
  void StartTrayAnimation() override {
    std::lock_guard lock(mutex_);
    trayEvents_.push_back(-1);
  }
  void StopTrayAnimation(int icon) override {
    std::lock_guard lock(mutex_);
    trayEvents_.push_back(icon);
  }

  std::vector<std::pair<int, std::string>> Texts() const {
    std::lock_guard lock(mutex_);
    return texts_;
  }
  // The texts of one pane, in order.
  std::vector<std::string> Pane(int pane) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> texts;
    for (const auto& [p, text] : texts_) {
      if (p == pane) texts.push_back(text);
    }
    return texts;
  }
  // Tray events: -1 for a start, else the icon shown when the animation stopped.
  std::vector<int> TrayEvents() const {
    std::lock_guard lock(mutex_);
    return trayEvents_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<int, std::string>> texts_;
  std::vector<int> trayEvents_;
};

}  // namespace quorlane::testing
