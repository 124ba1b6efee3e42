// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/runtime/scheduler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/settings.h"
#include "core/runtime/vellora_app.h"
#include "store/statements.h"
#include "support/app_insides.h"
#include "support/http_server.h"
#include "support/recording_sink.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

namespace quorlane {
namespace {

using namespace std::chrono_literals;

// No wait of a test, and no held answer of the server, outlasts this.
constexpr auto kDeadline = 20s;
// "正在下载..." in GB2312.
constexpr std::string_view kDownloading = "\xD5\xFD\xD4\xDA\xCF\xC2\xD4\xD8...";
constexpr std::string_view kEmptyFeed = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel/></rss>";
constexpr int kArticles = 10;
constexpr int kTicksPerMinute = 600;

TransferLimits ShortLimits() {
  TransferLimits limits;
  limits.connectTimeout = 2s;
  limits.lowSpeedTime = 10s;
  limits.totalTimeout = 15s;
  limits.retryPause = 10ms;
  return limits;
}

std::string ArticlePath(int index) { return "/article" + std::to_string(index) + ".htm"; }

// Answers held back by the server until the test opens the gate.
class Gate {
 public:
  void Hold(const std::string& path) {
    std::lock_guard lock(mutex_);
    held_.insert(path);
  }
  void Open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  void Pass(const std::string& path) {
    std::unique_lock lock(mutex_);
    if (held_.count(path) != 0) changed_.wait_for(lock, kDeadline, [this] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::set<std::string> held_;
  bool open_ = false;
};

// A runtime over a temporary data folder whose channels are feeds on a local server; the test
// plays the user-interface thread and drives both ticks itself.
class SchedulerTest : public ::testing::Test {
 protected:
  SchedulerTest() {
    server.Get(R"(/\w+\.xml)", [this](const httplib::Request& request, httplib::Response& response) {
      gate.Pass(request.path);
      response.set_content(FeedBody(request.path), "text/xml");
    });
    server.Get(R"(/article\d+\.htm)", [this](const httplib::Request& request, httplib::Response& response) {
      gate.Pass(request.path);
      response.set_content("<html><body>" + request.path + "</body></html>", "text/html");
    });
    server.Start();
  }
  ~SchedulerTest() override { gate.Open(); }

  // Subscribes the channels (each served as /NAME.xml), in this order.
  void Subscribe(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      ASSERT_TRUE(
          AddChannel(InsideOf(app).channels, InsideOf(app).locks.database, Url(name), name, "00000000"));
    }
    ASSERT_TRUE(app.ReloadChannelTree().Ok());
  }
  // The first list load, which makes the runtime ready.
  void FirstLoad() {
    app.ShowAllNews();
    InsideOf(app).loader.Wait();
    ASSERT_TRUE(app.Ready());
  }
  void Start(const std::vector<std::string>& names) {
    Subscribe(names);
    FirstLoad();
  }

  std::string Url(const std::string& name) const { return server.Url("/" + name + ".xml"); }
  int Hits(const std::string& name) const { return server.Hits("/" + name + ".xml"); }
  int ArticleHits() const {
    int hits = 0;
    for (int i = 0; i < kArticles; ++i) hits += server.Hits(ArticlePath(i));
    return hits;
  }

  // A feed of short items, each of which needs its article page.
  std::string ArticleFeed(int count) const {
    std::string items;
    for (int i = 0; i < count; ++i) {
      items += "<item><title>story " + std::to_string(i) + "</title><link>" + server.Url(ArticlePath(i)) +
               "</link><description>short</description></item>";
    }
    return "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel>" + items + "</channel></rss>";
  }
  void SetFeed(const std::string& name, std::string body) {
    std::lock_guard lock(feedsMutex);
    feeds["/" + name + ".xml"] = std::move(body);
  }
  std::string FeedBody(const std::string& path) {
    std::lock_guard lock(feedsMutex);
    const auto it = feeds.find(path);
    return it == feeds.end() ? std::string(kEmptyFeed) : it->second;
  }

  // Both ticks, as the two timers fire one after the other.
  void Tick() {
    app.SchedulerTick();
    app.JobQueueTick();
  }
  void Ticks(int count) {
    for (int i = 0; i < count; ++i) Tick();
  }
  // Ticks until done holds; a short pause between ticks lets the workers get on.
  bool TickUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + kDeadline;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      Tick();
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }
  static bool WaitFor(const std::function<bool()>& done) { return testing::WaitUntil(done, kDeadline); }
  // Nothing waits and no worker runs.
  bool Idle() { return Scheduler().RefreshAllEnabled(); }
  bool CycleEnded() { return !Scheduler().RefreshRequested() && Idle(); }
  // Ticks from now until a cycle fills the channel queue; 0 when none does within limit ticks.
  int TicksUntilFill(int limit) {
    for (int tick = 1; tick <= limit; ++tick) {
      Tick();
      if (Scheduler().ChannelQueueSize() > 0) return tick;
    }
    return 0;
  }

