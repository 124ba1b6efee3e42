// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

namespace quorlane {

// The main window's status bar and tray icon as the download side sees them. The front end
// implements it; it is called from worker threads and from the status thread at any time.
class StatusSink {
 public:
  virtual ~StatusSink() = default;
  // Pane 0 status, 1 connection, 3 progress; text is GB2312, at most 511 bytes.
  virtual void SetStatusText(int pane, std::string_view text) = 0;
  virtual void StartTrayAnimation() = 0;
  // Stops the animation and shows the tray icon with this resource number.
  virtual void StopTrayAnimation(int icon) = 0;
};

}  // namespace quorlane
