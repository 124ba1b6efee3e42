// SPDX-License-Identifier: GPL-3.0-or-later
#include "retrieval/download_manager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>

#include "base/settings.h"
#include "support/http_server.h"
#include "support/recording_sink.h"
#include "support/standard_routes.h"

namespace quorlane {
namespace {

using namespace std::chrono_literals;

struct Delivered {
  std::string title;
  std::string source;
  std::string url;
  std::string publicationTime;
  std::optional<std::string> body;
};

// Plays the application core: keeps every document, and at the end of a job reports the count
// and starts the head of the queue. Documents can be held at a gate to keep workers running.
class CoreHooks final : public DownloadHooks {
 public:
  void TakeDocument(DownloadJob& job) override {
    std::unique_lock lock(mutex_);
    ++waiting_;
    changed_.notify_all();
    changed_.wait(lock, [this] { return open_; });
    --waiting_;
    delivered_.push_back({job.title, job.source, job.url, job.publicationTime, job.body});
  }
  void AfterDownload(DownloadJob&) override {
    manager->PostJobCount();
    manager->StartQueueHead();
    std::lock_guard lock(mutex_);
    ++ended_;
    changed_.notify_all();
  }

  void SetGate(bool open) {
    std::lock_guard lock(mutex_);
    open_ = open;
    changed_.notify_all();
  }
  // Waits until the condition holds, calling tick (the job-queue tick of the core) between looks.
  bool WaitUntil(const std::function<bool()>& condition, const std::function<void()>& tick = {}) {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    std::unique_lock lock(mutex_);
    while (!condition()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      lock.unlock();
      if (tick) tick();
      lock.lock();
      changed_.wait_for(lock, 5ms);
    }
    return true;
  }
  int Waiting() const { return waiting_; }
  int Ended() const { return ended_; }
  std::vector<Delivered> Documents() {
    std::lock_guard lock(mutex_);
    return delivered_;
  }

  CDownloadManager* manager = nullptr;

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = true;
  int waiting_ = 0;
  int ended_ = 0;
  std::vector<Delivered> delivered_;
};

class FakeRegister final : public PageRegister {
 public:
  bool IsPageRecorded(std::string_view url, std::string_view) override {
    return recorded.contains(std::string(url));
  }
  std::set<std::string> recorded;
};

class DownloadManagerTest : public ::testing::Test {
 protected:
  DownloadManagerTest() {
    testing::AddStandardRoutes(server_);
    server_.Start();
    hooks_.manager = &manager_;
  }
  ~DownloadManagerTest() override { manager_.Shutdown(); }

  void SetThreadNumber(int value) { WriteSetting(profile_, settings::kThreadNumber, value); }
  std::vector<ThreadMessage> Messages() {
    std::vector<ThreadMessage> messages;
    while (auto message = statusQueue_.Peek()) messages.push_back(std::move(*message));
    return messages;
  }
  static std::vector<int64_t> Counts(const std::vector<ThreadMessage>& messages) {
    std::vector<int64_t> counts;
    for (const auto& m : messages) {
      if (m.message == WM_JOB_COUNT) counts.push_back(m.wParam);
    }
    return counts;
  }
  // Waits until n jobs have ended and their workers are gone.
  bool WaitIdle(int n) {
    return hooks_.WaitUntil([&] { return hooks_.Ended() == n && manager_.RunningWorkers() == 0; });
  }
  size_t WaitingJobs() {
    CLockGuard queue(locks_.queue);
    return manager_.Jobs(queue).Size();
  }

