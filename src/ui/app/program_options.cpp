// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/app/program_options.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>

#include "base/version.h"

namespace quorlane {

namespace {

// The program's options, the same before and after the application object exists.
struct ProgramParser {
  ProgramParser() {
    parser.setApplicationDescription(QStringLiteral("Quorlane, a news reader"));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(dataDir);
  }
  QCommandLineParser parser;
  QCommandLineOption dataDir{QStringLiteral("data-dir"),
                             QStringLiteral("The folder of the store and the settings."),
                             QStringLiteral("DIR")};
};

}  // namespace

std::optional<int> AnswerInformationOptions(int argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  ProgramParser options;
  // Qt's own options are unknown here and make the parse fail; the application object reads
  // them later, and the options that are known are read all the same.
  (void)options.parser.parse(arguments);
  if (options.parser.isSet(QStringLiteral("version"))) {
    std::puts("quorlane " QUORLANE_VERSION);
    return 0;
  }
  if (options.parser.isSet(QStringLiteral("help"))) {
    // Without an application object the parser does not know the program's name.
    const QString help = options.parser.helpText().replace(QStringLiteral("<executable_name>"),
                                                           QFileInfo(arguments.value(0)).fileName());
    std::fputs(help.toLocal8Bit().constData(), stdout);
    return 0;
  }
  return std::nullopt;
}

CDesktopApp::Options ReadProgramOptions(const QApplication& application) {
  ProgramParser options;
  options.parser.process(application);
  CDesktopApp::Options read;
  if (options.parser.isSet(options.dataDir))
    read.dataDir = options.parser.value(options.dataDir).toStdString();
  read.programPath = QCoreApplication::applicationFilePath();
  return read;
}

}  // namespace quorlane
