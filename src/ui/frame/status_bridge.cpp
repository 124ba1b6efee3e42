// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/frame/status_bridge.h"

#include "ui/common/gb_text.h"

namespace quorlane {

// Passes status calls on as Qt signals; the text becomes a QString first, so the caller's view
// need not outlive the call.
void CStatusBridge::SetStatusText(int pane, std::string_view text) {
  emit StatusText(pane, ShownFromGb(text));
}

void CStatusBridge::StartTrayAnimation() { emit AnimationStarted(); }

void CStatusBridge::StopTrayAnimation(int icon) { emit AnimationStopped(icon); }

}  // namespace quorlane
