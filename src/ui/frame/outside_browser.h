// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QUrl>

namespace quorlane {

// What the user is told when an item's address may not go to the outside browser: only http and
// https addresses go, never one with a user name or password in it (a feed may hand us anything,
// and the browser would run a script address or open a local file). Empty when it may go.
QString OutsideBrowserRefusal(const QUrl& url);

// Hands an item's address to the desktop's URL handler; returns what the user is told: the
// refusal, or that no program took it. Empty when the address went.
QString OpenInOutsideBrowser(const QString& address);

}  // namespace quorlane
