// Each effect kind over 10 s of stereo 48 kHz noise in 512-frame blocks,
// against the matching SoX effect on the same buffer (SoX runs its
// single-channel effects once per channel, as its own chain does). Both
// sides are warmed up on the buffer first. The reverb and the compressor are
// also timed over silence after a burst, against their time over the burst:
// a tail falling into subnormal arithmetic would show as a ratio above 1.
#include <benchmark/benchmark.h>
#include <sox.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "QJAL/src/AudioEffect.h"
#include "QJAL/src/EQEffect.h"

namespace {

// The audio here is held as interleaved frames of two samples, so ten seconds are 480000 frames or
// 960000 floats, and one block is 512 frames or 1024 floats.
constexpr int kRate = 48000;
constexpr int kChannels = 2;
constexpr int kBlock = 512;
constexpr int kFrames = kRate * 10;

// Generated on the first call and shared from then on. The fixed seed gives both sides of a
// comparison the same samples, and the quarter-scale range leaves room for effects that boost the
// level.
const std::vector<float>& Noise() {
  static const std::vector<float> noise = [] {
    std::mt19937 random(12345);
    std::uniform_real_distribution<float> level(-0.25f, 0.25f);
    std::vector<float> out(static_cast<size_t>(kFrames) * kChannels);
    for (float& sample : out) sample = level(random);
    return out;
  }();
  return noise;
}

// One SoX effect (or one per channel for single-channel effects).
class SoxEffect {
 public:
  // Sets up by hand what SoX's own chain would: create, pass the options, fill in the signals and
  // flow numbers, then start. The order matters, since start works from the options and signals
  // already stored. `args` is taken by value because SoX wants writable char pointers.
  SoxEffect(const char* name, std::vector<std::string> args) {
    // Quiet: SoX reports every clipped block, which would bury the timings.
    static const bool ready = (sox_get_globals()->verbosity = 0, sox_init() == SOX_SUCCESS);
    (void)ready;
    const sox_effect_handler_t* handler = sox_find_effect(name);
    const bool multichannel = handler->flags & SOX_EFF_MCHAN;
    const unsigned channels = multichannel ? kChannels : 1;
    // With two channels, a multichannel effect gets one instance that sees both, while a
    // single-channel one gets two instances, each with its own filter state.
    for (int i = 0; i < (multichannel ? 1 : kChannels); ++i) {
      sox_effect_t* effect = sox_create_effect(handler);
      std::vector<char*> argv;
      for (std::string& arg : args) argv.push_back(arg.data());
      sox_effect_options(effect, static_cast<int>(argv.size()), argv.data());
      // Rate, channels, 32-bit precision, a length of 0 for unspecified, and no headroom
      // multiplier.
      effect->in_signal = {kRate, channels, 32, 0, nullptr};
      effect->out_signal = effect->in_signal;
      effect->flows = 1;
      effect->flow = 0;
      effect->handler.start(effect);
      m_effects.push_back(effect);
    }
    // Channels per instance, not the number of instances. Process tells the two layouts apart by
    // it.
    m_channels = static_cast<int>(channels);
  }
  ~SoxEffect() {
    for (sox_effect_t* effect : m_effects) sox_delete_effect(effect);  // stops and kills it too
  }
  // Interleaved stereo block, floats converted to and from SoX's integers.
  void Process(const float* in, float* out, int frames) {
    // A multichannel instance takes the interleaved block as it is. Otherwise instance e picks out
    // channel e: for e = 1, sample 3 is read from in[7] and written back to out[7].
    for (size_t e = 0; e < m_effects.size(); ++e) {
      const int stride = m_channels == kChannels ? 1 : kChannels;
      const size_t count = static_cast<size_t>(frames) * m_channels;
      for (size_t i = 0; i < count; ++i) {
        const size_t at = m_channels == kChannels ? i : i * kChannels + e;
        // The float constant rounds to 2147483648, so 0.25 becomes 536870912, and the division by
        // the same number below brings it back to 0.25.
        m_in[i] = static_cast<sox_sample_t>(in[at] * 2147483647.0f);
      }
      // Both counts are in-out: they go in as the samples offered and the room for output, and
      // flow sets them to what it used and made. Just the osamp samples made are copied out.
      size_t isamp = count, osamp = count;
      m_effects[e]->handler.flow(m_effects[e], m_in, m_out, &isamp, &osamp);
      for (size_t i = 0; i < osamp; ++i) {
        const size_t at = m_channels == kChannels ? i : i * static_cast<size_t>(stride) + e;
        out[at] = static_cast<float>(m_out[i] * (1.0 / 2147483648.0));
      }
    }
  }

