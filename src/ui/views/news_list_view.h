// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "ui/views/report_view.h"

namespace quorlane {

// The news list: the items of the current channel, newest first; a header click sorts.
class CNewsListView : public CReportView {
  Q_OBJECT

 public:
  CNewsListView(CReportModel& list, Profile& profile, QWidget* parent);

  // The core's address of a row (its hidden last column).
  std::string Address(int flatRow) { return Core().Text(flatRow, 4); }
  // The addresses of the selected rows, in the list's order.
  std::vector<std::string> SelectedAddresses() const;

 protected:
  void FitColumns() override;
  void FirstStartColumns(int width) override;
};

}  // namespace quorlane
