// SPDX-License-Identifier: GPL-3.0-or-later
#include "retrieval/worker_count.h"

#include <gtest/gtest.h>

#include "support/capture_diagnostics.h"

namespace quorlane {
namespace {

TEST(WorkerCountTest, ReservesUpToTheLimitAndTakesPlacesBack) {
  testing::CaptureDiagnostics diagnostics;
  CWorkerCount workers(diagnostics);
  EXPECT_EQ(workers.Reserve(2), 1);
  EXPECT_EQ(workers.Reserve(2), 2);
  EXPECT_FALSE(workers.Reserve(2));
  workers.Release();
  EXPECT_EQ(workers.Running(), 1);
  EXPECT_EQ(workers.Reserve(2), 2);
  EXPECT_TRUE(diagnostics.Lines().empty());
}

// A worker given back twice is a fault of its caller: it is told, and the count that limits
// the workers neither goes below zero nor lets one more worker run than the limit allows.
TEST(WorkerCountTest, AReleaseWithoutAReservationIsReportedAndCountsNothing) {
  testing::CaptureDiagnostics diagnostics;
  CWorkerCount workers(diagnostics);
  ASSERT_EQ(workers.Reserve(1), 1);
  workers.Release();
  workers.Release();
  EXPECT_EQ(workers.Running(), 0);
  EXPECT_EQ(diagnostics.Lines(),
            std::vector<std::string>{"CWorkerCount : a worker was released that was never counted\n"});
  EXPECT_EQ(workers.Reserve(1), 1);
  EXPECT_FALSE(workers.Reserve(1));
}

}  // namespace
}  // namespace quorlane