  testing::LocalHttpServer server_;
  SharedLocks locks_;
  CMemoryProfile profile_;
  CThreadMessageQueue statusQueue_;
  testing::RecordingStatusSink sink_;
  CoreHooks hooks_;
  FakeRegister register_;
  CDownloadManager manager_{locks_, profile_, statusQueue_, sink_, hooks_, register_};
};

TEST_F(DownloadManagerTest, AThirdJobWaitsAtTheTailUntilAWorkerIsFree) {
  SetThreadNumber(2);
  hooks_.SetGate(false);
  const std::string source = server_.Url("/feed.xml");
  EXPECT_TRUE(manager_.StartDownload("one", source, server_.Url("/feed.xml"), ""));
  EXPECT_TRUE(manager_.StartDownload("two", source, server_.Url("/"), ""));
  EXPECT_FALSE(manager_.StartDownload("three", source, server_.Url("/china/news/"), "2026-12-18 09:00:00"));
  {
    CLockGuard queue(locks_.queue);
    ASSERT_EQ(manager_.Jobs(queue).Size(), 1u);
    const WaitingJob& tail = manager_.Jobs(queue).At(0);
    EXPECT_EQ(tail.title, "three");
    EXPECT_EQ(tail.source, source);
    EXPECT_EQ(tail.url, server_.Url("/china/news/"));
    EXPECT_EQ(tail.publicationTime, "2026-12-18 09:00:00");
  }
  ASSERT_TRUE(hooks_.WaitUntil([&] { return hooks_.Waiting() == 2; }));
  EXPECT_EQ(manager_.RunningWorkers(), 2);
  EXPECT_EQ(Counts(Messages()), (std::vector<int64_t>{1, 2}));

  hooks_.SetGate(true);
  ASSERT_TRUE(hooks_.WaitUntil([&] { return hooks_.Ended() == 3; }, [&] { manager_.StartQueueHead(); }));
  manager_.Shutdown();
  EXPECT_EQ(hooks_.Documents().size(), 3u);
  EXPECT_EQ(WaitingJobs(), 0u);
  EXPECT_EQ(manager_.RunningWorkers(), 0);
  CLockGuard queue(locks_.queue);
  EXPECT_EQ(manager_.Started(queue).Size(), 3u);
}

TEST_F(DownloadManagerTest, ThreadNumberZeroReadsAsOneWorkerAndTheTickCyclesTheWaitingJobs) {
  SetThreadNumber(0);  // edited by hand below its limit
  hooks_.SetGate(false);
  EXPECT_TRUE(manager_.StartDownload("", server_.Url("/feed.xml"), server_.Url("/feed.xml"), ""));
  for (const char* path : {"/", "/china/news/"}) {
    EXPECT_FALSE(manager_.StartDownload("", server_.Url(path), server_.Url(path), ""));
  }
  ASSERT_TRUE(hooks_.WaitUntil([&] { return hooks_.Waiting() == 1; }));
  EXPECT_FALSE(manager_.StartQueueHead());
  {
    CLockGuard queue(locks_.queue);
    ASSERT_EQ(manager_.Jobs(queue).Size(), 2u);
    // The tick's attempt sent the head back to the tail.
    EXPECT_EQ(manager_.Jobs(queue).At(0).url, server_.Url("/china/news/"));
    EXPECT_EQ(manager_.Jobs(queue).At(1).url, server_.Url("/"));
  }
  hooks_.SetGate(true);
}

TEST_F(DownloadManagerTest, ArticlePagesStartOnceChannelsEveryTime) {
  SetThreadNumber(2);
  const std::string source = server_.Url("/feed.xml");
  const std::string article = server_.Url("/china/news/");
  ASSERT_TRUE(manager_.StartDownload("headline", source, article, ""));
  ASSERT_TRUE(WaitIdle(1));
  EXPECT_FALSE(manager_.StartDownload("headline", source, article, ""));
  EXPECT_EQ(WaitingJobs(), 0u);

  ASSERT_TRUE(manager_.StartDownload("", source, source, ""));
  ASSERT_TRUE(WaitIdle(2));
  ASSERT_TRUE(manager_.StartDownload("", source, source, ""));
  ASSERT_TRUE(WaitIdle(3));

  register_.recorded.insert(server_.Url("/"));
  EXPECT_FALSE(manager_.StartDownload("harvested", source, server_.Url("/"), ""));
  {
    CLockGuard queue(locks_.queue);
    EXPECT_EQ(manager_.Started(queue).Size(), 1u);
    EXPECT_TRUE(manager_.Started(queue).Contains(article));
    manager_.Started(queue).Clear();  // the stop command
  }
  EXPECT_TRUE(manager_.StartDownload("headline", source, article, ""));
  ASSERT_TRUE(WaitIdle(4));
  EXPECT_EQ(server_.Hits("/china/news/"), 2);
  EXPECT_EQ(server_.Hits("/feed.xml"), 2);
  EXPECT_EQ(server_.Hits("/"), 0);
}

TEST_F(DownloadManagerTest, AJobTravelsThroughTheWorkerWithItsMessages) {
  SetThreadNumber(2);
  hooks_.SetGate(false);  // the first worker is still running when the second starts
  const std::string source = server_.Url("/feed.xml");
  ASSERT_TRUE(
      manager_.StartDownload("Line\r\nbreaks\n", source, server_.Url("/china/news"), "2026-12-18 10:00:00"));
  const std::string withCredentials =
      "http://reader:s3cret@127.0.0.1:" + std::to_string(server_.Port()) + "/missing.htm";
  ASSERT_TRUE(manager_.StartDownload("", source, withCredentials, ""));
  hooks_.SetGate(true);
  ASSERT_TRUE(WaitIdle(2));
  manager_.Shutdown();

  // The failed fetch is not delivered, but it still ended with the after-download step.
  const auto documents = hooks_.Documents();
  ASSERT_EQ(documents.size(), 1u);
  EXPECT_EQ(documents[0].title, "Linebreaks");
  EXPECT_EQ(documents[0].source, source);
  EXPECT_EQ(documents[0].url, server_.Url("/china/news"));
  EXPECT_EQ(documents[0].publicationTime, "2026-12-18 10:00:00");
  EXPECT_EQ(documents[0].body, "directory");

  std::multiset<std::string> connecting;
  int ends = 0;
  const auto messages = Messages();
  for (const auto& m : messages) {
    if (m.message == WM_JOB_CONNECTING) connecting.insert(m.text);
    if (m.message == WM_JOB_THREAD_END) ++ends;
  }
  EXPECT_EQ(connecting, (std::multiset<std::string>{server_.Url("/china/news"),
                                                    "http://reader:***@127.0.0.1:" +
                                                        std::to_string(server_.Port()) + "/missing.htm"}));
  EXPECT_EQ(ends, 2);
  // Two starts, then one count per ending job, which still includes the ending worker.
  const auto counts = Counts(messages);
  ASSERT_EQ(counts.size(), 4u);
  EXPECT_EQ(counts[0], 1);
  EXPECT_EQ(counts[1], 2);
  for (int64_t count : counts) EXPECT_GE(count, 1);
  EXPECT_EQ(manager_.RunningWorkers(), 0);
  EXPECT_FALSE(sink_.Pane(0).empty());
}

TEST_F(DownloadManagerTest, ShutdownEndsRunningWorkersAndStartsNoMore) {
  testing::SilentServer silent;
  SetThreadNumber(2);
  ASSERT_TRUE(manager_.StartDownload("", silent.Url("/a.xml"), silent.Url("/a.xml"), ""));
  ASSERT_TRUE(manager_.StartDownload("", silent.Url("/b.xml"), silent.Url("/b.xml"), ""));
  EXPECT_FALSE(manager_.StartDownload("", silent.Url("/c.xml"), silent.Url("/c.xml"), ""));
  ASSERT_TRUE(silent.WaitForConnections(2));

  manager_.Shutdown();
  EXPECT_EQ(hooks_.Ended(), 2);
  EXPECT_EQ(manager_.RunningWorkers(), 0);
  EXPECT_TRUE(hooks_.Documents().empty());
  EXPECT_FALSE(manager_.StartDownload("", server_.Url("/feed.xml"), server_.Url("/feed.xml"), ""));
  EXPECT_EQ(server_.Hits("/feed.xml"), 0);
  // No second attempt was made after the stop.
  EXPECT_EQ(silent.Connections(), 2);
}

}  // namespace
}  // namespace quorlane
