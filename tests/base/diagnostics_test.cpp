// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/diagnostics.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>

namespace quorlane {
namespace {

// Standard error led into a pipe for the length of a test; Take reads what has arrived so far.
class DiagnosticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The write end stays open during the test, so a blocking read of the empty pipe would never
    // return; this way Take ends with what is there.
    ASSERT_EQ(::pipe2(pipe_, O_NONBLOCK), 0);
    saved_ = ::dup(STDERR_FILENO);
    ASSERT_GE(::dup2(pipe_[1], STDERR_FILENO), 0);
  }
  void TearDown() override {
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    ::close(pipe_[0]);
    ::close(pipe_[1]);
  }
  std::string Take() {
    std::string got;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(pipe_[0], buffer, sizeof buffer)) > 0) got.append(buffer, static_cast<size_t>(n));
    return got;
  }

  CStderrDiagnostics sink_;
  int pipe_[2] = {-1, -1};
  int saved_ = -1;
};

TEST_F(DiagnosticsTest, LinesOutsideABatchGoOutAtOnce) {
  Diagnose(sink_, "item %d\n", 1);
  EXPECT_EQ(Take(), "item 1\n");
  Diagnose(sink_, "no conversion\n");
  Diagnose(sink_, "100%% done\n");
  EXPECT_EQ(Take(), "no conversion\n100% done\n");
  const std::string longLine(1500, 'x');
  Diagnose(sink_, "%s", longLine.c_str());
  // A formatted line is cut to 1023 bytes.
  EXPECT_EQ(Take(), longLine.substr(0, 1023));
}

TEST_F(DiagnosticsTest, ABatchHoldsItsLinesUntilTheOutermostBatchEnds) {
  {
    CDiagnosticsBatch document(sink_);
    sink_.Write("a\n");
    {
      CDiagnosticsBatch inner(sink_);
      sink_.Write("b\n");
    }
    sink_.Write("c\n");
    EXPECT_EQ(Take(), "");
  }
  EXPECT_EQ(Take(), "a\nb\nc\n");
  sink_.Write("d\n");
  EXPECT_EQ(Take(), "d\n");
}

TEST_F(DiagnosticsTest, ABatchLetsItsLinesGoOnceEightKilobytesAreHeld) {
  CDiagnosticsBatch batch(sink_);
  const std::string line(1000, 'x');
  for (int i = 0; i < 8; ++i) sink_.Write(line);
  EXPECT_EQ(Take(), "");
  sink_.Write(line + "\n");
  EXPECT_EQ(Take().size(), 9 * line.size() + 1);
}

TEST_F(DiagnosticsTest, OtherThreadsLinesAreNotHeldByThisThreadsBatch) {
  CDiagnosticsBatch batch(sink_);
  sink_.Write("held\n");
  std::thread([this] { sink_.Write("worker\n"); }).join();
  EXPECT_EQ(Take(), "worker\n");
}

TEST(DiagnosticsDeathTest, HeldLinesGoOutWhenTheProgramExitsInTheMiddleOfABatch) {
  EXPECT_EXIT(
      {
        CStderrDiagnostics sink;
        CDiagnosticsBatch batch(sink);
        sink.Write("held at exit\n");
        std::exit(3);
      },
      ::testing::ExitedWithCode(3), "held at exit");
}

}  // namespace
}  // namespace quorlane
