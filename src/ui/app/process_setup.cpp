#include "ui/app/process_setup.h"

#include <unistd.h>

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

#include "ui/views/res_scheme.h"

// The icons and pages are compiled into this static library, so they must be named once.
static void InitResources() { Q_INIT_RESOURCE(quorlane); }

namespace quorlane {

void PrepareProcess() {
  InitResources();
  // The browser's sandbox refuses to start for root, which many test machines run as. Only
  // then is it turned off, and the user is told.
  if (geteuid() == 0 && std::getenv("QTWEBENGINE_DISABLE_SANDBOX") == nullptr) {
    std::fputs("quorlane: running as root, so the web view's sandbox is turned off\n", stderr);
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
  }
  RegisterResScheme();
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QCoreApplication::setOrganizationName("Morvath");
  QCoreApplication::setApplicationName("Quorlane");
}

}  // namespace quorlane
