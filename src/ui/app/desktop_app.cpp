// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/app/desktop_app.h"
#include "base/diagnostics.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <cstdlib>

#include "ui/common/chinese_texts.h"
#include "ui/common/message_box.h"

namespace quorlane {

namespace {
constexpr int kTickMs = 100;
}

CDesktopApp::CDesktopApp(Options options)
    : options_(std::move(options)),
      folder_(ResolveDataFolder(options_.dataDir)),
      instance_(QString::fromStdString(folder_.path.string())) {
  // Every window of the program shows it, the About dialog's picture too.
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/quorlane.svg")));
  connect(&instance_, &CSingleInstance::ShowRequested, this, [this] {
    if (frame_) frame_->RestoreFromTray();
  });
}

CDesktopApp::~CDesktopApp() {
  schedulerTimer_.stop();
  jobTimer_.stop();
  if (frame_) frame_->StopDisplays();
  if (core_) core_->Shutdown();
  word_ = nullptr;
  frame_.reset();
  core_.reset();
  if (profile_ && !profile_->Sync()) {
    // The window is gone: the terminal that started the program is the last place to say so.
    Diagnose(DefaultDiagnostics(), "the settings file %s cannot be written\n", profile_->FileName().c_str());
  }
}

bool CDesktopApp::Claim() { return instance_.Claim(); }

bool CDesktopApp::Start() {
  profile_ = folder_.isExplicit ? std::make_unique<CQtProfile>(folder_.SettingsFile().string())
                                : std::make_unique<CQtProfile>();
  core_ = std::make_unique<CVelloraApp>(
      *profile_, status_,
      CVelloraApp::Options{.folder = folder_,
                           .programPath = options_.programPath.toStdString(),
                           .diagnostics = &quiet_,
                           .onChannelResult = [this](const ChannelResult& result) {
                             if (word_ != nullptr) word_->ChannelFinished(result);
                           }});
  if (!core_->StoreOpen()) {
    // Without its store the window could show nothing and keep nothing.
    Diagnose(DefaultDiagnostics(), "quorlane: %s\n", core_->StoreError().c_str());
    CMessageBox::Inform(nullptr, QString::fromStdString(core_->StoreError()));
    return false;
  }
  // The program folder with a trailing slash, for whatever the program starts.
  const QString folder = QFileInfo(options_.programPath).absolutePath() + "/";
  setenv("ZAZO_HOME", folder.toLocal8Bit().constData(), 1);

  // A read error leaves the channels read so far; it is logged with the run's store failures.
  (void)core_->ReloadChannelTree();
  // The first list load runs while the window is made.
  core_->ShowAllNews();
  frame_ = std::make_unique<CMainFrame>(*core_, *profile_, status_, options_.programPath);
  word_ = new CNewNewsWord(*frame_, *core_, *profile_);
  frame_->show();
  if (const auto damage = profile_->TakeDamage()) {
    // Said once, where the user looks and where a terminal keeps it; the program goes on.
    const std::string line = DescribeDamagedSettings(*damage);
    Diagnose(DefaultDiagnostics(), "quorlane: %s\n", line.c_str());
    frame_->statusBar()->showMessage(ChineseText(QString::fromStdString(line)));
  }
  frame_->raise();
  frame_->activateWindow();

  schedulerTimer_.setInterval(kTickMs);
  connect(&schedulerTimer_, &QTimer::timeout, this, &CDesktopApp::Tick);
  schedulerTimer_.start();
  jobTimer_.setInterval(kTickMs);
  connect(&jobTimer_, &QTimer::timeout, this, [this] { core_->JobQueueTick(); });
  jobTimer_.start();
  // Queued from the status thread: the next channel need not wait for the next tick.
  connect(&status_, &CStatusBridge::AnimationStopped, this, [this] { core_->DownloadsIdle(); });

  frame_->List().setFocus();
  frame_->PresentAllNews();
  return true;
}

// Commands are updated after the scheduler ran, so they reflect what it changed.
void CDesktopApp::Tick() {
  core_->SchedulerTick();
  frame_->UpdateCommands();
}

}  // namespace quorlane
