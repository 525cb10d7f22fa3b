// Effects made through the library calls, placed in a slot of the main bus
// and heard through a render of the offline device: a signal plays
// unspatialised and unresampled, so the output is the effect's own.
#pragma once

#include <memory>
#include <vector>

#include "MixFixture.h"
#include "QJAL/src/MixerApi.h"

namespace qjal_test {

class EffectTest : public MixTest {
 protected:
  // Plays interleaved frames of the device's channel count (mono or stereo).
  void Feed(std::vector<float> signal) {
    signals_.push_back(std::move(signal));
    const int format = Channels() == 1 ? AL_FORMAT_MONO_FLOAT32 : AL_FORMAT_STEREO_FLOAT32;
    uint32_t id = StaticSource(Buffer(signals_.back(), format, device_->m_frequency));
    qjalSourcei(id, AL_NO_SPATIALISATION, 1);
    qjalSourcePlay(id);
  }
  // A steady level on every channel.
  void FeedLevel(float level, int frames) {
    Feed(std::vector<float>(static_cast<size_t>(frames * Channels()), level));
  }

  // Created through the library and placed in main's slot; -1 on failure.
  int32_t Make(int32_t type, std::vector<double> params, int slot = 0) {
    int32_t handle = -1;
    EXPECT_EQ(QJAL_EffectCreate(type, params.data(), &handle), QJAL_OK);
    EXPECT_EQ(QJAL_BusSetEffect(mixer_->GetMainBus()->GetHandle(), slot, handle), QJAL_OK);
    return handle;
  }
  template <typename T>
  T* Get(int32_t handle) const {
    return dynamic_cast<T*>(mixer_->GetFxWithHandle(handle).get());
  }
  void Set(int32_t handle, int index, double value) {
    EXPECT_EQ(QJAL_EffectSetParam(handle, index, value), QJAL_OK);
  }

  // Renders `frames` frames in blocks and returns them interleaved.
  std::vector<float> Render(int frames, int block = 512) {
    std::vector<float> out;
    out.reserve(static_cast<size_t>(frames * Channels()));
    while (frames > 0) {
      const int n = std::min(frames, block);
      const float* rendered = device_->Render(n);
      out.insert(out.end(), rendered, rendered + n * Channels());
      frames -= n;
    }
    return out;
  }
  static float At(const std::vector<float>& out, int frame, int channel, int channels) {
    return out[static_cast<size_t>(frame * channels + channel)];
  }

  std::vector<std::vector<float>> signals_;
};

}  // namespace qjal_test
