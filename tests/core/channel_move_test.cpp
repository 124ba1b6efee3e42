// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/codepage.h"
#include "core/commands/channel_commands.h"
#include "core/runtime/vellora_app.h"
#include "store/statements.h"
#include "support/app_insides.h"
#include "support/recording_sink.h"
#include "support/temp_dir.h"

namespace quorlane {
namespace {

// Moving channels between directories through the runtime, which reloads the tree after each.
class ChannelMoveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const auto& [name, id] :
         {std::pair<std::string, std::string>{"国际", "00000001"}, {"体育", "00000002"}}) {
      ASSERT_TRUE(AddDirectory(Inside().channels, Inside().locks.database, Utf8ToGb(name), id, "00000000"));
    }
    Channel("http://h/x.xml", "新闻", "00000000");
    Channel("http://h/w.xml", "新闻", "00000002");
    Channel("http://h/y.xml", "球赛", "00000002");
    // An imported channel names no directory (NULL): it stands at the top level.
    ASSERT_TRUE(ImportChannel(Inside().channels, Inside().locks.database, "http://h/n.xml", "导入"));
    ASSERT_TRUE(app.ReloadChannelTree().Ok());
  }
  CVelloraApp::Parts& Inside() { return InsideOf(app); }
  void Channel(const std::string& url, const std::string& name, const std::string& directory) {
    ASSERT_TRUE(AddChannel(Inside().channels, Inside().locks.database, url, Utf8ToGb(name), directory));
  }
  // The directory names of every tree row of the channel, in tree order, joined by "/".
  std::vector<std::string> Places(const std::string& url) {
    std::vector<std::string> places;
    for (const ChannelEntry& entry : app.Views().channels.CopyAll()) {
      if (entry.address != url) continue;
      std::string place;
      for (const std::string& directory : entry.directories) place += "/" + GbToUtf8(directory);
      places.push_back(place);
    }
    return places;
  }

  testing::TempDir dir;
  CMemoryProfile profile;
  testing::RecordingStatusSink sink;
  CSilentDiagnostics diagnostics;
  CVelloraApp app{
      profile, sink, {.folder = {dir.path(), true}, .programPath = "", .diagnostics = &diagnostics}};
};

TEST_F(ChannelMoveTest, AMoveKeepsTheDuplicateRulesOfTheChannelDialog) {
  struct Case {
    std::string url;
    int to;
    std::optional<int> from;
    MoveStatus status;
    std::vector<std::string> places;  // of url afterwards
  };
  const std::vector<Case> cases = {
      {"http://h/x.xml", 1, std::nullopt, MoveStatus::kMoved, {"/国际"}},
      {"http://h/x.xml", 1, std::nullopt, MoveStatus::kMoved, {"/国际"}},      // already there
      {"http://h/x.xml", 2, std::nullopt, MoveStatus::kDuplicate, {"/国际"}},  // 体育 has a 新闻
      {"http://h/y.xml", 1, std::nullopt, MoveStatus::kMoved, {"/国际"}},
      {"http://h/y.xml", 0, std::nullopt, MoveStatus::kMoved, {""}},
      {"http://h/n.xml", 1, std::nullopt, MoveStatus::kMoved, {"/国际"}},  // from NULL
      {"http://h/x.xml", 9, std::nullopt, MoveStatus::kNoDirectory, {"/国际"}},
      {"http://h/none.xml", 1, std::nullopt, MoveStatus::kNoChannel, {}},
      {"http://h/x.xml", 0, 2, MoveStatus::kNoChannel, {"/国际"}},  // not in 体育
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url + " to " + std::to_string(c.to));
    EXPECT_EQ(app.MoveChannel(c.url, c.to, c.from).status, c.status);
    EXPECT_EQ(Places(c.url), c.places);
  }
  // A name taken in the directory refuses the move as an address does.
  EXPECT_EQ(app.MoveChannel("http://h/n.xml", 0).status, MoveStatus::kMoved);
  EXPECT_EQ(app.MoveChannel("http://h/x.xml", 0, 1).status, MoveStatus::kMoved);
  EXPECT_EQ(app.MoveChannel("http://h/w.xml", 0).status, MoveStatus::kDuplicate);  // a 新闻 stands there
}

TEST_F(ChannelMoveTest, AChannelInSeveralDirectoriesNeedsTheOneItLeaves) {
  Channel("http://h/y.xml", "球赛", "00000001");
  ASSERT_TRUE(app.ReloadChannelTree().Ok());
  ASSERT_EQ(Places("http://h/y.xml").size(), 2u);
  EXPECT_EQ(app.MoveChannel("http://h/y.xml", 0).status, MoveStatus::kAmbiguous);
  EXPECT_EQ(app.MoveChannel("http://h/y.xml", 0, 2).status, MoveStatus::kMoved);
  std::vector<std::string> places = Places("http://h/y.xml");
  std::sort(places.begin(), places.end());
  EXPECT_EQ(places, (std::vector<std::string>{"", "/国际"}));
  // Into the directory where it stands already under the same address: a duplicate.
  EXPECT_EQ(app.MoveChannel("http://h/y.xml", 1, 0).status, MoveStatus::kDuplicate);
  EXPECT_FALSE(DescribeMoveFailure({MoveStatus::kAmbiguous, {}}).empty());
}

}  // namespace
}  // namespace quorlane
