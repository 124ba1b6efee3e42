// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/runtime/vellora_app.h"
#include "core/runtime/vellora_app_parts.h"

namespace quorlane {

// The runtime parts behind a CVelloraApp's front door, for tests that set up or look at what
// the front ends never see: its databases, locks, scheduler, loader and download side.
inline CVelloraApp::Parts& InsideOf(CVelloraApp& app) { return *app.parts_; }

}  // namespace quorlane