 private:
  // Owned by this object and deleted in the destructor, so a copy would delete them twice. SoxEQ
  // keeps its effects behind unique_ptr.
  std::vector<sox_effect_t*> m_effects;
  int m_channels = 1;
  // Sized for kBlock stereo frames, so Process must not be given more than that at once.
  sox_sample_t m_in[kBlock * kChannels] = {};
  sox_sample_t m_out[kBlock * kChannels * 4] = {};
};

// Ten seconds of blocks through `process(in, out, frames)`, once to warm up
// and then per iteration.
template <typename Process>
void RunBlocks(benchmark::State& state, Process&& process) {
  // Fetched ahead of the timing loop, so generating the noise is never part of a measurement.
  const std::vector<float>& noise = Noise();
  std::vector<float> out(static_cast<size_t>(kBlock) * kChannels);
  auto pass = [&] {
    for (int f = 0; f < kFrames; f += kBlock)
      process(noise.data() + static_cast<size_t>(f) * kChannels, out.data(), kBlock);
    benchmark::DoNotOptimize(out.data());
  };
  // The effect is not reset between passes, so timed iterations start with delay lines and
  // envelopes already filled by this one.
  pass();
  for (auto _ : state) pass();
}

void Sox(benchmark::State& state, const char* name, std::vector<std::string> args) {
  SoxEffect effect(name, std::move(args));
  RunBlocks(state, [&](const float* in, float* out, int frames) { effect.Process(in, out, frames); });
}

// Create gets a bare pointer into `params`, which lives until the benchmark returns.
void Qjal(benchmark::State& state, int type, std::vector<double> params) {
  std::shared_ptr<AudioEffect> effect = AudioEffect::Create(type, params.data(), {kRate, kChannels});
  RunBlocks(state, [&](const float* in, float* out, int frames) {
    // The effect works in place, so the block is copied first; writing to the shared noise would
    // change the input of later passes and benchmarks. The copy is timed, as SoX's sample
    // conversion is.
    std::memcpy(out, in, sizeof(float) * static_cast<size_t>(frames) * kChannels);
    effect->Process(out, kChannels, frames);
  });
}

// The EQ as the script side builds it: low cut, low shelf, four peaks, high
// shelf, high cut; SoX runs the same eight biquads in a row.
void QjalEQ(benchmark::State& state) {
  const QJAL_DeviceProps props{kRate, kChannels};
  // The parameter vectors are temporaries that end with this statement, so the pointers from
  // data() are good just for these Create calls.
  std::vector<std::shared_ptr<AudioEffect>> bands = {
      AudioEffect::Create(QJAL_EFFECT_HPF2, std::vector<double>{0, 40, 1}.data(), props),
      AudioEffect::Create(QJAL_EFFECT_LOSHELF, std::vector<double>{0, 200, 1, 2}.data(), props),
      AudioEffect::Create(QJAL_EFFECT_PEAKEQ, std::vector<double>{0, 500, 1, 2}.data(), props),
      AudioEffect::Create(QJAL_EFFECT_PEAKEQ, std::vector<double>{0, 1000, 1, 0.5}.data(), props),
      AudioEffect::Create(QJAL_EFFECT_PEAKEQ, std::vector<double>{0, 2000, 1, 2}.data(), props),
      AudioEffect::Create(QJAL_EFFECT_PEAKEQ, std::vector<double>{0, 4000, 1, 0.5}.data(), props),
      AudioEffect::Create(QJAL_EFFECT_HISHELF, std::vector<double>{0, 8000, 1, 2}.data(), props),
      AudioEffect::Create(QJAL_EFFECT_LPF2, std::vector<double>{0, 16000, 1}.data(), props)};
  // The cast is unchecked and relies on Create making an EQEffect for this type; RegisterBand is
  // called through that class.
  auto eq = std::static_pointer_cast<EQEffect>(
      AudioEffect::Create(QJAL_EFFECT_EQ, std::vector<double>{0}.data(), props));
  // Slot i takes list entry i, which gives the band order used by SoxEQ. `bands` stays in scope
  // for the whole run.
  for (int i = 0; i < 8; ++i) eq->RegisterBand(i, bands[static_cast<size_t>(i)]);
  RunBlocks(state, [&](const float* in, float* out, int frames) {
    std::memcpy(out, in, sizeof(float) * static_cast<size_t>(frames) * kChannels);
    eq->Process(out, kChannels, frames);
  });
}

void SoxEQ(benchmark::State& state) {
  std::vector<std::unique_ptr<SoxEffect>> chain;
  chain.push_back(std::make_unique<SoxEffect>("highpass", std::vector<std::string>{"40"}));
  // SoX's shelves take the gain in dB before the frequency, while its equalizer takes frequency,
  // width and then gain.
  chain.push_back(std::make_unique<SoxEffect>("bass", std::vector<std::string>{"6", "200"}));
  for (const char* hz : {"500", "1000", "2000", "4000"})
    chain.push_back(std::make_unique<SoxEffect>("equalizer", std::vector<std::string>{hz, "1q", "6"}));
  chain.push_back(std::make_unique<SoxEffect>("treble", std::vector<std::string>{"6", "8000"}));
  chain.push_back(std::make_unique<SoxEffect>("lowpass", std::vector<std::string>{"16000"}));
  std::vector<float> between(static_cast<size_t>(kBlock) * kChannels);
  RunBlocks(state, [&](const float* in, float* out, int frames) {
    // Each stage reads `between` and writes `out`, which is copied back as the next stage's input.
    // The copies are a full block long whatever `frames` says, so this needs the kBlock that
    // RunBlocks passes. Every stage also converts to integers and back, so a block makes eight
    // such round trips.
    std::memcpy(between.data(), in, sizeof(float) * between.size());
    for (auto& effect : chain) {
      effect->Process(between.data(), out, frames);
      std::memcpy(between.data(), out, sizeof(float) * between.size());
    }
  });
}

// Per block: one block of the burst (the baseline), or one block of silence
// after a second of the burst.
void AfterBurst(benchmark::State& state, int type, std::vector<double> params, bool silence) {
  std::shared_ptr<AudioEffect> effect = AudioEffect::Create(type, params.data(), {kRate, kChannels});
  const std::vector<float>& noise = Noise();
  std::vector<float> block(static_cast<size_t>(kBlock) * kChannels);
  // Runs 94 blocks, or 48128 frames, in both modes, so the burst and the silence are timed from
  // the same effect state.
  for (int f = 0; f < kRate; f += kBlock) {
    std::memcpy(block.data(), noise.data() + static_cast<size_t>(f) * kChannels,
                sizeof(float) * block.size());
    effect->Process(block.data(), kChannels, kBlock);
  }
  int f = 0;
  for (auto _ : state) {
    if (silence) {
      // Cleared on every iteration, because Process leaves the tail in the block and it would
      // otherwise be fed back in as input.
      std::memset(block.data(), 0, sizeof(float) * block.size());
    } else {
      std::memcpy(block.data(), noise.data() + static_cast<size_t>(f) * kChannels,
                  sizeof(float) * block.size());
      // Keeps f below 479488, so a whole block still fits in the noise. After 479232 the next
      // offset is 479744, which wraps to 256, so the second lap reads differently aligned blocks.
      f = (f + kBlock) % (kFrames - kBlock);
    }
    effect->Process(block.data(), kChannels, kBlock);
    benchmark::DoNotOptimize(block.data());
  }
}

// Used by the plain run, the burst and the silence alike, so their times belong to the same
// settings.
const std::vector<double> kReverb = {0, 0.7, 0.1, 1.0};
// 0.05 and 0.25 also appear in SoX's compand arguments below, and 0.125 is about -18.06 dB, next
// to the -18 there.
const std::vector<double> kCompressor = {0, 1, 0.125, 4, 0.05, 0.25, 1};

}  // namespace

