// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <QTest>

#include "ui/common/process_setup.h"

// A Qt Test main for the window tests: the process is prepared as the program prepares itself
// before the application object exists.
#define QUORLANE_UI_TEST_MAIN(TestClass)            \
  int main(int argc, char** argv) {                 \
    quorlane::PrepareProcess();                     \
    QApplication application(argc, argv);           \
    QApplication::setQuitOnLastWindowClosed(false); \
    TestClass test;                                 \
    return QTest::qExec(&test, argc, argv);         \
  }
