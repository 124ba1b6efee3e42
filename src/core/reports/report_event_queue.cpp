// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/reports/report_event_queue.h"

#include <algorithm>
#include <climits>
#include <iterator>

namespace quorlane {

// Holds report events until a reader takes them, merging those that a waiting event can absorb.
// Push offers each event to Fold and appends it only when Fold declines. Fold finds the waiting
// event through two maps of places in pending_, which Forget empties whenever row numbers or
// places shift. Push, Take and Empty lock mutex_; Fold and Forget count on the caller holding it.
bool CReportEventQueue::Push(ReportEvent&& event) {
  std::lock_guard lock(mutex_);
  const bool wake = pending_.empty();
  if (!Fold(event)) pending_.push_back(std::move(event));
  return wake;
}

bool CReportEventQueue::Fold(ReportEvent& event) {
  using Kind = ReportEvent::Kind;
  // The place the event gets if this returns false, so Push must append it before anything else
  // touches pending_.
  const size_t next = pending_.size();
  switch (event.kind) {
    case Kind::kCellChanged: {
      const std::pair cell{event.row, event.column};
      if (const auto found = cellChange_.find(cell); found != cellChange_.end()) {
        pending_[found->second].text = std::move(event.text);
        return true;
      }
      if (const auto found = rowCarrier_.find(event.row); found != rowCarrier_.end()) {
        CellTexts& cells = pending_[found->second].rowData.cells;
        if (event.column >= 0 && event.column < static_cast<int>(cells.size())) {
          // Set gives the waiting event a block of its own, so the model's row that shared the old
          // one is untouched.
          cells.Set(event.column, event.text);
          return true;
        }
      }
      cellChange_[cell] = next;
      return false;
    }
    case Kind::kRowChanged: {
      if (const auto carrier = rowCarrier_.find(event.row); carrier != rowCarrier_.end()) {
        pending_[carrier->second].rowData = std::move(event.rowData);
        return true;
      }
      // The cell changes of the row wait before this change and are applied first; later
      // ones fold into it.
      cellChange_.erase(cellChange_.lower_bound({event.row, INT_MIN}),
                        cellChange_.lower_bound({event.row + 1, INT_MIN}));
      rowCarrier_[event.row] = next;
      return false;
    }
    case Kind::kInserted: {
      // A load inserts row after row: the one place is kept in the node the last one used.
      auto node =
          rowCarrier_.empty() ? std::map<int, size_t>::node_type() : rowCarrier_.extract(rowCarrier_.begin());
      // Rows at and below the insertion get new numbers: a waiting change of row 5 belongs to row
      // 6 after an insertion at 2, so folding a later change of row 5 into it would hit the wrong
      // row.
      Forget();
      if (node.empty()) {
        rowCarrier_[event.row] = next;
      } else {
        node.key() = event.row;
        node.mapped() = next;
        rowCarrier_.insert(std::move(node));
      }
      return false;
    }
    default:
      Forget();
      return false;
  }
}

void CReportEventQueue::Forget() {
  rowCarrier_.clear();
  cellChange_.clear();
}

// May leave events behind, and Push reports a wake only for an empty queue, so the reader must
// come back by itself until Empty is true.
std::vector<ReportEvent> CReportEventQueue::Take(size_t most) {
  std::lock_guard lock(mutex_);
  const size_t count = std::min(most, pending_.size());
  std::vector<ReportEvent> taken(
      std::make_move_iterator(pending_.begin()),
      std::make_move_iterator(pending_.begin() + static_cast<std::ptrdiff_t>(count)));
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(count));
  Forget();  // the places have moved
  return taken;
}

bool CReportEventQueue::Empty() const {
  std::lock_guard lock(mutex_);
  return pending_.empty();
}

}  // namespace quorlane
