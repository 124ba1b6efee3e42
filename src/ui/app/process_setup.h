#pragma once

namespace quorlane {

// What must be settled before the QApplication exists: the browser's sandbox rule for root,
// the res URL scheme, and the shared GL contexts the browser needs.
void PrepareProcess();

}  // namespace quorlane
