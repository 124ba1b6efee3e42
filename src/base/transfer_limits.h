// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

#include "base/stop_signal.h"

namespace quorlane {

// How long a server may keep a transfer waiting, and how much it may send. The defaults are
// the program's; tests shorten the time-outs. The runtime, both front ends and the network
// layer pass them on, so they live with the other shared records.
struct TransferLimits {
  std::chrono::milliseconds connectTimeout{30000};
  // A transfer that moves fewer than lowSpeedBytes in lowSpeedTime (at the rate libcurl measures
  // over its last seconds) ends with a time-out.
  std::chrono::seconds lowSpeedTime{30};
  long lowSpeedBytes = 1024;
  std::chrono::milliseconds totalTimeout{120000};  // the whole transfer, redirections included
  long maxRedirects = 10;
  size_t bodyCap = size_t{32} << 20;
  std::chrono::milliseconds retryPause{1000};  // before the second send after a time-out
  std::string caFile;                          // empty: the system's certificate store
  const CStopSignal* stop = nullptr;           // a request ends the transfer at once
};

// The bounds of a direct fetch, which blocks the user while it runs: those of every download.
inline TransferLimits DirectFetchLimits() { return TransferLimits{}; }

}  // namespace quorlane