  size_t WaitingJobs() {
    CLockGuard queue(InsideOf(app).locks.queue);
    return InsideOf(app).downloads.Jobs(queue).Size();
  }
  int Row(const std::string& name) {
    CReportModel& tree = app.Views().channelTree;
    for (int row = 0; row < tree.RowCount(); ++row) {
      if (tree.Text(row, tree_column::kName) == name) return row;
    }
    return -1;
  }
  std::string Status(const std::string& name) {
    return app.Views().channelTree.Text(Row(name), tree_column::kStatus);
  }
  std::vector<std::string> FeedRequests() const {
    std::vector<std::string> paths;
    for (const testing::RecordedRequest& request : server.Requests()) {
      if (request.path.ends_with(".xml")) paths.push_back(request.path);
    }
    return paths;
  }

  CScheduler& Scheduler() { return InsideOf(app).scheduler; }

  testing::TempDir dir;
  CMemoryProfile profile;
  testing::RecordingStatusSink sink;
  Gate gate;
  // Holds whoever reads the clock while "now" is held: a list load reads it before it reads
  // the store, so a test can keep a load running without holding any of the shared locks.
  Gate clock;
  CSilentDiagnostics diagnostics;
  // What the handlers read outlives the server.
  std::mutex feedsMutex;
  std::map<std::string, std::string> feeds;
  testing::LocalHttpServer server;
  CVelloraApp app{profile,
                  sink,
                  {.folder = {dir.path(), true},
                   .programPath = "",
                   .limits = ShortLimits(),
                   .now =
                       [this] {
                         clock.Pass("now");
                         return CurrentTimeValue();
                       },
                   .diagnostics = &diagnostics}};
};

TEST_F(SchedulerTest, ManualModeWaitsForRefreshAllThenDownloadsEachChannelOnceInTurn) {
  gate.Hold("/a.xml");
  Start({"a", "b", "c"});
  Ticks(20);
  EXPECT_EQ(Scheduler().ChannelQueueSize(), 0u);
  EXPECT_TRUE(FeedRequests().empty());

  Scheduler().RefreshAll();
  ASSERT_TRUE(TickUntil([&] { return Hits("a") == 1; }));
  // While the first channel's answer is held back, the others wait in the channel queue.
  Ticks(20);
  EXPECT_EQ(Scheduler().ChannelQueueSize(), 2u);
  EXPECT_EQ(Hits("b") + Hits("c"), 0);

  gate.Open();
  ASSERT_TRUE(TickUntil([&] { return CycleEnded(); }));
  EXPECT_EQ(FeedRequests(), (std::vector<std::string>{"/a.xml", "/b.xml", "/c.xml"}));
  Ticks(20);
  EXPECT_EQ(FeedRequests().size(), 3u);
  EXPECT_EQ(Scheduler().ChannelQueueSize(), 0u);
}

// A front end's tick loop waits for the tray's stop, which comes once no worker runs: the one tick
// after it hands the next channel over, so no tick is spent waiting between channels.
TEST_F(SchedulerTest, TheTickAfterTheLastDownloadEndsHandsOverTheNextChannel) {
  const auto stops = [&] {
    const std::vector<int> events = sink.TrayEvents();
    return std::count_if(events.begin(), events.end(), [](int icon) { return icon >= 0; });
  };
  Start({"a", "b", "c"});
  Scheduler().RefreshAll();
  app.SchedulerTick();  // fills the channel queue
  for (const std::string name : {"a", "b", "c"}) {
    SCOPED_TRACE(name);
    const auto before = stops();
    Tick();
    ASSERT_TRUE(server.WaitForHits("/" + name + ".xml", 1));
    ASSERT_TRUE(WaitFor([&] { return stops() > before; }));
    EXPECT_EQ(FeedRequests().size(), static_cast<size_t>(name[0] - 'a' + 1));
  }
  Tick();
  EXPECT_TRUE(CycleEnded());
  EXPECT_EQ(FeedRequests(), (std::vector<std::string>{"/a.xml", "/b.xml", "/c.xml"}));
}

// The desktop hears the tray's stop and hands the next channel over at once, without a tick:
// the period's counter is left to the ticks.
TEST_F(SchedulerTest, DownloadsIdleHandsOverTheNextChannelWithoutCountingATick) {
  const auto stops = [&] {
    const std::vector<int> events = sink.TrayEvents();
    return std::count_if(events.begin(), events.end(), [](int icon) { return icon >= 0; });
  };
  WriteSetting(profile, settings::kAutomatic, 1);
  Start({"a", "b", "c"});
  app.DownloadsIdle();  // no cycle yet: nothing to hand over
  EXPECT_TRUE(FeedRequests().empty());
  Tick();  // the first cycle fills the channel queue
  ASSERT_EQ(Scheduler().ChannelQueueSize(), 3u);
  const int64_t counter = Scheduler().Counter();
  for (const std::string name : {"a", "b", "c"}) {
    SCOPED_TRACE(name);
    const auto before = stops();
    app.DownloadsIdle();
    ASSERT_TRUE(server.WaitForHits("/" + name + ".xml", 1));
    ASSERT_TRUE(WaitFor([&] { return stops() > before; }));
  }
  EXPECT_EQ(FeedRequests(), (std::vector<std::string>{"/a.xml", "/b.xml", "/c.xml"}));
  EXPECT_EQ(Scheduler().Counter(), counter);
  EXPECT_EQ(Scheduler().ChannelQueueSize(), 0u);
}

TEST_F(SchedulerTest, EmptyOrUnreadableChannelTableEndsTheCycleAtTheNextTick) {
  Start({});
  for (const bool dropped : {false, true}) {
    SCOPED_TRACE(dropped);
    if (dropped) {
      CLockGuard database(InsideOf(app).locks.database);
      InsideOf(app).channels.Executor().Execute("drop table channels");
    }
    Scheduler().RefreshAll();
    Tick();
    EXPECT_EQ(Scheduler().ChannelQueueSize(), 0u);
    EXPECT_TRUE(Scheduler().RefreshRequested());
    Tick();
    EXPECT_FALSE(Scheduler().RefreshRequested());
  }
  EXPECT_TRUE(FeedRequests().empty());
}

TEST_F(SchedulerTest, StatusColumnAndRefreshAllFollowTheHandedOverChannel) {
  gate.Hold("/a.xml");
  Start({"a", "b"});
  EXPECT_TRUE(Scheduler().RefreshAllEnabled());
  Scheduler().RefreshAll();
  EXPECT_EQ(sink.TrayEvents(), std::vector<int>{-1});
  app.SchedulerTick();  // fills the channel queue
  app.SchedulerTick();  // hands a over
  EXPECT_EQ(WaitingJobs(), 1u);
  EXPECT_EQ(sink.TrayEvents(), (std::vector<int>{-1, -1}));
  EXPECT_FALSE(Scheduler().RefreshAllEnabled());
  EXPECT_TRUE(Scheduler().StopEnabled());
  EXPECT_EQ(Status("a"), kDownloading);
  EXPECT_EQ(Status("b"), "");

  app.JobQueueTick();  // a worker now waits for the held answer
  ASSERT_TRUE(server.WaitForHits("/a.xml", 1));
  EXPECT_EQ(WaitingJobs(), 0u);
  EXPECT_FALSE(Scheduler().RefreshAllEnabled());
  Tick();
  EXPECT_EQ(Status("a"), kDownloading);

  gate.Open();
  ASSERT_TRUE(TickUntil([&] { return Hits("b") == 1 && CycleEnded(); }));
  Tick();
  EXPECT_TRUE(Scheduler().RefreshAllEnabled());
  EXPECT_EQ(Status("a"), "");
  EXPECT_EQ(Status("b"), "");
}

TEST_F(SchedulerTest, AutomaticModeWaitsTheDownPeriodInTicksAfterTheLastHandOver) {
  WriteSetting(profile, settings::kAutomatic, 1);
  Start({"a", "b"});
  Tick();  // the first cycle starts right after the first list load
  EXPECT_EQ(Scheduler().ChannelQueueSize(), 2u);

  // The period in effect when a cycle's last channel is handed over sets the wait after it;
  // a change made while the cycle runs does not disturb the cycle.
  for (const int period : {10, 11}) {
    SCOPED_TRACE(period);
    ASSERT_TRUE(TickUntil([&] { return Scheduler().ChannelQueueSize() == 1; }));
    WriteSetting(profile, settings::kDownPeriod, period);
    ASSERT_TRUE(TickUntil([&] { return Scheduler().ChannelQueueSize() == 0; }));
    EXPECT_EQ(Scheduler().Counter(), 0);
    EXPECT_EQ(TicksUntilFill(period * kTicksPerMinute + 10), period * kTicksPerMinute);
    EXPECT_EQ(Scheduler().Counter(), 0);
  }
  ASSERT_TRUE(WaitFor([&] { return Idle(); }));
  EXPECT_EQ(Hits("a"), 2);
  EXPECT_EQ(Hits("b"), 2);
}

TEST_F(SchedulerTest, NothingStartsBeforeTheFirstListLoadEnds) {
  WriteSetting(profile, settings::kAutomatic, 1);
  Subscribe({"a", "b"});
  Scheduler().RefreshChannel(Row("a"));
  Ticks(20);
  EXPECT_EQ(Scheduler().Counter(), -1);
  EXPECT_EQ(WaitingJobs(), 1u);
  EXPECT_TRUE(FeedRequests().empty());

  WriteSetting(profile, settings::kAutomatic, 0);
  FirstLoad();
  ASSERT_TRUE(TickUntil([&] { return Hits("a") == 1 && Idle(); }));
  Ticks(20);
  EXPECT_EQ(FeedRequests(), std::vector<std::string>{"/a.xml"});
}

TEST_F(SchedulerTest, SwitchToAutomaticBeforeAnyCycleStartsOneAtTheNextTick) {
  Start({"a", "b"});
  Ticks(20);
  EXPECT_EQ(Scheduler().Counter(), -1);
  EXPECT_EQ(Scheduler().ChannelQueueSize(), 0u);
  WriteSetting(profile, settings::kAutomatic, 1);
  Tick();
  EXPECT_EQ(Scheduler().ChannelQueueSize(), 2u);
  ASSERT_TRUE(TickUntil([&] { return Hits("a") == 1 && Hits("b") == 1 && Idle(); }));
}

TEST_F(SchedulerTest, SwitchToAutomaticAfterACycleWaitsForTheCounterToReachThePeriod) {
  Start({"a"});
  Scheduler().RefreshAll();
  ASSERT_TRUE(TickUntil([&] { return Hits("a") == 1 && CycleEnded(); }));
  // Manual mode stops counting once the cycle has ended.
  const int32_t counter = Scheduler().Counter();
  Ticks(20);
  EXPECT_EQ(Scheduler().Counter(), counter);

  WriteSetting(profile, settings::kAutomatic, 1);
  const int period = ReadSetting(profile, settings::kDownPeriod) * kTicksPerMinute;
  EXPECT_EQ(TicksUntilFill(period + 10), period - counter / 100);
}

TEST_F(SchedulerTest, NextChannelWaitsForEveryArticleOfTheOneBefore) {
  WriteSetting(profile, settings::kThreadNumber, 1);
  WriteSetting(profile, settings::kRssMinLenEnable, 1);
  SetFeed("news", ArticleFeed(kArticles));
  Start({"news", "next"});

  Scheduler().RefreshAll();
  int articlesWhenNextHandedOver = -1;
  ASSERT_TRUE(TickUntil([&] {
    if (articlesWhenNextHandedOver < 0 && Status("next") == kDownloading)
      articlesWhenNextHandedOver = ArticleHits();
    return CycleEnded() && Hits("next") == 1;
  }));
  EXPECT_EQ(articlesWhenNextHandedOver, kArticles);
  for (int i = 0; i < kArticles; ++i) EXPECT_EQ(server.Hits(ArticlePath(i)), 1) << i;
  // The second channel came after the last article page.
  EXPECT_EQ(server.Requests().back().path, "/next.xml");
}

TEST_F(SchedulerTest, CycleDueWhileArticlesWaitStartsOnceTheyHaveFinished) {
  WriteSetting(profile, settings::kAutomatic, 1);
  WriteSetting(profile, settings::kThreadNumber, 1);
  WriteSetting(profile, settings::kRssMinLenEnable, 1);
  SetFeed("news", ArticleFeed(2));
  gate.Hold(ArticlePath(0));
  gate.Hold(ArticlePath(1));
  Start({"news"});
  ASSERT_TRUE(TickUntil([&] { return ArticleHits() == 1; }));
  EXPECT_EQ(WaitingJobs(), 1u);  // the other article waits for the only worker
  // The period runs out while the job waits; the cycle cannot fill yet.
  EXPECT_EQ(TicksUntilFill(10 * kTicksPerMinute + 10), 0);

  gate.Open();
  ASSERT_TRUE(WaitFor([&] {
    app.JobQueueTick();
    return ArticleHits() == 2 && Idle();
  }));
  app.SchedulerTick();
  EXPECT_EQ(Scheduler().ChannelQueueSize(), 1u);
}

TEST_F(SchedulerTest, StopDuringACycleDropsTheRemainingChannels) {
  gate.Hold("/a.xml");
  Start({"a", "b", "c"});
  Scheduler().RefreshAll();
  ASSERT_TRUE(TickUntil([&] { return Hits("a") == 1; }));
  EXPECT_EQ(Scheduler().ChannelQueueSize(), 2u);
  Scheduler().Stop();
  EXPECT_EQ(Scheduler().ChannelQueueSize(), 0u);
  EXPECT_TRUE(Scheduler().RefreshRequested());
  Tick();  // manual mode falls idle at once, with the running worker still busy
  EXPECT_FALSE(Scheduler().RefreshRequested());

  gate.Open();
  ASSERT_TRUE(TickUntil([&] { return Idle(); }));
  Ticks(20);
  EXPECT_EQ(FeedRequests(), (std::vector<std::string>{"/a.xml"}));
}

TEST_F(SchedulerTest, RefreshChannelInManualModeLeavesItsEntryForTheNextRefreshAll) {
  Start({"a", "b", "c"});
  Scheduler().RefreshChannel(Row("b"));
  Scheduler().RefreshChannel(Row("b"));  // already waiting: nothing more
  EXPECT_EQ(WaitingJobs(), 1u);
  EXPECT_EQ(Scheduler().ChannelQueueSize(), 1u);
  EXPECT_EQ(Status("b"), kDownloading);
  EXPECT_FALSE(Scheduler().RefreshAllEnabled());

  ASSERT_TRUE(TickUntil([&] { return Hits("b") == 1 && Idle(); }));
  Ticks(20);
  EXPECT_EQ(FeedRequests(), (std::vector<std::string>{"/b.xml"}));
  EXPECT_EQ(Scheduler().ChannelQueueSize(), 1u);
  EXPECT_EQ(Status("b"), "");

  Scheduler().RefreshAll();
  ASSERT_TRUE(TickUntil([&] { return Hits("b") == 2 && CycleEnded(); }));
  Ticks(20);
  EXPECT_EQ(FeedRequests(), (std::vector<std::string>{"/b.xml", "/b.xml"}));
  EXPECT_EQ(Scheduler().ChannelQueueSize(), 0u);
}

TEST_F(SchedulerTest, RefreshChannelInAutomaticModeHandsItOverAgainAndRestartsThePeriod) {
  WriteSetting(profile, settings::kAutomatic, 1);
  Start({"a", "b"});
  ASSERT_TRUE(TickUntil([&] { return Hits("a") == 1 && Hits("b") == 1 && Idle(); }));
  Tick();
  EXPECT_GT(Scheduler().Counter(), 0);

  Scheduler().RefreshChannel(Row("a"));
  // Each scheduler tick is looked at before the job-queue tick can start what it handed over.
  ASSERT_TRUE(WaitFor([&] {
    app.SchedulerTick();
    if (Scheduler().ChannelQueueSize() == 0) return true;
    app.JobQueueTick();
    return false;
  }));
  // The second hand-over came only after the refreshed channel had been downloaded.
  EXPECT_EQ(Hits("a"), 2);
  EXPECT_EQ(WaitingJobs(), 1u);
  EXPECT_EQ(Scheduler().Counter(), 0);
  ASSERT_TRUE(TickUntil([&] { return Hits("a") == 3 && Idle(); }));
  EXPECT_EQ(Hits("b"), 1);
}

TEST_F(SchedulerTest, ListLoadPausesBothTicksWithoutLosingAJob) {
  Start({"a", "b", "c"});
  Scheduler().RefreshAll();
  app.SchedulerTick();  // fills the channel queue
  app.SchedulerTick();  // hands a over
  ASSERT_EQ(WaitingJobs(), 1u);
  {
    // A load held at its clock keeps running.
    clock.Hold("now");
    app.LoadNewsList(std::nullopt);
    ASSERT_TRUE(WaitFor([&] { return InsideOf(app).loader.Loading(); }));
    const int32_t counter = Scheduler().Counter();
    Ticks(20);
    EXPECT_EQ(WaitingJobs(), 1u);
    EXPECT_EQ(Scheduler().ChannelQueueSize(), 2u);
    EXPECT_EQ(Scheduler().Counter(), counter);
    EXPECT_TRUE(FeedRequests().empty());
    clock.Open();
  }
  InsideOf(app).loader.Wait();
  ASSERT_TRUE(TickUntil([&] { return CycleEnded(); }));
  EXPECT_EQ(FeedRequests(), (std::vector<std::string>{"/a.xml", "/b.xml", "/c.xml"}));
}

// With ChannelsAtOnce 8 a tick hands over up to 8 channels, as many as workers are free; while
// the first answers are held back, workers that come free take the next channels.
class SchedulerAtOnceTest : public SchedulerTest {
 protected:
  void RefreshHeld(int threads, size_t firstTick) {
    constexpr int kChannels = 12;
    WriteSetting(profile, settings::kChannelsAtOnce, 8);
    WriteSetting(profile, settings::kThreadNumber, threads);
    std::vector<std::string> names;
    for (int i = 0; i < kChannels; ++i) {
      names.push_back("c" + std::to_string(i));
      gate.Hold("/" + names.back() + ".xml");
    }
    Start(names);
    Scheduler().RefreshAll();
    app.SchedulerTick();  // fills the channel queue
    app.SchedulerTick();  // hands the first channels over
    EXPECT_EQ(WaitingJobs(), firstTick);
    EXPECT_EQ(Scheduler().ChannelQueueSize(), kChannels - firstTick);
    for (size_t i = 0; i < names.size(); ++i) {
      EXPECT_EQ(Status(names[i]), i < firstTick ? kDownloading : "") << i;
    }
    app.JobQueueTick();  // starts all of them in one tick
    EXPECT_EQ(WaitingJobs(), 0u);
    EXPECT_EQ(InsideOf(app).downloads.RunningWorkers(), static_cast<int>(firstTick));

    ASSERT_TRUE(TickUntil([&] { return static_cast<int>(FeedRequests().size()) == threads; }));
    Ticks(20);
    EXPECT_EQ(static_cast<int>(FeedRequests().size()), threads);
    EXPECT_EQ(InsideOf(app).downloads.RunningWorkers(), threads);
    EXPECT_EQ(Scheduler().ChannelQueueSize(), static_cast<size_t>(kChannels - threads));

    gate.Open();
    ASSERT_TRUE(TickUntil([&] { return CycleEnded(); }));
    for (const std::string& name : names) EXPECT_EQ(Hits(name), 1) << name;
  }
};

TEST_F(SchedulerAtOnceTest, MoreWorkersThanChannelsAtOnce) { RefreshHeld(10, 8); }
TEST_F(SchedulerAtOnceTest, FewerWorkersThanChannelsAtOnce) { RefreshHeld(3, 3); }

}  // namespace
}  // namespace quorlane
