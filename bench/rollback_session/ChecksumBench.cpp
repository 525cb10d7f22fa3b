// The checksum every saved frame gets (twice a frame in the sync test):
// fletcher32_checksum over saved states of 4 KiB, 64 KiB and 1 MiB against
// zlib's adler32 over the same bytes, the baseline (aim: at most 1.5 times
// its time), with zlib's crc32 beside them.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <vector>

#include "Files/Multiplayer/Session/Fletcher32.h"

namespace {

// 1 MiB of saved-state-like bytes (mostly small numbers, some random runs);
// each size checksums its first bytes.
const uint8_t* SavedBytes() {
  static const std::vector<uint8_t> bytes = [] {
    std::vector<uint8_t> out(size_t(1) << 20);
    std::mt19937 random(177);
    for (size_t i = 0; i < out.size(); ++i) out[i] = (i / 64) % 4 == 0 ? uint8_t(random()) : uint8_t(i % 7);
    return out;
  }();
  return bytes.data();
}

void Adler32Baseline(benchmark::State& state) {
  const size_t size = size_t(state.range(0));
  const uint8_t* data = SavedBytes();
  for (auto _ : state) benchmark::DoNotOptimize(adler32(1, data, uInt(size)));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}

void Fletcher32(benchmark::State& state) {
  const size_t size = size_t(state.range(0));
  const uint8_t* data = SavedBytes();
  for (auto _ : state) benchmark::DoNotOptimize(rollback_session::fletcher32_checksum(data, size));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}

void Crc32(benchmark::State& state) {
  const size_t size = size_t(state.range(0));
  const uint8_t* data = SavedBytes();
  for (auto _ : state) benchmark::DoNotOptimize(crc32(0, data, uInt(size)));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}

}  // namespace

BENCHMARK(Adler32Baseline)
    ->Name("checksum/baseline")
    ->Arg(4 << 10)
    ->Arg(64 << 10)
    ->Arg(1 << 20)
    ->MinWarmUpTime(0.1);
BENCHMARK(Fletcher32)
    ->Name("checksum/fletcher32")
    ->Arg(4 << 10)
    ->Arg(64 << 10)
    ->Arg(1 << 20)
    ->MinWarmUpTime(0.1);
BENCHMARK(Crc32)->Name("checksum/crc32")->Arg(4 << 10)->Arg(64 << 10)->Arg(1 << 20)->MinWarmUpTime(0.1);