// The commas inside the braces split the macro's arguments, but its variadic part joins them again
// into one list.
BENCHMARK_CAPTURE(Sox, lowpass, "lowpass", {"500"})->Name("lowpass/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Qjal, lowpass, QJAL_EFFECT_LPF2, {0, 500, 1})
    ->Name("lowpass/qjal")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Sox, highpass, "highpass", {"1500"})
    ->Name("highpass/baseline")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Qjal, highpass, QJAL_EFFECT_HPF2, {0, 1500, 1})
    ->Name("highpass/qjal")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Sox, peak, "equalizer", {"1500", "1q", "6"})
    ->Name("peak/baseline")
    ->Unit(benchmark::kMillisecond);
// The last value, 2, stands against SoX's 6 dB, which is a factor of 10^(6/20), about 1.995.
BENCHMARK_CAPTURE(Qjal, peak, QJAL_EFFECT_PEAKEQ, {0, 1500, 1, 2})
    ->Name("peak/qjal")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Sox, loshelf, "bass", {"6", "500"})
    ->Name("loshelf/baseline")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Qjal, loshelf, QJAL_EFFECT_LOSHELF, {0, 500, 1, 2})
    ->Name("loshelf/qjal")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Sox, hishelf, "treble", {"6", "5000"})
    ->Name("hishelf/baseline")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Qjal, hishelf, QJAL_EFFECT_HISHELF, {0, 5000, 1, 2})
    ->Name("hishelf/qjal")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(SoxEQ)->Name("eq/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(QjalEQ)->Name("eq/qjal")->Unit(benchmark::kMillisecond);
// SoX takes the delay in milliseconds, so 200 here goes with 0.2 below: 9600 frames, or almost 19
// blocks.
BENCHMARK_CAPTURE(Sox, delay, "echo", {"1", "1", "200", "0.5"})
    ->Name("delay/baseline")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Qjal, delay, QJAL_EFFECT_DELAY, {0, 0.2, 0.5, 0.35})
    ->Name("delay/qjal")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Sox, tremolo, "tremolo", {"5", "100"})
    ->Name("tremolo/baseline")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Qjal, tremolo, QJAL_EFFECT_TREMOLO, {0, 5, 1, 0, 2})
    ->Name("tremolo/qjal")
    ->Unit(benchmark::kMillisecond);
