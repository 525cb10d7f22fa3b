// The delay against its formulas, written out frame by frame in the test:
// each frame reads the line `time` seconds behind the frame written last
// (interpolated towards the frame before), writes delayed × feedback + x
// and outputs delayed × wet + x × (1 − wet). Bit for bit, whatever the block
// sizes, the delays (none, one frame, fractional, the whole line) and the
// glides a parameter change starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "QJAL/src/AudioEffect.h"
#include "QJAL/src/DelayEffect.h"
#include "QJAL/src/ParamRamp.h"

namespace {

constexpr int kRate = 48000;
constexpr int kChannels = 2;

// The delay as the formulas give it, one frame at a time.
class ReferenceDelay {
 public:
  ReferenceDelay(double time, double feedback, double mix)
      : m_frames(static_cast<int>(static_cast<float>(kRate) * DelayEffect::MAX_SECONDS) + 1),
        m_line(static_cast<size_t>(m_frames) * kChannels, 0.0f) {
    m_time.Reset(static_cast<float>(time));
    m_feedback.Reset(static_cast<float>(feedback));
    m_mix.Reset(static_cast<float>(mix));
  }
  void Set(int index, double value) {
    ParamRamp* ramps[] = {nullptr, &m_time, &m_feedback, &m_mix};
    ramps[index]->Set(static_cast<float>(value));
  }
  void Process(float* samples, int frames) {
    m_time.Sync();
    m_feedback.Sync();
    m_mix.Sync();
    for (int f = 0; f < frames; ++f) {
      const float time = m_time.Next();
      const float feedback = m_feedback.Next();
      const float wet = m_mix.Next();
      const double delay = static_cast<double>(kRate) * time;
      int back = 0;
      double fraction = 0.0;
      if (delay > 0.0) {
        const double whole = std::floor(delay);
        const double oldest = m_frames - 1;
        back = static_cast<int>(std::min(whole, oldest));
        fraction = whole > oldest ? 0.0 : delay - whole;
      }
      const int read = (m_write - back + m_frames) % m_frames;
      const int before = (read - 1 + m_frames) % m_frames;
      const int next = (m_write + 1) % m_frames;
      for (int k = 0; k < kChannels; ++k) {
        const float x = samples[f * kChannels + k];
        const float a = At(read, k);
        const float b = At(before, k);
        const float delayed = static_cast<float>(a + (b - a) * fraction);
        At(next, k) = delayed * feedback + x;
        samples[f * kChannels + k] = delayed * wet + x * (1.0f - wet);
      }
      m_write = next;
    }
  }

 private:
  float& At(int frame, int channel) { return m_line[static_cast<size_t>(frame) * kChannels + channel]; }

  int m_frames;
  std::vector<float> m_line;
  int m_write = 0;
  ParamRamp m_time, m_feedback, m_mix;
};

TEST(DelayFormulaTest, EveryBlockMatchesTheFrameByFrameFormulas) {
  const double kFrame = 1.0 / kRate;
  const struct {
    const char* name;
    double time;
    double changedTime;  // set halfway, gliding over the next 720 frames
    int frames;
  } cases[] = {
      {"no delay", 0.0, 0.0, 6000},
      {"one frame", kFrame, 2.5 * kFrame, 6000},
      {"a fraction over two frames", 2.5 * kFrame, 0.2, 30000},
      {"0.2 s gliding to a fraction", 0.2, 0.0123456, 30000},
      {"the whole line, wrapped", DelayEffect::MAX_SECONDS, DelayEffect::MAX_SECONDS - 0.5 * kFrame, 250000},
      {"one frame short of the whole line", DelayEffect::MAX_SECONDS - kFrame, DelayEffect::MAX_SECONDS,
       250000},
  };
  const int blocks[] = {1, 7, 64, 65, 511, 512, 1000};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const double params[4] = {0.0, c.time, 0.5, 0.35};
    auto effect = AudioEffect::Create(QJAL_EFFECT_DELAY, params, {kRate, kChannels});
    ReferenceDelay reference(c.time, 0.5, 0.35);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> level(-0.5f, 0.5f);
    bool changed = false;
    for (int done = 0, b = 0; done < c.frames; ++b) {
      if (!changed && done >= c.frames / 2) {
        effect->UpdateParam(1, c.changedTime);
        reference.Set(1, c.changedTime);
        effect->UpdateParam(2, 0.75);
        reference.Set(2, 0.75);
        changed = true;
      }
      const int frames = std::min(blocks[b % 7], c.frames - done);
      std::vector<float> in(static_cast<size_t>(frames) * kChannels);
      for (float& sample : in) sample = level(random);
      std::vector<float> expected = in;
      effect->Process(in.data(), kChannels, frames);
      reference.Process(expected.data(), frames);
      for (size_t i = 0; i < in.size(); ++i)
        ASSERT_EQ(in[i], expected[i]) << "frame " << done + static_cast<int>(i) / kChannels;
      done += frames;
    }
  }
}

}  // namespace
