// Building and taking apart input messages: each message carries 8 pending
// inputs, delta-coded one after another, and the receiver checks the chain
// and decodes it. 1 M inputs of 2, 8 and 30 bytes, each differing from the
// one before in 0 to 3 bits, against zlib's deflate (level 1, a stream reset
// per message) of the same raw bytes per message, the baseline (aim: at most
// 0.25 times its time). Both report the bytes a message takes. Each warms
// up on 16 K messages before the timed 128 K (1 M inputs).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "Files/Multiplayer/Session/InputCompression.h"

namespace {

using namespace rollback_session;
namespace gic = GameInputCompressor;

constexpr int kPending = 8;
constexpr int64_t kInputs = 1 << 20;
constexpr int64_t kMessages = kInputs / kPending;
constexpr size_t kRing = 1 << 16;  // inputs generated once, walked in order
constexpr int64_t kWarmUpMessages = 1 << 14;

// A chain of inputs of `size` bytes, each 0 to 3 bits away from the one before.
const std::vector<GameInput>& Inputs(int size) {
  static std::vector<GameInput> chains[kGameInputMaxBytes + 1];
  std::vector<GameInput>& chain = chains[size];
  if (chain.empty()) {
    std::mt19937 random(uint32_t(1000 + size));
    GameInput input;
    input.init(nullptr, size);
    for (size_t i = 0; i < kRing; ++i) {
      const int flips = int(random() % 4);
      for (int f = 0; f < flips; ++f) input.bits[random() % size] ^= uint8_t(1u << (random() % 8));
      input.frame = int32_t(i);
      chain.push_back(input);
    }
  }
  return chain;
}

void DeflateBaseline(benchmark::State& state) {
  const int size = int(state.range(0));
  const std::vector<GameInput>& inputs = Inputs(size);
  z_stream stream = {};
  deflateInit(&stream, 1);
  uint8_t raw[kPending * kGameInputMaxBytes];
  uint8_t out[1024];
  size_t at = 0;
  const auto message = [&] {
    for (int i = 0; i < kPending; ++i)
      std::memcpy(raw + i * size, inputs[(at + size_t(i)) % kRing].bits, size_t(size));
    at = (at + kPending) % kRing;
    deflateReset(&stream);
    stream.next_in = raw;
    stream.avail_in = uInt(kPending * size);
    stream.next_out = out;
    stream.avail_out = sizeof out;
    deflate(&stream, Z_FINISH);
    benchmark::DoNotOptimize(out);
    return int64_t(sizeof out - stream.avail_out);
  };
  for (int64_t i = 0; i < kWarmUpMessages; ++i) message();
  int64_t bytes = 0;
  for (auto _ : state) bytes += message();
  deflateEnd(&stream);
  state.counters["bytes_per_message"] = double(bytes) / double(state.iterations());
  state.counters["raw_bytes_per_message"] = double(kPending * size);
}

void DeltaCodec(benchmark::State& state) {
  const int size = int(state.range(0));
  const std::vector<GameInput>& inputs = Inputs(size);
  uint8_t bits[4096] = {};
  size_t at = 0;
  GameInput sent;  // the sender's base: the input before the message
  sent.init(nullptr, size);
  GameInput received;  // the receiver's last decoded input
  received.init(nullptr, size);
  bool refused = false;
  const auto message = [&] {
    BitVectorWriter w(bits, sizeof bits * 8);
    const GameInput* base = &sent;
    for (int i = 0; i < kPending; ++i) {
      const GameInput& input = inputs[(at + size_t(i)) % kRing];
      gic::EncodeGameInput(input, *base, w);
      base = &input;
    }
    sent = *base;
    at = (at + kPending) % kRing;
    const uint32_t numBits = w.Offset();
    refused |= gic::CheckInputChain(bits, numBits, size) != kPending;
    BitVectorReader r(bits, numBits);
    for (int i = 0; i < kPending; ++i) gic::DecodeGameInput(received, r, true);
    benchmark::DoNotOptimize(received);
    return int64_t(numBits);
  };
  for (int64_t i = 0; i < kWarmUpMessages; ++i) message();
  int64_t totalBits = 0;
  for (auto _ : state) totalBits += message();
  if (refused) state.SkipWithError("chain refused");
  if (std::memcmp(received.bits, sent.bits, size_t(size)) != 0) state.SkipWithError("decoded input differs");
  state.counters["bytes_per_message"] = double(totalBits) / 8.0 / double(state.iterations());
  state.counters["raw_bytes_per_message"] = double(kPending * size);
}

}  // namespace

BENCHMARK(DeflateBaseline)->Name("inputcodec/baseline")->Arg(2)->Arg(8)->Arg(30)->Iterations(kMessages);
BENCHMARK(DeltaCodec)->Name("inputcodec/delta")->Arg(2)->Arg(8)->Arg(30)->Iterations(kMessages);
