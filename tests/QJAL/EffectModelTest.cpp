// The effect factory, the shared parameter ramp and gain smoother, and
// parameter writes racing renders.
#include <atomic>
#include <cmath>
#include <thread>

#include "EffectFixture.h"
#include "QJAL/src/BitcrusherEffect.h"
#include "QJAL/src/Error.h"

namespace qjal_test {
namespace {

using EffectModelTest = EffectTest;

TEST_F(EffectModelTest, EveryKindComesFromTheFactoryWithTheNextHandle) {
  const double params[8] = {};
  for (int32_t type = 0; type <= 11; ++type) {
    SCOPED_TRACE(type);
    const int32_t next = AudioEffect::handleSrc.load();
    int32_t handle = -7;
    ASSERT_EQ(QJAL_EffectCreate(type, params, &handle), QJAL_OK);
    EXPECT_EQ(handle, next);
    EXPECT_NE(mixer_->GetFxWithHandle(handle), nullptr);
  }
  for (int32_t type : {12, -1}) {
    SCOPED_TRACE(type);
    int32_t handle = -7;
    EXPECT_EQ(QJAL_EffectCreate(type, params, &handle), QJAL_ERR_INVALID_INDEX);
    EXPECT_EQ(handle, -1);
    EXPECT_EQ(AudioEffect::Create(type, params, {48000, 2}), nullptr);
  }
}

TEST_F(EffectModelTest, SignalPassesUnchangedWithoutEffects) {
  // The last frame of a voice only ends it, so a fourth frame pads.
  Feed({0.25f, -0.5f, 0.75f, -1.0f, 0.125f, 0.5f, 0.0f, 0.0f});
  std::vector<float> out = Render(3);
  EXPECT_EQ(out, (std::vector<float>{0.25f, -0.5f, 0.75f, -1.0f, 0.125f, 0.5f}));
}

TEST_F(EffectModelTest, AGainChangeHalvesTheVeryNextFrame) {
  const int32_t fx = Make(QJAL_EFFECT_GAIN, {0.0, 1.0});
  FeedLevel(0.5f, 4096);
  EXPECT_FLOAT_EQ(Render(64).back(), 0.5f);
  Set(fx, 1, 0.5);
  std::vector<float> out = Render(64);
  EXPECT_FLOAT_EQ(At(out, 0, 0, 2), 0.25f);
  EXPECT_FLOAT_EQ(At(out, 63, 1, 2), 0.25f);
}

// The bitcrusher's gain glides: after 100 frames 1 - b^100 (about 93 %) of
// the way. At 16 bits the quantisation step is far below the tolerance.
TEST_F(EffectModelTest, ASmoothedGainCoversAbout93PercentIn100Frames) {
  const int32_t fx = Make(QJAL_EFFECT_BITCRUSHER, {0.0, 1.0, 1.0, 16.0, 1.0});
  FeedLevel(0.5f, 4096);
  EXPECT_NEAR(Render(64).back(), 0.5, 1e-4);
  Set(fx, 1, 0.5);
  std::vector<float> out = Render(200);
  const double share = 1.0 - std::pow(GainSmoother::B, 100);
  EXPECT_NEAR(share, 0.93, 0.005);
  EXPECT_NEAR(At(out, 99, 0, 2), 0.5 * (1.0 - 0.5 * share), 1e-4);
  EXPECT_GT(At(out, 0, 0, 2), 0.49f) << "no jump on the first frame";
}

// Delay 0, feedback 0: the wet signal is the previous frame, so the output
// is exactly the previous input only once the mix stands at exactly 1.
TEST_F(EffectModelTest, ARampedMixLandsExactlyOnTheTargetOnThe721stFrame) {
  const int32_t fx = Make(QJAL_EFFECT_DELAY, {0.0, 0.0, 0.0, 0.0});
  std::vector<float> signal(4096 * 2);
  for (size_t i = 0; i < signal.size(); ++i) signal[i] = static_cast<float>((i / 2) % 7) * 0.1f - 0.3f;
  Feed(signal);
  Render(100);
  Set(fx, 3, 1.0);
  std::vector<float> out = Render(1000);
  auto input = [&](int frame) { return signal[static_cast<size_t>((100 + frame) * 2)]; };
  EXPECT_NEAR(At(out, 359, 0, 2), 0.5f * input(358) + 0.5f * input(359), 1e-3) << "halfway at frame 360";
  EXPECT_NE(At(out, 718, 0, 2), input(717)) << "not there a frame early";
  for (int f = 720; f < 1000; ++f) ASSERT_EQ(At(out, f, 0, 2), input(f - 1)) << "frame " << f;
}

// The game thread writes parameters without the mixer lock while the render
// thread runs every kind; TSan reports any unsynchronised field.
TEST_F(EffectModelTest, ParameterWritesRaceRendersSafely) {
  const double params[8] = {0.0, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5};
  std::vector<int32_t> handles;
  for (int32_t type = 0; type <= 11; ++type) {
    int32_t handle = -1;
    ASSERT_EQ(QJAL_EffectCreate(type, params, &handle), QJAL_OK);
    handles.push_back(handle);
  }
  // Eight kinds in main's slots, the other three as bands of the EQ.
  const int32_t slotted[] = {0, 1, 4, 5, 6, 8, 10, 11};
  for (int slot = 0; slot < 8; ++slot)
    ASSERT_EQ(QJAL_BusSetEffect(mixer_->GetMainBus()->GetHandle(), slot, handles[slotted[slot]]), QJAL_OK);
  const int32_t banded[] = {2, 3, 7, 9};
  for (int band = 0; band < 4; ++band)
    ASSERT_EQ(QJAL_EQRegisterBand(handles[10], band, handles[banded[band]]), QJAL_OK);
  FeedLevel(0.5f, 48000);
  std::atomic<bool> stop{false};
  std::thread render([&] {
    while (!stop.load()) device_->Render(256);
  });
  for (int round = 0; round < 100; ++round) {
    for (int32_t handle : handles) {
      for (int index = 0; index < 7; ++index) Set(handle, index, (round % 5) * 0.2 + index * 0.1);
    }
  }
  stop = true;
  render.join();
  for (float sample : device_->Output()) ASSERT_TRUE(std::isfinite(sample));
}

}  // namespace
}  // namespace qjal_test
