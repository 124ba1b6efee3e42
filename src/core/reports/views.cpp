// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/reports/views.h"

#include <algorithm>

#include "base/codepage.h"

namespace quorlane {

ViewModels::ViewModels() {
  for (const auto& [caption, width] :
       {std::pair{"描述", 180}, {"总共", 40}, {"未读", 40}, {"状态", 40}, {"地址", 0}}) {
    channelTree.DefineColumn(Utf8ToGb(caption), width);
  }
  for (const auto& [caption, width] :
       {std::pair{"未读", 20}, {"标题", 300}, {"来源", 150}, {"发布日期", 150}, {"", 0}}) {
    newsList.DefineColumn(Utf8ToGb(caption), width);
  }
  newsList.SetShownColumns(
      {list_column::kRead, list_column::kTitle, list_column::kPath, list_column::kPublished});
  newsList.SetSort(list_column::kPublished, false);
}

void SortNewestFirst(CReportModel& list) {
  const std::vector<int> shown = list.ShownColumns();
  for (int c : {list_column::kPublished, list_column::kPath, list_column::kTitle}) {
    if (std::find(shown.begin(), shown.end(), c) != shown.end()) {
      list.SetSort(c, false);
      return;
    }
  }
}

}  // namespace quorlane
