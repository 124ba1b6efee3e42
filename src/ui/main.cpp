// SPDX-License-Identifier: GPL-3.0-or-later
// quorlane: the desktop news reader.
#include <QApplication>

#include "ui/app/desktop_app.h"
#include "ui/app/program_options.h"
#include "ui/common/process_setup.h"

int main(int argc, char** argv) {
  // Answered before anything opens a display.
  if (const std::optional<int> answered = quorlane::AnswerInformationOptions(argc, argv)) return *answered;
  quorlane::PrepareProcess();
  QApplication application(argc, argv);
  // Hidden in the tray is still running: the window's close ends the program.
  QApplication::setQuitOnLastWindowClosed(false);

  quorlane::CDesktopApp app(quorlane::ReadProgramOptions(application));
  if (!app.Claim()) return 0;
  if (!app.Start()) return 1;
  QObject::connect(&app.Frame(), &quorlane::CMainFrame::Closed, &application, &QCoreApplication::quit,
                   Qt::QueuedConnection);
  return application.exec();
}
