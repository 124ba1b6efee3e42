// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/frame/outside_browser.h"

#include <QDesktopServices>

namespace quorlane {

QString OutsideBrowserRefusal(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || (scheme != "http" && scheme != "https")) {
    return QStringLiteral("只有 http 和 https 地址才能在浏览器中打开。");
  }
  if (url.host().isEmpty()) return QStringLiteral("这个地址没有主机名，不能在浏览器中打开。");
  if (!url.userInfo().isEmpty()) return QStringLiteral("这个地址带有用户名或密码，不在浏览器中打开。");
  return {};
}

QString OpenInOutsideBrowser(const QString& address) {
  // What was checked is what goes: the parsed address, not the text again.
  const QUrl url(address.trimmed());
  if (QString refusal = OutsideBrowserRefusal(url); !refusal.isEmpty()) return refusal;
  if (!QDesktopServices::openUrl(url)) return QStringLiteral("没有能打开这个地址的浏览器。");
  return {};
}

}  // namespace quorlane
