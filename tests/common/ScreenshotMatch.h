// Compares a screenshot the runner saved with a reference image, within what
// rounding between renderers may change.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/common/PngReader.h"

namespace runner_test {

// At most this much in a channel, on at most one pixel in a thousand.
inline constexpr int kScreenshotChannelTolerance = 2;
inline constexpr double kScreenshotDifferentShare = 0.001;

// The first file called `name` anywhere under `root` (the runner saves
// screenshots in the game's save area there); empty when there is none.
inline std::filesystem::path FindFileUnder(const std::filesystem::path& root, const std::string& name) {
  if (!std::filesystem::exists(root)) return {};
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
    if (entry.path().filename() == name) return entry.path();
  return {};
}

inline ::testing::AssertionResult ScreenshotMatches(const std::string& shot, const std::string& reference) {
  PngPixels taken, expected;
  if (!ReadPngFile(shot, taken))
    return ::testing::AssertionFailure() << "cannot read the screenshot " << shot;
  if (!ReadPngFile(reference, expected))
    return ::testing::AssertionFailure() << "missing reference " << reference << "; this run's is " << shot;
  const long different = CountDifferentPixels(taken, expected, kScreenshotChannelTolerance);
  if (different < 0)
    return ::testing::AssertionFailure()
           << "sizes differ: " << taken.width << "x" << taken.height << " against " << expected.width << "x"
           << expected.height << " (" << shot << ")";
  if (double(different) > kScreenshotDifferentShare * double(taken.width) * double(taken.height))
    return ::testing::AssertionFailure() << different << " pixels differ; this run's screenshot: " << shot;
  return ::testing::AssertionSuccess();
}

}  // namespace runner_test
