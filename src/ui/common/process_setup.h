// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace quorlane {

// What must be settled before the QApplication exists: the browser's sandbox rule for root,
// the res URL scheme, and the place of the GL context the browser shares with the window.
void PrepareProcess();

// Makes the shared GL context; before the first browser object. Making it loads the GL driver,
// which at start would cost more time and memory than anything else the window shows.
void ShareGlContext();

}  // namespace quorlane
