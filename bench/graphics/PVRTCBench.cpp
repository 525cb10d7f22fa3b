// Decoding a 2048 x 2048 PVRTC1 4-bit page into RGBA against decoding the same
// picture from a PNG (written by PNG_Encode32) with ReadPNGFile. The page
// repeats the 256 x 256 encoder fixture, so both decoders see a real picture.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "Files/Graphics/ImageDecode.h"
#include "Files/Graphics/ImageWriters.h"
#include "Files/Graphics/PVRTCDecoder.h"

namespace {

// Builds one large test page and times two decoders over it. The Page constructor repeats the
// fixture's blocks across a bigger block array, decodes that to RGBA and encodes the result as a
// PNG. GetPage keeps the outcome for both benchmarks, which fetch it before their timed loops, so
// the set-up is not measured whichever runs first.
constexpr int kPageSize = 2048;
constexpr int kBlocks = kPageSize / 4;
constexpr size_t kHeaderSize = 52;

// Interleaves the bits of a block's coordinates, y in the even positions and x in the odd ones, to
// give its place in the block array. Block x = 3, y = 1 gives 2 + 8 + 1 = 11.
uint32_t Morton(int x, int y) {
  uint32_t index = 0;
  for (int i = 0; i < 16; ++i)
    index |= uint32_t((y >> i) & 1) << (2 * i) | uint32_t((x >> i) & 1) << (2 * i + 1);
  return index;
}

struct Page {
  std::vector<uint8_t> blocks, png;
  Page() {
    std::ifstream file(PVRTC_BENCH_FIXTURE, std::ios::binary);
    const std::vector<uint8_t> tile{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    constexpr int kTileBlocks = 64;  // 256 / 4
    if (tile.size() != kHeaderSize + size_t(kTileBlocks) * kTileBlocks * 8) {
      std::fprintf(stderr, "fixture %s missing or wrong size\n", PVRTC_BENCH_FIXTURE);
      std::exit(1);
    }
    blocks.resize(size_t(kBlocks) * kBlocks * 8);
    // Source and destination both go through Morton, as neighbouring blocks are not adjacent in
    // memory. Page block (65, 0) reads tile block (1, 0) at index 2 and lands at index 8194.
    for (int by = 0; by < kBlocks; ++by)
      for (int bx = 0; bx < kBlocks; ++bx)
        std::copy_n(tile.data() + kHeaderSize + size_t(Morton(bx % kTileBlocks, by % kTileBlocks)) * 8, 8,
                    blocks.data() + size_t(Morton(bx, by)) * 8);
    std::vector<uint8_t> rgba(size_t(kPageSize) * kPageSize * 4);
    PVRTC_Decode(blocks.data(), blocks.size(), kPageSize, kPageSize, false, rgba.data());
    PNG_Encode32(png, rgba.data(), kPageSize, kPageSize);
  }
};

const Page& GetPage() {
  static Page page;
  return page;
}

void BM_PNG(benchmark::State& state) {
  const std::vector<uint8_t>& file = GetPage().png;
  for (auto _ : state) {
    int w, h;
    benchmark::DoNotOptimize(ReadPNGFile(file.data(), int(file.size()), &w, &h, false));
    // Releasing the picture is part of the baseline's time; BM_PVRTC writes into one buffer
    // allocated before its loop.
    FreePNGFile();
  }
}

void BM_PVRTC(benchmark::State& state) {
  const std::vector<uint8_t>& blocks = GetPage().blocks;
  std::vector<uint8_t> out(size_t(kPageSize) * kPageSize * 4);
  for (auto _ : state) {
    PVRTC_Decode(blocks.data(), blocks.size(), kPageSize, kPageSize, false, out.data());
    benchmark::DoNotOptimize(out.data());
  }
}

void Steady(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)->UseRealTime()->MinWarmUpTime(0.5)->MinTime(2.0);
}

}  // namespace

BENCHMARK(BM_PNG)->Name("pvrtc_page/baseline")->Apply(Steady);
BENCHMARK(BM_PVRTC)->Name("pvrtc_page/pvrtc_4bit")->Apply(Steady);
