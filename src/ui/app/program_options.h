// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <optional>

#include "ui/app/desktop_app.h"

namespace quorlane {

// Answers --help and --version on standard output before any application object exists, so
// that neither needs a display: the exit status, or nothing when the program is to start.
std::optional<int> AnswerInformationOptions(int argc, char** argv);

// The options of the command line, after the application object has taken Qt's own. A wrong
// option ends the program with a message.
CDesktopApp::Options ReadProgramOptions(const QApplication& application);

}  // namespace quorlane
