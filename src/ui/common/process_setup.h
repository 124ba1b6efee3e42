// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace quorlane {

// What must be settled before the QApplication exists: the browser's sandbox rule for root,
// the res URL scheme, and drawing without OpenGL.
void PrepareProcess();

}  // namespace quorlane
