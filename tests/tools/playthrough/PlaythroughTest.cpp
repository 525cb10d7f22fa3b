#include <gtest/gtest.h>

#include <cstdio>

#include "tests/tools/gamebuild/StartedBundle.h"
#include "tests/tools/playthrough/PlaythroughDriver.h"

namespace {
using namespace game_bundle_test;

TEST_F(StartedBundle, ProbeBattle) {
  playthrough::Options options;
  options.afterStep = [] { StartedBundle::Mix(); };
  playthrough::Driver driver(options);
  const auto t0 = std::chrono::steady_clock::now();
  const bool ok = driver.Run();
  const auto t1 = std::chrono::steady_clock::now();
  std::printf("ok %d in %.1f s\n%s\nfailure: %s\n", ok, std::chrono::duration<double>(t1 - t0).count(),
              driver.Checkpoints().c_str(), driver.Failure().c_str());
}
}  // namespace
