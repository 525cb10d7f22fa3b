// Inflating a 10 MiB compressed sub-stream with CStream::ReadCompressedStream
// (16 KiB chunks through a stack buffer into a stream that doubles) against
// zlib's uncompress into a buffer sized in advance (the baseline: it knows
// the output size, which a stream reader does not).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <vector>

#include "Files/Base/Console.h"
#include "Files/Support/Support_Stream.h"

namespace {

constexpr size_t kInflatedBytes = 10u << 20;

struct SilentConsole : tagIConsole {
  bool Create(const wchar_t*, bool) override { return true; }
  void Output(const char*, ...) override {}
};

void ConfigureInflate(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5)->MinTime(2.0);
}

// Text-like bytes that compress about as well as game data does.
const std::vector<uint8_t>& Plain() {
  static const std::vector<uint8_t> bytes = [] {
    std::vector<uint8_t> out(kInflatedBytes);
    uint32_t state = 12345;
    for (size_t i = 0; i < out.size(); ++i) {
      state = state * 1103515245u + 12345u;
      out[i] = static_cast<uint8_t>('a' + (state >> 16) % 12);
    }
    return out;
  }();
  return bytes;
}

const std::vector<uint8_t>& Packed() {
  static const std::vector<uint8_t> bytes = [] {
    uLongf length = compressBound(Plain().size());
    std::vector<uint8_t> out(length);
    compress(out.data(), &length, Plain().data(), Plain().size());
    out.resize(length);
    return out;
  }();
  return bytes;
}

void ZlibUncompress(benchmark::State& state) {
  const std::vector<uint8_t>& packed = Packed();
  std::vector<uint8_t> out(kInflatedBytes);
  for (auto _ : state) {
    uLongf length = out.size();
    benchmark::DoNotOptimize(uncompress(out.data(), &length, packed.data(), packed.size()));
  }
}

void StreamReadCompressed(benchmark::State& state) {
  static SilentConsole silent;
  rel_csol = &silent;  // the reader logs each block
  const std::vector<uint8_t>& packed = Packed();
  CStream stream;
  stream.WriteInteger(static_cast<int32_t>(packed.size()));
  stream.Write(packed.data(), static_cast<int64_t>(packed.size()));
  for (auto _ : state) {
    stream.SetPosition(0);
    CStream* inflated = stream.ReadCompressedStream();
    benchmark::DoNotOptimize(inflated);
    CStream::Free(inflated);
  }
}

}  // namespace

BENCHMARK(ZlibUncompress)->Name("inflate_10mib/baseline")->Apply(ConfigureInflate);
BENCHMARK(StreamReadCompressed)->Name("inflate_10mib/read_compressed_stream")->Apply(ConfigureInflate);
