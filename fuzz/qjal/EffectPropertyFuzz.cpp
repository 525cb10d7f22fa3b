// Effects under any parameters and device changes: random kinds, values
// (NaN, infinities, huge, negative) and devices (rate 0, no channels), run
// over buffers sized exactly as a render sizes them, so ASan sees any read
// or write outside. In the tame half of the inputs every value stays inside
// the script-side ranges (gains at most 16) and the input is finite within
// [-1, 1]: then the output must stay finite too.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

#include "QJAL/src/AudioEffect.h"
#include "QJAL/src/EQEffect.h"

namespace {

class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  bool Empty() const { return m_pos >= m_size; }
  uint8_t Next() { return m_pos < m_size ? m_data[m_pos++] : 0; }
  uint16_t Next16() { return static_cast<uint16_t>(Next() | (Next() << 8)); }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_pos = 0;
};

// Rate 1 last: below about 23 Hz even the lowest cutoff (10 Hz) lies above
// half the rate, where no biquad is stable, so tame inputs never pick it.
constexpr int32_t kRates[] = {0, 8000, 22050, 44100, 48000, 96000, 192000, 1};
constexpr int32_t kChannels[] = {0, 1, 2, 4, 6, 8};
constexpr int kMaxParams = 7;

// Script-side ranges by kind and index, gains capped at 16.
struct Range {
  double low, high;
};
Range TameRange(int kind, int index, int32_t rate) {
  if (index == 0) return {0.0, 1.0};
  const double freqTop = std::max(10.0, 0.45 * rate);
  switch (kind) {
    case 0:
      return index == 1 ? Range{0, 16} : index == 2 ? Range{1, 100} : index == 3 ? Range{2, 16} : Range{0, 1};
    case 1:
      return index == 1 ? Range{0, 5} : Range{0, 1};
    case 2:
      return {0, 16};
    case 3:
    case 4:
      return index == 1 ? Range{10, freqTop} : Range{1, 100};
    case 5:
      return {0, 1};
    case 6:
      return index == 1 ? Range{0, 20} : index == 4 ? Range{0, 4} : Range{0, 1};
    case 7:
    case 8:
    case 9:
      return index == 1 ? Range{10, freqTop} : index == 2 ? Range{1, 100} : Range{0.000001, 16};
    case 11:
      switch (index) {
        case 2:
          return {0.001, 1};
        case 3:
          return {1, 100};
        case 4:
          return {0.001, 0.1};
        case 5:
          return {0.01, 1};
        default:
          return {0, 16};
      }
    default:
      return {0, 1};
  }
}

double WildValue(Bytes& in) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const double specials[] = {
      std::numeric_limits<double>::quiet_NaN(), kInf, -kInf, 1e308, -1e308, -1.0, 0.0, 1e-320};
  const uint8_t pick = in.Next();
  if (pick < 64) return specials[pick % 8];
  return (static_cast<double>(in.Next16()) - 32768.0) / 64.0;
}

double TameValue(Bytes& in, int kind, int index, int32_t rate) {
  const Range range = TameRange(kind, index, rate);
  return range.low + (range.high - range.low) * (in.Next16() / 65535.0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Bytes in(data, size);
  const bool tame = in.Next() & 1;
  const int rateChoices = tame ? 7 : 8;
  QJAL_DeviceProps props{kRates[in.Next() % rateChoices], kChannels[in.Next() % 6]};
  struct Made {
    int kind;
    std::shared_ptr<AudioEffect> effect;
  };
  std::vector<Made> effects;
  const int count = 1 + in.Next() % 4;
  for (int i = 0; i < count; ++i) {
    const int kind = in.Next() % 12;
    double params[kMaxParams];
    for (int p = 0; p < kMaxParams; ++p)
      params[p] = tame ? TameValue(in, kind, p, props.sample_rate) : WildValue(in);
    effects.push_back({kind, AudioEffect::Create(kind, params, props)});
  }
  for (const Made& made : effects) {
    auto* eq = dynamic_cast<EQEffect*>(made.effect.get());
    if (!eq) continue;
    for (int band = 0; band < 8; ++band) eq->RegisterBand(band, effects[in.Next() % effects.size()].effect);
  }

  for (int op = 0; op < 64 && !in.Empty(); ++op) {
    switch (in.Next() % 4) {
      case 0: {  // a parameter write from the game thread
        Made& made = effects[in.Next() % effects.size()];
        const int index = in.Next() % 8;
        made.effect->UpdateParam(index,
                                 tame ? TameValue(in, made.kind, index, props.sample_rate) : WildValue(in));
        break;
      }
      case 1:  // a device change
        props = {kRates[in.Next() % rateChoices], kChannels[in.Next() % 6]};
        for (Made& made : effects) made.effect->DeviceUpdated(props);
        break;
      default: {  // a render, usually at the device's width
        const int frames = in.Next16() % 1200;
        const int channels = in.Next() % 4 == 0 ? in.Next() % 9 : props.channels;
        std::vector<float> block(static_cast<size_t>(frames) * static_cast<size_t>(channels));
        for (float& sample : block)
          sample = tame ? (in.Next() - 128) / 128.0f : static_cast<float>(WildValue(in));
        for (Made& made : effects) made.effect->Process(block.data(), channels, frames);
        if (!tame) break;
        for (float sample : block) {
          if (!std::isfinite(sample)) std::abort();
        }
      }
    }
  }
  return 0;
}
