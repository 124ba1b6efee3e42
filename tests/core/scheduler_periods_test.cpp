// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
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

constexpr auto kDeadline = 20s;
constexpr int kTicksPerMinute = 600;  // the ticks are the scheduler's clock

// The automatic refresh of channels that have a period of their own, beside those that follow
// "DownPeriod": the test plays the user-interface thread, ticks, and notes at which tick each
// channel is handed over, letting every download end before the next tick.
class SchedulerPeriodsTest : public ::testing::Test {
 protected:
  struct HandOver {
    int tick;
    std::string channel;
  };

  SchedulerPeriodsTest() {
    server.Get(R"(/\w+\.xml)", [](const httplib::Request&, httplib::Response& response) {
      response.set_content("<?xml version=\"1.0\"?><rss version=\"2.0\"><channel/></rss>", "text/xml");
    });
    server.Start();
  }

  void Start(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      ASSERT_TRUE(
          AddChannel(InsideOf(app).channels, InsideOf(app).locks.database, Url(name), name, "00000000"));
    }
    ASSERT_TRUE(app.ReloadChannelTree().Ok());
    app.ShowAllNews();
    InsideOf(app).loader.Wait();
    ASSERT_TRUE(app.Ready());
  }
  void OwnPeriod(const std::string& name, std::optional<int> minutes) {
    ASSERT_EQ(app.SetChannelOptions(Url(name), {minutes, std::nullopt}).status, OptionsStatus::kSaved);
  }
  std::string Url(const std::string& name) const { return server.Url("/" + name + ".xml"); }

  // Ticks count times; each channel job a tick hands over is noted and run to its end.
  void Ticks(int count) {
    for (int i = 0; i < count; ++i) {
      ++tick_;
      app.SchedulerTick();
      {
        CLockGuard queue(InsideOf(app).locks.queue);
        const JobQueue& jobs = InsideOf(app).downloads.Jobs(queue);
        for (size_t job = 0; job < jobs.Size(); ++job) {
          const std::string& url = jobs.At(job).url;
          handed_.push_back({tick_, url.substr(url.rfind('/') + 1, url.size() - url.rfind('/') - 5)});
        }
      }
      app.JobQueueTick();
      ASSERT_TRUE(WaitFor([&] { return InsideOf(app).scheduler.RefreshAllEnabled(); }));
    }
  }
  static bool WaitFor(const std::function<bool()>& done) { return testing::WaitUntil(done, kDeadline); }
  // The ticks at which the channel was handed over.
  std::vector<int> TicksOf(const std::string& channel) const {
    std::vector<int> ticks;
    for (const HandOver& handOver : handed_) {
      if (handOver.channel == channel) ticks.push_back(handOver.tick);
    }
    return ticks;
  }

  testing::TempDir dir;
  CMemoryProfile profile;
  testing::RecordingStatusSink sink;
  CSilentDiagnostics diagnostics;
  testing::LocalHttpServer server;
  CVelloraApp app{
      profile, sink, {.folder = {dir.path(), true}, .programPath = "", .diagnostics = &diagnostics}};
  int tick_ = 0;
  std::vector<HandOver> handed_;
};

TEST_F(SchedulerPeriodsTest, AShorterOwnPeriodFetchesItsChannelAloneAndLeavesTheGlobalCycleAsItWas) {
  WriteSetting(profile, settings::kAutomatic, 1);
  Start({"a", "b", "c"});
  OwnPeriod("c", 1);
  Ticks(10 * kTicksPerMinute + 10);

  // The first cycle takes every channel in turn, one a tick.
  const std::vector<int> a = TicksOf("a"), b = TicksOf("b"), c = TicksOf("c");
  ASSERT_EQ(a.size(), 2u);
  ASSERT_EQ(b.size(), 2u);
  ASSERT_GE(c.size(), 10u);
  EXPECT_EQ(b[0], a[0] + 1);
  EXPECT_EQ(c[0], b[0] + 1);
  // c comes again a minute after each of its hand-overs; the global period still counts from the
  // first cycle's last hand-over, undisturbed by c's, and its cycle leaves c out.
  for (size_t i = 1; i < 10; ++i) EXPECT_EQ(c[i] - c[i - 1], kTicksPerMinute) << i;
  EXPECT_EQ(a[1] - c[0], 10 * kTicksPerMinute + 2);  // after c, which was due at the same tick
  EXPECT_EQ(b[1], a[1] + 1);
  EXPECT_EQ(c[10], c[9] + kTicksPerMinute + 1);  // queued first, handed over the tick after the fill
  EXPECT_EQ(server.Hits("/a.xml"), 2);
  EXPECT_EQ(server.Hits("/c.xml"), static_cast<int>(c.size()));
}

TEST_F(SchedulerPeriodsTest, ALongerOwnPeriodSkipsGlobalCyclesAndRefreshAllTakesEveryChannel) {
  WriteSetting(profile, settings::kAutomatic, 1);
  Start({"a", "b"});
  OwnPeriod("b", 25);
  Ticks(25 * kTicksPerMinute + 10);
  const std::vector<int> a = TicksOf("a"), b = TicksOf("b");
  ASSERT_EQ(a.size(), 3u);  // the first cycle, and after 10 and 20 minutes
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(b[1] - b[0], 25 * kTicksPerMinute);

  handed_.clear();
  app.RefreshAll();
  Ticks(5);
  EXPECT_EQ(TicksOf("a").size(), 1u);
  EXPECT_EQ(TicksOf("b").size(), 1u);

  // Back to the global period: b goes with the cycles again.
  OwnPeriod("b", std::nullopt);
  handed_.clear();
  Ticks(10 * kTicksPerMinute + 5);
  EXPECT_EQ(TicksOf("a").size(), 1u);
  EXPECT_EQ(TicksOf("b").size(), 1u);
}

TEST_F(SchedulerPeriodsTest, OwnPeriodsWaitWhileTheAutomaticRefreshIsOff) {
  Start({"a"});
  OwnPeriod("a", 1);
  Ticks(2 * kTicksPerMinute);
  EXPECT_TRUE(handed_.empty());
  app.RefreshAll();
  Ticks(5);
  EXPECT_EQ(TicksOf("a").size(), 1u);
}

}  // namespace
}  // namespace quorlane
