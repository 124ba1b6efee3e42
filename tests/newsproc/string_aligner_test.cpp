// SPDX-License-Identifier: GPL-3.0-or-later
#include "newsproc/string_aligner.h"

#include <gtest/gtest.h>

#include "test_helpers.h"

namespace quorlane {
namespace {

using testing::Gb;

struct AlignCase {
  const char* name;
  std::string hyp;
  std::string ref;
  bool equal;
  int32_t common;
};

class AlignTest : public ::testing::TestWithParam<AlignCase> {};

TEST_P(AlignTest, GivesEqualityOrTheCommonLength) {
  testing::CaptureDiagnostics sink;
  CStringAligner aligner(sink);
  EXPECT_EQ(aligner.Align(GetParam().hyp, GetParam().ref), GetParam().equal);
  if (!GetParam().equal) {
    EXPECT_EQ(aligner.CommonLength(), GetParam().common);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AlignTest,
    ::testing::Values(
        AlignCase{"equal", Gb("北京今天下雪了"), Gb("北京今天下雪了"), true, 0},
        AlignCase{"eight_of_ten_in_order", Gb("北京甲天乙雪了很大啊"), Gb("北京今天下雪了很大啊"), false, 8},
        AlignCase{"order_matters", Gb("啊大很"), Gb("很大啊"), false, 1},
        AlignCase{"longer_run_holds_the_title", Gb("新华网消息北京今天下雪"), Gb("北京今天下雪"), false, 6},
        AlignCase{"empty_hyp", "", Gb("北京"), false, 0},
        AlignCase{"compares_whole_characters", "\xB1\xB1\xBE\xA9", "\xB1\xBE\xA9\xB1", false, 0}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

TEST(AlignTest, OddLengthsAreNotAllChinese) {
  testing::CaptureDiagnostics sink;
  CStringAligner aligner(sink);
  const std::string nine = Gb("北京今天") + "x";
  const std::string ten = Gb("北京今天下");
  EXPECT_FALSE(aligner.Align(nine, ten));
  EXPECT_EQ(aligner.CommonLength(), 0);
  EXPECT_TRUE(sink.Has("Error in Hyp=" + nine + ". Not all Chinese.\n"));
  EXPECT_FALSE(aligner.Align(ten, nine));
  EXPECT_EQ(aligner.CommonLength(), 0);
  EXPECT_TRUE(sink.Has("Error in Ref=" + nine + ". Not all Chinese.\n"));
}

TEST(AlignTest, ResetsTheCommonLengthOfTheLastComparison) {
  CSilentDiagnostics sink;
  CStringAligner aligner(sink);
  EXPECT_FALSE(aligner.Align(Gb("北京今天"), Gb("北京明天")));
  EXPECT_EQ(aligner.CommonLength(), 3);
  EXPECT_FALSE(aligner.Align(Gb("北京今"), "x"));
  EXPECT_EQ(aligner.CommonLength(), 0);
}

TEST(AlignTest, WithoutMemoryGivesFalseAndSaysSo) {
  testing::CaptureDiagnostics sink;
  testing::NoMemory none;
  CStringAligner aligner(sink, &none);
  EXPECT_FALSE(aligner.Align(Gb("北京今天"), Gb("北京明天")));
  EXPECT_EQ(aligner.CommonLength(), 0);
  EXPECT_TRUE(sink.Has("Error Malloc space for aanScoreMatrix!\n"));
  EXPECT_TRUE(aligner.Align(Gb("北京"), Gb("北京")));
}

}  // namespace
}  // namespace quorlane
