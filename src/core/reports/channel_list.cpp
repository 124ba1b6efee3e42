// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/reports/channel_list.h"

#include <algorithm>
#include <utility>

#include "base/ascii.h"
#include "core/reports/views.h"

namespace quorlane {

namespace {

// The address in lower case without one final slash: what alike addresses share.
std::string AlikeKey(std::string_view address) {
  // Only one slash goes: "Host/Feed/" and "host/feed" share the key "host/feed", while
  // "host/feed//" gives "host/feed/".
  if (address.ends_with('/')) address.remove_suffix(1);
  return AsciiLowercase(address);
}

}  // namespace

// The tree must already have its new rows, since the row index is sized by its row count. The
// lookups are filled only after entries_ has its final content: they hold pointers and views into
// it, which stay good because no other method adds, removes or moves entries.
void CChannelList::Assign(const HeldLock<ViewLock>&, std::vector<ChannelEntry> entries) {
  std::stable_sort(entries.begin(), entries.end(),
                   [](const ChannelEntry& a, const ChannelEntry& b) { return a.row < b.row; });
  std::lock_guard lock(mutex_);
  entries_ = std::move(entries);
  entryAtRow_.assign(static_cast<size_t>(tree_.RowCount()), -1);
  first_.clear();
  alike_.clear();
  for (size_t i = 0; i < entries_.size(); ++i) {
    const ChannelEntry& entry = entries_[i];
    if (entry.row >= 0 && entry.row < static_cast<int>(entryAtRow_.size())) {
      entryAtRow_[static_cast<size_t>(entry.row)] = static_cast<int>(i);
    }
    if (entry.address.empty()) continue;
    first_.emplace(entry.address, &entry);  // an address met again keeps its first row
    alike_[AlikeKey(entry.address)].push_back(&entry);
  }
}

// Takes no lock itself. Assign changes the lookups under both the view lock and mutex_, so holding
// either one is enough to read them: AtRow relies on the first, CopyAt on the second.
const ChannelEntry* CChannelList::EntryAtRow(int row) const {
  if (row < 0 || row >= static_cast<int>(entryAtRow_.size())) return nullptr;
  const int entry = entryAtRow_[static_cast<size_t>(row)];
  return entry >= 0 ? &entries_[static_cast<size_t>(entry)] : nullptr;
}

// Compares the address byte for byte, unlike Alike; the caller holds the view lock or mutex_.
const ChannelEntry* CChannelList::FirstWith(std::string_view address) const {
  const auto it = first_.find(address);
  return it != first_.end() ? it->second : nullptr;
}

const ChannelEntry* CChannelList::AtRow(const HeldLock<ViewLock>&, int row) const { return EntryAtRow(row); }

const ChannelEntry* CChannelList::Find(const HeldLock<ViewLock>&, std::string_view address) const {
  return FirstWith(address);
}

std::span<const ChannelEntry* const> CChannelList::Alike(const HeldLock<ViewLock>&,
                                                         std::string_view address) const {
  const auto it = alike_.find(AlikeKey(address));
  if (it == alike_.end()) return {};
  return it->second;
}

void CChannelList::RaiseCounts(const HeldLock<ViewLock>&, const ChannelEntry& entry, int total, int unread) {
  // Entry works out the index from the address of the reference, so it must refer to an element of
  // entries_, as AtRow, Find, All and Alike give it, and not to a copy from CopyAt, CopyOf or
  // CopyAll.
  ChannelEntry& changed = Entry(entry);
  {
    std::lock_guard lock(mutex_);
    changed.total += total;
    changed.unread += unread;
  }
  // Reading without mutex_ is enough here, as the counts change only under the view lock, which
  // the caller holds. The mutex is let go before the tree is written, so it is not held while the
  // tree calls its listener.
  const std::string totalText = std::to_string(changed.total);
  const std::string unreadText = std::to_string(changed.unread);
  tree_.ChangeRow(changed.row, [&](ReportRow& row) {
    row.cells.Set(tree_column::kTotal, totalText);
    if (unread == 0) return;
    row.cells.Set(tree_column::kUnread, unreadText);
    row.bold = true;
  });
}

void CChannelList::SetCounts(const HeldLock<ViewLock>&, const ChannelEntry& entry, int total, int unread) {
  ChannelEntry& changed = Entry(entry);
  // The row's bold is compared too: with equal counts but a bold that disagrees with the unread
  // count, the row is still written.
  if (changed.total == total && changed.unread == unread && tree_.Bold(changed.row) == (unread > 0)) return;
  {
    std::lock_guard lock(mutex_);
    changed.total = total;
    changed.unread = unread;
  }
  const auto text = [](int count) { return count > 0 ? std::to_string(count) : std::string(); };
  tree_.ChangeRow(changed.row, [&](ReportRow& row) {
    row.cells.Set(tree_column::kTotal, text(total));
    row.cells.Set(tree_column::kUnread, text(unread));
    row.bold = unread > 0;
  });
}

// From 3 unread the cell shows "2" and the row stays bold; from 1 the cell is emptied and bold
// goes. From 0 the difference is -1, but the stored count is held at 0.
void CChannelList::LowerUnread(const HeldLock<ViewLock>&, const ChannelEntry& entry) {
  ChannelEntry& changed = Entry(entry);
  const int unread = changed.unread - 1;
  {
    std::lock_guard lock(mutex_);
    changed.unread = std::max(unread, 0);
  }
  if (unread > 0) {
    tree_.SetText(changed.row, tree_column::kUnread, std::to_string(unread));
    return;
  }
  tree_.SetText(changed.row, tree_column::kUnread, "");
  tree_.SetBold(changed.row, false);
}

void CChannelList::SetState(const HeldLock<ViewLock>&, const ChannelEntry& entry, int image) {
  ChannelEntry& changed = Entry(entry);
  {
    std::lock_guard lock(mutex_);
    changed.state = image;
  }
  tree_.SetStateImage(changed.row, image);
}

void CChannelList::SetResult(const HeldLock<ViewLock>& held, const ChannelEntry& entry, int image,
                             std::string_view result) {
  {
    std::lock_guard lock(mutex_);
    Entry(entry).lastResult = result;
  }
  // Called after the block above has released mutex_, because SetState locks it again and a
  // std::mutex cannot be locked twice by one thread.
  SetState(held, entry, image);
}

void CChannelList::SetStatus(const HeldLock<ViewLock>&, const ChannelEntry& entry, std::string_view status) {
  ChannelEntry& changed = Entry(entry);
  // The scheduler empties every status at each idle tick.
  if (changed.status == status) return;
  {
    std::lock_guard lock(mutex_);
    changed.status = status;
  }
  tree_.SetText(changed.row, tree_column::kStatus, status);
}

// The copy is made before the lock is released, so no change can fall in the middle of it.
std::optional<ChannelEntry> CChannelList::CopyAt(int row) const {
  std::lock_guard lock(mutex_);
  const ChannelEntry* entry = EntryAtRow(row);
  return entry != nullptr ? std::optional(*entry) : std::nullopt;
}

std::optional<ChannelEntry> CChannelList::CopyOf(std::string_view address) const {
  std::lock_guard lock(mutex_);
  const ChannelEntry* entry = FirstWith(address);
  return entry != nullptr ? std::optional(*entry) : std::nullopt;
}

std::vector<ChannelEntry> CChannelList::CopyAll() const {
  std::lock_guard lock(mutex_);
  return entries_;
}

}  // namespace quorlane
