// The GIF recorder's NeuQuant on a 640 x 360 frame (sample factor 30, as
// gif_add_surface runs it, and every pixel) against giflib's median-cut
// GifQuantizeBuffer on the same frame.
#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <cstdint>
#include <vector>

#include "Files/Base/MemoryManager.h"
#include "Files/Function/Misc/NeuQuant.h"

namespace {

// Both benchmarks reduce the same generated frame to one palette index per pixel. Baseline splits
// the packed pixels into separate colour planes before timing and measures GifQuantizeBuffer
// alone, while Quantise measures building the quantiser, init and a lookup for every pixel. The
// comma expression runs MemoryManager::Init during static initialisation, before a benchmark body
// can start.
const bool g_memoryReady = (MemoryManager::Init(), true);

constexpr int kWidth = 640, kHeight = 360;

// Smooth gradients with a few hard-edged blocks: many colours, like a game frame.
std::vector<uint32_t> Frame() {
  std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      // At x = 320, y = 180 this gives r = 127, g = 127 and b = 244, packed below with red in the
      // lowest byte as 0xFFF47F7F.
      uint32_t r = uint32_t(x * 255 / kWidth), g = uint32_t(y * 255 / kHeight), b = uint32_t((x ^ y) & 0xFF);
      // Cells are 80 x 60 pixels; the top-left one sums to 0 and is a block, as is the one
      // starting at x = 400.
      if ((x / 80 + y / 60) % 5 == 0) r = 240, g = 32, b = 16;
      pixels[size_t(y) * kWidth + x] = r | g << 8 | b << 16 | 0xFF000000u;
    }
  return pixels;
}

void Baseline(benchmark::State& state) {
  const std::vector<uint32_t> pixels = Frame();
  std::vector<GifByteType> red(pixels.size()), green(pixels.size()), blue(pixels.size()), out(pixels.size());
  for (size_t i = 0; i < pixels.size(); ++i) {
    red[i] = GifByteType(pixels[i]);
    green[i] = GifByteType(pixels[i] >> 8);
    blue[i] = GifByteType(pixels[i] >> 16);
  }
  GifColorType palette[256];
  for (auto _ : state) {
    // giflib writes the number of colours it produced back into size, so it is reset for each
    // iteration.
    int size = 256;
    GifQuantizeBuffer(kWidth, kHeight, &size, red.data(), green.data(), blue.data(), out.data(), palette);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(Baseline)->Name("quantise_640x360/baseline")->Unit(benchmark::kMillisecond);

void Quantise(benchmark::State& state, int sample) {
  const std::vector<uint32_t> pixels = Frame();
  std::vector<uint8_t> out(pixels.size());
  for (auto _ : state) {
    // A new quantiser each time keeps one iteration's palette from carrying over; the pixels must
    // be set before init works on them.
    NeuQuant quantiser(sample);
    quantiser.setPixels(pixels.data(), kWidth, kHeight);
    quantiser.init();
    for (size_t i = 0; i < pixels.size(); ++i) out[i] = uint8_t(quantiser.lookup(pixels[i]));
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK_CAPTURE(Quantise, sample30, 30)
    ->Name("quantise_640x360/neuquant_sample30")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Quantise, sample1, 1)
    ->Name("quantise_640x360/neuquant_sample1")
    ->Unit(benchmark::kMillisecond);

}  // namespace
