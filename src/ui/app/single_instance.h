// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

namespace quorlane {

// One running program per data folder: a lock file in the user's runtime folder marks it, and
// a local socket beside it lets a second start ask it to bring its window forward.
class CSingleInstance : public QObject {
  Q_OBJECT

 public:
  explicit CSingleInstance(const QString& dataFolder, QObject* parent = nullptr);
  ~CSingleInstance() override;

  // True when this process is now the running instance. False when another holds the lock:
  // it has then been asked to show its window.
  [[nodiscard]] bool Claim();

 signals:
  void ShowRequested();

 private:
  void OnConnection();

  QString base_;  // runtime folder and key, without suffix
  std::unique_ptr<QLockFile> lock_;
  QLocalServer server_;
};

}  // namespace quorlane