// No arguments leave SoX's reverb at its defaults.
BENCHMARK_CAPTURE(Sox, reverb, "reverb", {})->Name("reverb/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Qjal, reverb, QJAL_EFFECT_REVERB1, kReverb)
    ->Name("reverb/qjal")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Sox, compressor, "compand", {"0.05,0.25", "6:-70,-60,-18"})
    ->Name("compressor/baseline")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Qjal, compressor, QJAL_EFFECT_COMPRESSOR, kCompressor)
    ->Name("compressor/qjal")
    ->Unit(benchmark::kMillisecond);
// One iteration is a single block here, not ten seconds, so the default nanosecond unit is kept.
BENCHMARK_CAPTURE(AfterBurst, reverb_burst, QJAL_EFFECT_REVERB1, kReverb, false)
    ->Name("reverb_after_burst/baseline");
BENCHMARK_CAPTURE(AfterBurst, reverb_tail, QJAL_EFFECT_REVERB1, kReverb, true)
    ->Name("reverb_after_burst/silence");
BENCHMARK_CAPTURE(AfterBurst, compressor_burst, QJAL_EFFECT_COMPRESSOR, kCompressor, false)
    ->Name("compressor_after_burst/baseline");
BENCHMARK_CAPTURE(AfterBurst, compressor_tail, QJAL_EFFECT_COMPRESSOR, kCompressor, true)
    ->Name("compressor_after_burst/silence");
