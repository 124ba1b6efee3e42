// SPDX-License-Identifier: GPL-3.0-or-later
#include "retrieval/status_thread.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "base/codepage.h"
#include "base/settings.h"
#include "retrieval/status_texts.h"
#include "support/http_server.h"
#include "support/recording_sink.h"
#include "support/standard_routes.h"

namespace quorlane {
namespace {

// Holds every document until released.
class GateHooks final : public DownloadHooks {
 public:
  void TakeDocument(DownloadJob&) override {
    std::unique_lock lock(mutex_);
    inside_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return open_; });
  }
  void AfterDownload(DownloadJob&) override {}
  void WaitInside() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return inside_; });
  }
  void Open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool inside_ = false;
  bool open_ = false;
};

class NoPages final : public PageRegister {
 public:
  bool IsPageRecorded(std::string_view, std::string_view) override { return false; }
};

// A runtime with a status thread; nothing is downloaded unless ThreadNumber is raised.
struct StatusRig {
  StatusRig() { WriteSetting(profile, settings::kThreadNumber, 0); }
  // Posts the messages, lets the thread handle them all and ends it.
  void Run(std::initializer_list<ThreadMessage> messages) {
    status.Start();
    for (const ThreadMessage& m : messages) queue.Post(m);
    status.Stop();
  }
  void Fill(int started, int waiting) {
    CLockGuard lock(locks.queue);
    for (int i = 0; i < started; ++i)
      downloads.Started(lock).AddAtHead("http://127.0.0.1/" + std::to_string(i));
    for (int i = 0; i < waiting; ++i) downloads.Jobs(lock).Append({"", "", "http://127.0.0.1/w", ""});
  }

  SharedLocks locks;
  CMemoryProfile profile;
  CThreadMessageQueue queue;
  testing::RecordingStatusSink sink;
  GateHooks hooks;
  NoPages pages;
  CDownloadManager downloads{locks, profile, queue, sink, hooks, pages};
  CStatusThread status{downloads, queue, sink};
};

TEST(StatusTextsTest, ALongTextIsCutOnAWholeCharacter) {
  // "连接: " is 6 bytes; one ASCII byte more puts a double-byte character across byte 511.
  std::string chinese;
  for (int i = 0; i < 300; ++i) chinese += Utf8ToGb("新");
  for (const std::string& text : {"a" + chinese, chinese}) {
    const std::string composed = status_texts::Compose(status_texts::kConnectionPrefix, text);
    EXPECT_LE(composed.size(), status_texts::kMaxStatusText);
    EXPECT_GE(composed.size(), status_texts::kMaxStatusText - 1);
    EXPECT_EQ(GbToUtf8(composed).find("\xEF\xBF\xBD"), std::string::npos);  // no cut character
  }
}

TEST(StatusThreadTest, ProgressIsTheShareOfStartedPages) {
  struct Case {
    int started;
    int waiting;
    std::string progress;
  };
  const Case cases[] = {{3, 2, "60"}, {3, 0, "0"}, {0, 2, "0"}, {1, 2, "33"}, {5, 1, "83"}};
  for (const Case& c : cases) {
    StatusRig rig;
    rig.Fill(c.started, c.waiting);
    rig.Run({{WM_JOB_COUNT, 7, {}}});
    EXPECT_EQ(rig.sink.Pane(3), std::vector<std::string>{c.progress}) << c.started << "/" << c.waiting;
  }
}

TEST(StatusThreadTest, ConnectingNamesTheUrlInPaneOne) {
  StatusRig rig;
  const std::string longUrl = "http://127.0.0.1/" + std::string(600, 'p');
  rig.Run({{WM_JOB_CONNECTING, 0, "http://127.0.0.1/feed.xml"}, {WM_JOB_CONNECTING, 0, longUrl}});
  const auto texts = rig.sink.Pane(1);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], Utf8ToGb("连接: ") + "http://127.0.0.1/feed.xml\n");
  EXPECT_EQ(texts[1], (Utf8ToGb("连接: ") + longUrl).substr(0, 511));
  EXPECT_TRUE(rig.sink.Pane(0).empty());
}

TEST(StatusThreadTest, TheLastEndingWorkerWritesDoneAndStopsTheTray) {
  StatusRig rig;
  rig.Run({{WM_JOB_THREAD_END, 0, {}}, {WM_SET_STATUS_TEXT, 0, "ignored"}, {9999, 0, "ignored"}});
  EXPECT_EQ(rig.sink.Texts(),
            (std::vector<std::pair<int, std::string>>{{0, Utf8ToGb("完成")}, {1, ""}, {3, ""}}));
  EXPECT_EQ(rig.sink.TrayEvents(), std::vector<int>{CStatusThread::kIdleTrayIcon});
  EXPECT_EQ(CStatusThread::kIdleTrayIcon, 153);
}

TEST(StatusThreadTest, AnEndWhileWorkersRunChangesNothing) {
  testing::LocalHttpServer server;
  testing::AddStandardRoutes(server);
  server.Start();
  StatusRig rig;
  WriteSetting(rig.profile, settings::kThreadNumber, 1);
  ASSERT_TRUE(rig.downloads.StartDownload("", server.Url("/feed.xml"), server.Url("/feed.xml"), ""));
  rig.hooks.WaitInside();
  rig.Run({{WM_JOB_THREAD_END, 0, {}}});
  rig.hooks.Open();
  rig.downloads.Shutdown();
  for (const std::string& text : rig.sink.Pane(0)) EXPECT_NE(text, Utf8ToGb("完成"));
  EXPECT_TRUE(rig.sink.TrayEvents().empty());
}

}  // namespace
}  // namespace quorlane
