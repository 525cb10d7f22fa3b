// Cleaning and stretching a CPU bitmap as run-time sprites do (background
// removal with boundary colouring, edge smoothing, nearest stretch) against
// stb_image_resize scaling the same 2048 x 2048 image to the same size.
// Both copy the source first, as a sprite frame is cleaned from its own copy.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "Files/Graphics/Bitmap32.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb/stb_image_resize.h>
#pragma GCC diagnostic pop

namespace {

constexpr int kSide = 2048;
constexpr int kTarget = 3072;

// A shape on a magenta background (the bottom-left colour): a ring of
// colours with a hole, so every cleaning step has edges to work on.
const CBitmap32& Source() {
  static const CBitmap32 image = [] {
    CBitmap32 bitmap(kSide, kSide, 0xFF00FF);
    auto* pixels = reinterpret_cast<uint32_t*>(bitmap.GetData(nullptr));
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) {
        const int dx = x - kSide / 2, dy = y - kSide / 2;
        const int d2 = dx * dx + dy * dy;
        if (d2 < 900 * 900 && d2 > 300 * 300)
          pixels[y * kSide + x] = 0xFF000000u | (uint32_t(x * 7 ^ y * 13) & 0xFFFFFFu);
      }
    }
    return bitmap;
  }();
  return image;
}

void CleanBaseline(benchmark::State& state) {
  const CBitmap32& source = Source();
  std::vector<uint8_t> copy(size_t(kSide) * kSide * 4), out(size_t(kTarget) * kTarget * 4);
  for (auto _ : state) {
    CBitmap32 frame(&source);  // the same copy the sprite path makes
    const uint8_t* pixels = frame.GetData(nullptr);
    stbir_resize_uint8(pixels, kSide, kSide, 0, out.data(), kTarget, kTarget, 0, 4);
    benchmark::DoNotOptimize(out.data());
  }
}

void CleanBitmap32(benchmark::State& state) {
  const CBitmap32& source = Source();
  for (auto _ : state) {
    CBitmap32 frame(&source);
    frame.RemoveBackground();  // boundary colouring included
    frame.SmoothEdges();
    frame.Stretch(kTarget, kTarget);
    benchmark::DoNotOptimize(frame.GetData(nullptr));
  }
}

}  // namespace

BENCHMARK(CleanBaseline)->Name("clean_2048/baseline")->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5);
BENCHMARK(CleanBitmap32)->Name("clean_2048/bitmap32")->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5);
