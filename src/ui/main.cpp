// quorlane: the desktop news reader.
#include <QApplication>
#include <QCommandLineParser>

#include "ui/app/desktop_app.h"
#include "ui/common/process_setup.h"

int main(int argc, char** argv) {
  quorlane::PrepareProcess();
  QApplication application(argc, argv);
  // Hidden in the tray is still running: the window's close ends the program.
  QApplication::setQuitOnLastWindowClosed(false);

  QCommandLineParser parser;
  parser.setApplicationDescription("Quorlane, a news reader");
  parser.addHelpOption();
  const QCommandLineOption dataDir("data-dir", "The folder of the store and the settings.", "DIR");
  parser.addOption(dataDir);
  parser.process(application);

  quorlane::CDesktopApp::Options options;
  if (parser.isSet(dataDir)) options.dataDir = parser.value(dataDir).toStdString();
  options.programPath = QCoreApplication::applicationFilePath();
  quorlane::CDesktopApp app(options);
  if (!app.Claim()) return 0;
  if (!app.Start()) return 1;
  QObject::connect(&app.Frame(), &quorlane::CMainFrame::Closed, &application, &QCoreApplication::quit,
                   Qt::QueuedConnection);
  return application.exec();
}
