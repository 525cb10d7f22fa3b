// Decoding run-length tile data, as every copy of a room with a tilemap does,
// against copying the same decoded output with memcpy.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "Files/Room/TileMapDecode.h"
#include "tools/gamedata/RoomWriter.h"

namespace {

constexpr int64_t kWords = 1 << 20;

// Cells as maps hold them: stretches of empty or repeated tiles between
// runs of varied ones.
std::vector<uint32_t> MixedCells() {
  std::mt19937 random(1811);
  std::vector<uint32_t> cells;
  cells.reserve(kWords);
  while (int64_t(cells.size()) < kWords) {
    const bool repeat = random() % 2 == 0;
    const int run = 1 + int(random() % 64);
    const uint32_t word = random() % 8 == 0 ? 0 : 1 + random() % 500;
    for (int i = 0; i < run && int64_t(cells.size()) < kWords; ++i)
      cells.push_back(repeat ? word : word + uint32_t(i) * 7);
  }
  return cells;
}

const std::vector<uint32_t>& Cells() {
  static const std::vector<uint32_t> cells = MixedCells();
  return cells;
}

void TileDecodeBaseline(benchmark::State& state) {
  const std::vector<uint32_t>& cells = Cells();
  std::vector<uint32_t> out(kWords);
  for (auto _ : state) {
    std::memcpy(out.data(), cells.data(), kWords * sizeof(uint32_t));
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kWords * int64_t(sizeof(uint32_t)));
}
BENCHMARK(TileDecodeBaseline)
    ->Name("tile_decode/baseline")
    ->Unit(benchmark::kMicrosecond)
    ->MinWarmUpTime(0.5);

void TileDecode(benchmark::State& state) {
  const std::vector<uint8_t> encoded = gamedata::EncodeTileRuns(Cells());
  std::vector<uint32_t> out(kWords);
  for (auto _ : state) {
    benchmark::DoNotOptimize(DecodeTileMap(encoded.data(), encoded.size(), out.data(), kWords));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kWords * int64_t(sizeof(uint32_t)));
  state.counters["encoded_bytes"] = double(encoded.size());
}
BENCHMARK(TileDecode)->Name("tile_decode/runs")->Unit(benchmark::kMicrosecond)->MinWarmUpTime(0.5);

}  // namespace
