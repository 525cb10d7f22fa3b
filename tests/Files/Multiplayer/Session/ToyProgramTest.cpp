// The toy's sync test as a program of its own: a whole run ends with
// status 0, and a leaking game's mismatches reach the error stream without
// ending the run (no debugger is attached, so no trap either).
#include <gtest/gtest.h>

#include <string>

#include "tests/common/RunnerProcess.h"

namespace {

TEST(ToyProgram, AFourPlayerSyncTestOf2000FramesEndsWithStatusZero) {
  const runner_test::RunResult run = runner_test::RunProgram(std::string(TOY_SYNCTEST_EXE) + " 2000", "");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("toy sync test: 2000 frames, status 0"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("does not match"), std::string::npos) << run.output;
}

TEST(ToyProgram, ALeakingGameIsReportedAndStillEndsWithStatusZero) {
  const runner_test::RunResult run =
      runner_test::RunProgram(std::string(TOY_SYNCTEST_EXE) + " --leak 50", "");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("Checksum for frame 2 does not match saved ("), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Checksum for frame 50 does not match saved ("), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("toy sync test: 50 frames, status 0"), std::string::npos) << run.output;
}

}  // namespace
