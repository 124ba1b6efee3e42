// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>
#include <optional>
#include <string>

#include "base/diagnostics.h"
#include "core/runtime/data_folder.h"
#include "core/runtime/vellora_app.h"
#include "qtsettings/qt_profile.h"
#include "ui/app/new_news_word.h"
#include "ui/app/qt_translations.h"
#include "ui/app/single_instance.h"
#include "ui/frame/main_frame.h"
#include "ui/frame/status_bridge.h"

namespace quorlane {

// The desktop program around the core: Qt's Chinese texts and the program's icon, the single
// instance, the settings, the core, the main window with the word of new news, and the two
// 100 ms ticks, started and ended in their order.
class CDesktopApp : public QObject {
  Q_OBJECT

 public:
  struct Options {
    std::optional<std::string> dataDir;  // --data-dir
    QString programPath;                 // the program's full file name
  };

  explicit CDesktopApp(Options options);
  // Stops the ticks, waits for the displays and the core's threads, then closes the window
  // and the store.
  ~CDesktopApp() override;

  // False when another instance runs on this data folder; it was asked to show its window
  // and nothing here touched the store.
  [[nodiscard]] bool Claim();
  // Opens the store, makes and shows the window, starts the ticks and the first list load.
  // False when the store cannot be opened: the user was told why (on standard error and in a
  // message box) and no window was made.
  bool Start();

  CMainFrame& Frame() { return *frame_; }
  CVelloraApp& Core() { return *core_; }
  CQtProfile& Settings() { return *profile_; }
  const DataFolder& Folder() const { return folder_; }

 private:
  void Tick();

  Options options_;
  CQtTranslations translations_;
  CSilentDiagnostics quiet_;  // the text tools' lines have no place in a window
  DataFolder folder_;
  CSingleInstance instance_;
  std::unique_ptr<CQtProfile> profile_;
  CStatusBridge status_;
  std::unique_ptr<CVelloraApp> core_;
  std::unique_ptr<CMainFrame> frame_;
  CNewNewsWord* word_ = nullptr;  // the frame's
  QTimer schedulerTimer_;
  QTimer jobTimer_;
};

}  // namespace quorlane
