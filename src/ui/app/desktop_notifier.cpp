// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/app/desktop_notifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QStringList>
#include <QVariantMap>

namespace quorlane {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kDefaultAction = QStringLiteral("default");
// The installed icon and menu entry carry this name.
const QString kDesktopEntry = QStringLiteral("io.github.morvath.Quorlane");
constexpr int kServerTimeout = -1;  // the service's own time before it hides the notification

QDBusMessage ServiceCall(const QString& method) {
  return QDBusMessage::createMethodCall(kService, kPath, kService, method);
}

// The desktop names its session bus; one that libdbus would start on demand (X11 autolaunch)
// has no notification service on it, and would outlive the program.
bool SessionBusKnown() {
  if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return true;
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

// Runs done with the reply once it has come; a call that failed (no service on the bus, or none
// that answers) ends there without a word.
template <typename Reply, typename Done>
void WhenAnswered(QObject* context, const QDBusPendingCall& call, Done done) {
  auto* watcher = new QDBusPendingCallWatcher(call, context);
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context, [watcher, done] {
    watcher->deleteLater();
    const Reply reply = *watcher;
    if (!reply.isError()) done(reply.value());
  });
}

}  // namespace

CDesktopNotifier::CDesktopNotifier(QObject* parent) : QObject(parent) {}

void CDesktopNotifier::Notify(const QString& summary, const QString& body) {
  if (!SessionBusKnown()) return;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  // The bus is first touched when there is something to say, not at start.
  if (!listening_) {
    listening_ = bus.connect(kService, kPath, kService, QStringLiteral("ActionInvoked"), this,
                             SLOT(OnActionInvoked(uint, QString)));
  }
  // The capabilities tell whether the body is read as markup, where a channel's "<" or "&" needs
  // escaping; a service that does not answer them has no notifications for us either.
  WhenAnswered<QDBusPendingReply<QStringList>>(
      this, bus.asyncCall(ServiceCall(QStringLiteral("GetCapabilities"))),
      [this, summary, body](const QStringList& capabilities) {
        Send(summary, body, capabilities.contains(QStringLiteral("body-markup")));
      });
}

void CDesktopNotifier::Send(const QString& summary, const QString& body, bool markup) {
  QDBusMessage call = ServiceCall(QStringLiteral("Notify"));
  call << QStringLiteral("Quorlane") << shown_ << kDesktopEntry << summary
       << (markup ? body.toHtmlEscaped() : body) << QStringList{kDefaultAction, QStringLiteral("打开主画面")}
       << QVariantMap{{QStringLiteral("desktop-entry"), kDesktopEntry}} << kServerTimeout;
  WhenAnswered<QDBusPendingReply<uint>>(this, QDBusConnection::sessionBus().asyncCall(call),
                                        [this](uint id) { shown_ = id; });
}

void CDesktopNotifier::OnActionInvoked(uint id, const QString& action) {
  if (id != 0 && id == shown_ && action == kDefaultAction) emit Activated();
}

}  // namespace quorlane
