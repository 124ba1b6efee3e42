// SPDX-License-Identifier: GPL-3.0-or-later
#include "retrieval/download_session.h"

#include <gtest/gtest.h>

#include "base/codepage.h"
#include "support/recording_sink.h"

namespace quorlane {
namespace {

TEST(InternetStatusTextTest, UnknownStatesAndLongNames) {
  EXPECT_EQ(InternetStatusText(42, {}), Utf8ToGb("未知状态 42"));
  EXPECT_EQ(InternetStatusText(70, {}), Utf8ToGb("正在关闭连接"));
  EXPECT_EQ(InternetStatusText(200, {}), Utf8ToGb("忙"));

  testing::RecordingStatusSink sink;
  TransferLimits limits;
  CDownloadSession session(sink, limits, nullptr);
  session.SetUrlText(std::string(600, 'u'));
  session.OnStatusCallback(internet_status::kResolvingName, std::string(600, 'n'));
  const auto texts = sink.Texts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].first, 0);
  EXPECT_EQ(texts[0].second.size(), 511u);
  EXPECT_EQ(texts[1].first, 1);
  EXPECT_EQ(texts[1].second, Utf8ToGb("连接: ") + std::string(511 - 6, 'u'));
}

}  // namespace
}  // namespace quorlane
