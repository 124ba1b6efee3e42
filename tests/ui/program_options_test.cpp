// SPDX-License-Identifier: GPL-3.0-or-later
// The program's command line: --help and --version answer without a display.
#include <QProcess>
#include <QProcessEnvironment>

#include "base/version.h"
#include "ui_test_main.h"

class ProgramOptionsTest : public QObject {
  Q_OBJECT

 private slots:
  void helpAndVersionNeedNoDisplay_data();
  void helpAndVersionNeedNoDisplay();
};

void ProgramOptionsTest::helpAndVersionNeedNoDisplay_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<QStringList>("printed");  // lines that the output holds
  const QStringList help{"Usage: quorlane [options]", "Quorlane, a news reader", "--data-dir <DIR>",
                         "--version"};
  QTest::newRow("--help") << QStringList{"--help"} << help;
  QTest::newRow("-h") << QStringList{"-h"} << help;
  QTest::newRow("--version") << QStringList{"--version"} << QStringList{"quorlane " QUORLANE_VERSION};
  QTest::newRow("with other options")
      << QStringList{"--data-dir", "/nonexistent", "-platform", "xcb", "--version"}
      << QStringList{"quorlane " QUORLANE_VERSION};
}

void ProgramOptionsTest::helpAndVersionNeedNoDisplay() {
  QFETCH(QStringList, arguments);
  QFETCH(QStringList, printed);
  // A display connection would fail here and end the program.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove("DISPLAY");
  environment.remove("WAYLAND_DISPLAY");
  environment.insert("QT_QPA_PLATFORM", "xcb");
  QProcess program;
  program.setProcessEnvironment(environment);
  program.start(QUORLANE_PROGRAM, arguments);
  QVERIFY(program.waitForFinished(60000));
  const QString output = QString::fromLocal8Bit(program.readAllStandardOutput());
  QCOMPARE(program.exitStatus(), QProcess::NormalExit);
  QCOMPARE(program.exitCode(), 0);
  QCOMPARE(QString::fromLocal8Bit(program.readAllStandardError()), QString());
  for (const QString& line : printed) QVERIFY2(output.contains(line), qPrintable(output));
}

QUORLANE_UI_TEST_MAIN(ProgramOptionsTest)
#include "program_options_test.moc"
