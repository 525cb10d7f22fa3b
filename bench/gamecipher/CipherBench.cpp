// Reading a content or save file costs the byte step, then inflation. The
// byte step over a 1 MB stream (with the 200 re-keys it draws) runs against
// zlib inflating the same stream: the cipher should cost no more than the
// decompression it sits in front of.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "game/code/system/cipher/CipherFile.h"
#include "game/code/system/cipher/ContentCipher.h"

namespace {

constexpr char kKey[] = "abcdefghijABCDEFGHIJ0123456789";

// A stream of about 1 MB: table-like text with enough variety that zlib
// keeps about a third of it.
struct Stream {
  std::vector<uint8_t> bytes;
  size_t textSize = 0;
};
const Stream& OneMegabyte() {
  static const Stream stream = [] {
    std::mt19937 random(7);
    const char* const words[] = {"\"AR0", "\"Espada\"",        "true", "false",
                                 "1.5",   "\"NÃO SE APLICA\"", "[",    "],"};
    std::string text;
    Stream made;
    while (made.bytes.size() < (1u << 20)) {
      for (int i = 0; i < 65536; ++i) {
        text += words[random() % 8];
        text += std::to_string(random() % 1000);
        text += ',';
      }
      made.bytes = game_cipher::Compress(text);
    }
    made.textSize = text.size();
    return made;
  }();
  return stream;
}

void InflateBaseline(benchmark::State& state) {
  const Stream& stream = OneMegabyte();
  std::vector<uint8_t> out(stream.textSize);
  for (auto _ : state) {
    uLongf length = out.size();
    uncompress(out.data(), &length, stream.bytes.data(), stream.bytes.size());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(stream.bytes.size()));
}

void ByteStep(benchmark::State& state) {
  std::vector<uint8_t> bytes = OneMegabyte().bytes;
  for (auto _ : state) {
    game_cipher::ByteCipher cipher(kKey, game_cipher::Direction::kRead);
    cipher.Apply(bytes.data(), bytes.size());
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

}  // namespace

BENCHMARK(InflateBaseline)->Name("read_1mb/baseline")->Unit(benchmark::kMicrosecond)->MinWarmUpTime(0.2);
BENCHMARK(ByteStep)->Name("read_1mb/byte_step")->Unit(benchmark::kMicrosecond)->MinWarmUpTime(0.2);
