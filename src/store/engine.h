// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/tracked_memory.h"

namespace quorlane {

// Sets the SQL engine up once per process, before anything else may start it: its memory
// comes from the engine heap below and the header VFS is registered. Every entry to the engine
// goes through here first (the Ovalith classes call it; so must any other direct use of the
// engine's API). Returns the engine's result code of the set-up (0 when it succeeded).
[[nodiscard]] int EnsureEngine();

// The tracked heap that serves every allocation of the engine.
CTrackedHeap& EngineHeap();

}  // namespace quorlane
