// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <QString>
#include <QTest>
#include <functional>
#include <memory>
#include <string>

#include "base/locks.h"
#include "store/database.h"
#include "support/temp_dir.h"
#include "ui/app/desktop_app.h"

namespace quorlane::testing {

// One data folder and the desktop program started on it, in this process, as a user would
// start it: the real window, the real core and store.
class CUiHarness {
 public:
  CUiHarness();
  ~CUiHarness();

  // Writes into the store while the program is not running; texts are UTF-8.
  void AddDirectory(const std::string& name, int id, int parent = 0);
  void AddChannel(const std::string& url, const std::string& name, int directory = 0);
  void AddItem(const std::string& title, const std::string& url, const std::string& source,
               const std::string& content = "text", int minutesAgo = 1);
  std::string ReadFlag(const std::string& url);  // "" when the item is not stored

  // Starts the program and returns at once, before its window has been drawn.
  bool Launch();
  // Starts the program and waits for its first list load.
  bool Start();
  // Closes the window as the user does and ends the program.
  bool Stop();
  bool Restart() { return Stop() && Start(); }
  // Waits for every list load started so far and puts what they reported into the views.
  bool Settle();

  CDesktopApp& App() { return *app_; }
  CMainFrame& Frame() { return app_->Frame(); }
  CVelloraApp& Core() { return app_->Core(); }
  const std::filesystem::path& Folder() const { return dir_.path(); }
  template <typename T>
  T* Find(const char* name) {
    return Frame().findChild<T*>(name);
  }
  // Rows the list view shows, once the core's events have reached it.
  int ListRows() { return Frame().List().model()->rowCount(); }

 private:
  void WithStore(const std::function<void(Ovalith::Database& channels, Ovalith::Database& news)>& work);

  TempDir dir_;
  SharedLocks locks_;
  std::unique_ptr<CDesktopApp> app_;
};

// Text of a GB2312 cell of a core report, as UTF-8.
QString CellText(const CReportModel& model, int row, int column);
// The core's first tree row whose name is this; -1 when there is none.
int TreeRow(const CReportModel& tree, const QString& name);
// Clicks a row of a list or tree view as the mouse does, once the view has laid it out; the
// calling test fails when it never does.
void ClickRow(CReportView& view, int flatRow, Qt::KeyboardModifiers modifiers = {});

}  // namespace quorlane::testing
