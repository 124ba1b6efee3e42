// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop window's event loop while it marks every item of a large store read: the real
// program in this process (offscreen unless told otherwise), every item listed, the command run
// as its menu item runs it, and a timer due every 10 ms. Prints one line: the items, the seconds
// from the command to the end of its work, and the largest gap between two ticks of the timer
// from the command until two seconds after the end (the list's rows are drawn read by then).
// Usage: mark_frames [ITEMS]   (1,000,000 when not given)
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "feeds/feed_date.h"
#include "store/database.h"
#include "store/statements.h"
#include "support/temp_dir.h"
#include "ui/app/desktop_app.h"
#include "ui/frame/command_ids.h"

namespace quorlane {
namespace {

constexpr int kChannels = 100;
constexpr int kTickMs = 10;
constexpr int kTailMs = 2000;
constexpr int kStartWaitMs = 600000;

// Channels and unread items of the last hour, stored before the program starts.
void FillStore(const std::filesystem::path& folder, int items) {
  SharedLocks locks;
  Ovalith::Database channels;
  Ovalith::Database news;
  channels.Open((folder / "vellora.ncx").string());
  news.Open((folder / "webhtml.ncx").string());
  CLockGuard guard(locks.database);
  EnsureStoreTables(guard, news, channels);
  for (int i = 0; i < kChannels; ++i) {
    const std::string number = std::to_string(i);
    (void)AddChannel(channels, locks.database, "http://news.example.com/" + number + "/", "c" + number,
                     "00000000");
  }
  const std::string content(600, 'x');
  BeginTransaction(guard, news);
  for (int i = 0; i < items; ++i) {
    const std::string source = "http://news.example.com/" + std::to_string(i % kChannels) + "/";
    const std::string published = FormatTimestamp(CurrentTimeValue() - 3600 + i % 3600);
    news.Executor().Execute(
        "insert into news_cont (title, url, pubtime, source, content, readflag) values (?, ?, ?, ?, ?, 'N')",
        {"title", source + std::to_string(i), published, source, content});
  }
  CommitTransaction(guard, news);
  channels.Close();
  news.Close();
}

// Runs the event loop until done() holds or the time is up; false when it is up.
template <typename Done>
bool WaitFor(Done done, int milliseconds) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > milliseconds) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  return true;
}

int Run(int items) {
  testing::TempDir dir;
  const auto runtime = dir.path() / "runtime";
  std::filesystem::create_directories(runtime);
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime.string()));
  FillStore(dir.path(), items);
  ::sync();  // the store as it lies on disk, not in writes the system has yet to make

  CDesktopApp desktop(CDesktopApp::Options{.dataDir = dir.path().string(),
                                           .programPath = QCoreApplication::applicationFilePath()});
  if (!desktop.Claim() || !desktop.Start()) {
    std::fprintf(stderr, "the program did not start\n");
    return 1;
  }
  CMainFrame& frame = desktop.Frame();
  if (!WaitFor([&] { return desktop.Core().Ready() && !desktop.Core().Loading(); }, kStartWaitMs) ||
      !WaitFor([&] { return frame.List().model()->rowCount() >= items; }, kStartWaitMs)) {
    std::fprintf(stderr, "the list was not loaded\n");
    return 1;
  }

  QElapsedTimer clock;
  qint64 lastTick = 0;
  qint64 largestGap = 0;
  QTimer ticks;
  ticks.setInterval(kTickMs);
  QObject::connect(&ticks, &QTimer::timeout, [&] {
    const qint64 now = clock.elapsed();
    largestGap = std::max(largestGap, now - lastTick);
    lastTick = now;
  });
  frame.UpdateCommands();
  clock.start();
  ticks.start();
  frame.Commands().Actions(ID_MARK_ALL_READ).front()->trigger();
  const bool ended = WaitFor([&] { return !frame.StoreWorkRunning(); }, kStartWaitMs);
  const double seconds = static_cast<double>(clock.elapsed()) / 1000;
  (void)WaitFor([&] { return clock.elapsed() > static_cast<qint64>(seconds * 1000) + kTailMs; }, kTailMs * 2);
  ticks.stop();
  if (!ended) {
    std::fprintf(stderr, "the mark did not end\n");
    return 1;
  }
  std::printf("items %d mark_seconds %.2f largest_gap_ms %lld\n", items, seconds,
              static_cast<long long>(largestGap));
  return 0;
}

}  // namespace
}  // namespace quorlane

int main(int argc, char** argv) {
  // As the window's tests run it.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
  const QApplication application(argc, argv);
  return quorlane::Run(argc > 1 ? std::atoi(argv[1]) : 1000000);
}
