// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "core/commands/channel_commands.h"
#include "core/commands/feed_discovery.h"
#include "core/runtime/vellora_app.h"
#include "ui/dialogs/background_task.h"
#include "ui/dialogs/credentials_dlg.h"

namespace quorlane {

// The dialog in which the user subscribes channels and makes directories, deletes a
// directory, and clears every subscription. It stays open after each action; the main tree
// is reloaded after every change. A channel's address is fetched on a worker while the dialog
// stays modal, for its channel title and for the feeds a page announces; Cancel then stops the
// fetch instead of closing.
class CNewChannelDlg : public QDialog {
  Q_OBJECT

 public:
  enum Mode { kChannelMode = 0, kDirectoryMode = 1 };

  CNewChannelDlg(CVelloraApp& app, Mode mode, QWidget* parent);

  Mode CurrentMode() const { return mode_; }
  // The directory that takes the next channel or directory (the hidden list's selection).
  int TargetDirectory() const;
  bool Fetching() const { return titleFetch_->Running(); }
  // Stops a running title fetch; closes the dialog when none runs.
  void reject() override;

 private:
  void ApplyMode();
  void FillTree();
  void SelectDirectoryNode(int directory);
  void OnSelectionChanged();
  // The target's name and, in directory mode, whether it may be deleted; none for no node.
  void ShowTarget(const QTreeWidgetItem* node);
  void OnTextChanged();
  void OnOk();
  void TakeOffer(const QString& address, const QString& name, const ChannelOffer& offer);
  void OnButton3();
  void SubscribeWithName(const QString& url, const QString& name);
  void MakeDirectoryNamed(const QString& name);
  void AfterChange(int target);
  void SetBusy(bool busy);
  ChannelsAccess& Channels() { return app_.Channels(); }

  CVelloraApp& app_;
  Mode mode_;
  CDialogCredentialsPrompt prompt_;
  CBackgroundTask* titleFetch_;
  QComboBox* type_;
  QTreeWidget* tree_;
  QLabel* header_;
  QLabel* urlLabel_;
  QLineEdit* url_;
  QLabel* nameLabel_;
  QLineEdit* name_;
  QLabel* parentLabel_;
  QLineEdit* parentName_;
  QComboBox* directories_;  // hidden: every directory, its selection the target
  QLabel* tip_;
  QPushButton* button3_;
  QPushButton* ok_;
  QPushButton* cancel_;
};

}  // namespace quorlane
