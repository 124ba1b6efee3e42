// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/views/report_view.h"

namespace quorlane {

// The channel tree: directories and channels with their counts and download states. A mouse
// click on a channel asks for its news; moving with the keys only selects.
class CNewsTreeView : public CReportView {
  Q_OBJECT

 public:
  CNewsTreeView(CReportModel& tree, Profile& profile, QWidget* parent);

 signals:
  void ChannelClicked(int flatRow);

 protected:
  void FitColumns() override;
  void FirstStartColumns(int width) override;
};

}  // namespace quorlane
