// A clip's sound on a play queue of the real audio library, rendered by an
// offline output device the test drives block by block.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Files/Video/QjalVideoAudioOut.h"
#include "QJAL/src/EngineApi.h"
#include "QJAL/src/GroupApi.h"
#include "QJAL/src/QJOpenAL/ALCodes.h"
#include "QJAL/src/QJOpenAL/OfflineDevice.h"
#include "QJAL/src/QJOpenAL/PlatformDevice.h"

namespace {

class QjalVideoAudioOutTest : public testing::Test {
 protected:
  void SetUp() override {
    SetPlatformOutputOpener(
        []() -> ALCdevice_struct* { return new ALCdevice_offline(AL_FORMAT_MONO_FLOAT32, 48000); });
    int32_t group = -1;
    ASSERT_EQ(QJAL_GroupCreate("audiogroup_default", &group), QJAL_OK);
    ASSERT_EQ(QJAL_Init(), QJAL_OK);
  }
  void TearDown() override {
    QJAL_Quit();
    void* image = nullptr;
    while (QJAL_GroupPopUnloadQueue(&image) == QJAL_OK) {
    }
    SetPlatformOutputOpener(nullptr);
  }
  // The loudest sample of the next block the device mixes.
  static float Peak(int frames = 480) {
    const float* out = static_cast<ALCdevice_offline*>(QJAL_DeviceGetPtr())->Render(frames);
    float peak = 0;
    for (int i = 0; i < frames; ++i) peak = std::max(peak, std::abs(out[i]));
    return peak;
  }
  // A second of a constant mono signal at half of full scale.
  const std::vector<int16_t> tone = std::vector<int16_t>(48000, 16384);
};

TEST_F(QjalVideoAudioOutTest, QueuedSoundPlaysAtTheVolumeAndStopsWhenPausedFlushedOrStopped) {
  QjalVideoAudioOut out;
  ASSERT_TRUE(out.Start(48000, 1));
  EXPECT_EQ(Peak(), 0) << "nothing queued yet";
  out.Queue(tone.data(), 48000);
  Peak();  // the voice starts within the first block
  const float full = Peak();
  EXPECT_NEAR(full, 0.5f, 0.05f);

  out.SetVolume(0.25);
  Peak(4800);  // past any gain ramp
  EXPECT_NEAR(Peak(), full * 0.25f, full * 0.03f);

  out.Pause();
  Peak(4800);
  EXPECT_EQ(Peak(), 0);
  out.Resume();
  Peak(4800);
  EXPECT_NEAR(Peak(), full * 0.25f, full * 0.03f);

  out.Flush();  // a seek: what was queued is not heard
  Peak(4800);
  EXPECT_EQ(Peak(), 0);
  out.Queue(tone.data(), 48000);
  Peak(4800);
  EXPECT_NEAR(Peak(), full * 0.25f, full * 0.03f) << "the new queue keeps the volume";

  out.Stop();
  Peak(4800);
  EXPECT_EQ(Peak(), 0);
}

}  // namespace
