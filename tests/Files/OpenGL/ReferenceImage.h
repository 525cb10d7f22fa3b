// The harness window compared with a reference PNG under tests/data/: a
// missing or different reference fails the test and leaves the drawn image
// beside the test binary (<prefix><name>.actual.png) to look at.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/ImageDecode.h"
#include "ImageEncoders.h"
#include "common/TestDataDir.h"
#include "common/opengl/GLHarness.h"

// Flushes the batch and compares every channel of the window with
// tests/data/<folder>/<name>.png within `tolerance`.
inline void ExpectReferenceImage(const std::string& folder, const std::string& name, int tolerance) {
  Graphics::Flush();
  Image actual;
  actual.width = GLHarness_Width();
  actual.height = GLHarness_Height();
  for (int y = 0; y < actual.height; ++y) {
    for (int x = 0; x < actual.width; ++x) {
      const uint32_t pixel = GLHarness_Pixel(x, y);
      for (int c = 0; c < 4; ++c) actual.rgba.push_back(uint8_t(pixel >> (8 * c)));
    }
  }
  const std::string path = std::string(RUNNER_TEST_DATA_DIR) + "/" + folder + "/" + name + ".png";
  std::ifstream file(path, std::ios::binary);
  const Bytes png((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  int width = 0, height = 0;
  const unsigned char* expected =
      png.empty() ? nullptr : ReadPNGFile(png.data(), int(png.size()), &width, &height, false);
  int worst = png.empty() ? 256 : 0;
  if (expected != nullptr && width == actual.width && height == actual.height) {
    for (size_t i = 0; i < actual.rgba.size(); ++i)
      worst = std::max(worst, std::abs(int(actual.rgba[i]) - int(expected[i])));
  } else {
    worst = 256;
  }
  if (worst <= tolerance) return;
  const Bytes written = EncodeRGBAPNG(actual);
  std::ofstream(folder + "_" + name + ".actual.png", std::ios::binary)
      .write(reinterpret_cast<const char*>(written.data()), std::streamsize(written.size()));
  ADD_FAILURE() << path << ": largest channel difference " << worst << " (missing or unreadable: 256)";
}
