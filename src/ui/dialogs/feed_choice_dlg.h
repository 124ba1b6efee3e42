// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QListWidget>
#include <vector>

#include "core/commands/feed_discovery.h"

namespace quorlane {

// Offers the feeds that a web page announces, in its order, and last the page itself, to be
// subscribed as a portal.
class CFeedChoiceDlg : public QDialog {
  Q_OBJECT

 public:
  CFeedChoiceDlg(const QString& page, const std::vector<AnnouncedFeed>& feeds, QWidget* parent);

  // The address of the chosen feed; empty for the page itself.
  QString Choice() const;

 private:
  QListWidget* list_;
};

}  // namespace quorlane
