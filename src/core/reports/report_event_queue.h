// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <deque>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "core/reports/report_model.h"

namespace quorlane {

// The events of one report model on their way to the thread that shows them. A row's cells
// may be set right after its insertion and a channel's counts change again and again, so
// events that only repeat what a later one says are folded into the event still waiting:
// a cell or row change into the waiting insertion or row change of that row, and a cell
// change into the waiting change of the same cell. Applying what is taken gives the same rows
// as applying every event in order. Thread-safe.
class CReportEventQueue {
 public:
  // True when the queue was empty: the reader is to be woken.
  bool Push(ReportEvent&& event);
  // Up to `most` events, oldest first.
  [[nodiscard]] std::vector<ReportEvent> Take(size_t most);
  [[nodiscard]] bool Empty() const;

 private:
  bool Fold(ReportEvent& event);
  void Forget();

  mutable std::mutex mutex_;
  std::deque<ReportEvent> pending_;
  // Places in pending_ since the last event that moved rows: the event that carries a row
  // whole (its insertion or a row change), and the last change of each cell of a row that
  // has no such event waiting (the cells of one that has fold into it).
  std::map<int, size_t> rowCarrier_;
  std::map<std::pair<int, int>, size_t> cellChange_;
};

}  // namespace quorlane
