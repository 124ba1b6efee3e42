// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/common/process_setup.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QQuickWindow>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ui/views/res_scheme.h"

QT_BEGIN_NAMESPACE
// Exported by Qt GUI and used by the web engine itself, but in no public header.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
QT_END_NAMESPACE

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
  // The pages are drawn in software, which spares the GPU process (over 100 MiB), one renderer
  // serves them all (the window shows one page at a time), and the engine keeps the smaller
  // caches it keeps on small machines (a few MiB; the pages look the same).
  std::string flags = "--disable-gpu --renderer-process-limit=1 --enable-low-end-device-mode";
  if (const char* given = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS")) flags = flags + " " + given;
  setenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.c_str(), 1);
  // So is the browser's view, and nothing else in the window uses OpenGL: the GL driver that
  // X loads at start (without a GPU a software one, tens of MiB) stays out unless the user
  // asks for it, and the first page shown no longer waits for the view's GL scene.
  QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
  setenv("QT_XCB_GL_INTEGRATION", "none", 0);
  RegisterResScheme();
  // The web engine makes a shared GL context as the application starts unless one is there;
  // this one is never made.
  qt_gl_set_global_share_context(new QOpenGLContext);
  qAddPostRoutine([] {
    delete QOpenGLContext::globalShareContext();
    qt_gl_set_global_share_context(nullptr);
  });
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QCoreApplication::setOrganizationName("Morvath");
  QCoreApplication::setApplicationName("Quorlane");
}

}  // namespace quorlane
