// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <vector>

#include "core/commands/channel_commands.h"
#include "core/runtime/vellora_app.h"
#include "ui/dialogs/background_task.h"
#include "ui/dialogs/credentials_dlg.h"

namespace quorlane {

// Lists the channels of a group in its folders, read from a file or an address on a worker
// while the list and its buttons wait, and subscribes the ticked ones, each folder a directory;
// then says what was subscribed, refused and skipped.
class CImportOpmlDlg : public QDialog {
  Q_OBJECT

 public:
  CImportOpmlDlg(CVelloraApp& app, const QString& address, QWidget* parent);

  bool Loading() const { return loader_->Running(); }

 public slots:
  void accept() override;
  // Stops a running load; closes the dialog when none runs.
  void reject() override;

 private:
  void Load(const QString& address);
  void Show(const QString& address, const OpmlGroup& group);
  void SetLoading(bool loading);
  void OpenOther();
  void TickAll(Qt::CheckState state);
  // The channel rows, in the order of the tree.
  std::vector<QTreeWidgetItem*> ChannelRows() const;

  CVelloraApp& app_;
  CDialogCredentialsPrompt prompt_;
  CBackgroundTask* loader_;
  QTreeWidget* list_;
  QPushButton* open_;
  QPushButton* all_;
  QPushButton* none_;
  QPushButton* ok_;
  QLabel* skippedNote_;
  std::vector<GroupChannel> channels_;  // in file order; a channel row holds its index
  int skipped_ = 0;                     // outlines of the group that cannot be subscribed
};

}  // namespace quorlane
