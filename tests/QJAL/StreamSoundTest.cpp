// Stream sounds: Ogg Vorbis files named at run time, their metadata, playing
// them and freeing them while they play.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "QJAL/src/Sound.h"
#include "QJAL/src/SoundTables.h"
#include "QJAL/src/StreamApi.h"
#include "StreamFixture.h"

namespace qjal_test {
namespace {

// Creates stream sounds from file paths and checks their metadata, playback and release. SetUp
// selects caller-driven decoding before the library starts, so a voice gets its samples only when
// the test calls QJAL_SubTick. TearDown shuts the library fixture down first, then restores the
// thread mode and deletes the test's file.
class StreamSoundTest : public StreamLibraryTest {
 protected:
  void SetUp() override {
    Engine::SetThreadMode(THREAD_MODE_CALLER);  // the test decodes through QJAL_SubTick
    StreamLibraryTest::SetUp();
    Start();
  }
  void TearDown() override {
    StreamLibraryTest::TearDown();
    Engine::SetThreadMode(Engine::THREAD_MODE);
    // WriteTempFile is called directly here, so the base class does not know this file and cannot
    // remove it.
    if (!path_.empty()) std::remove(path_.c_str());
  }
  std::string path_;
};

TEST_F(StreamSoundTest, AFileThatCannotBeReadStillYieldsAStream) {
  int32_t id = -1;
  ASSERT_EQ(QJAL_StreamCreate("/no/such/folder/music.ogg", &id), QJAL_OK);
  EXPECT_EQ(id, STREAM_SOUND_BASE);
  float seconds = 0.0f;
  // Creation succeeds even though the file cannot be opened; the failure shows as a duration of -1
  // and a logged error.
  ASSERT_EQ(QJAL_AudioGetDuration(id, &seconds), QJAL_OK);
  EXPECT_EQ(seconds, -1.0f);
  int32_t streamed = 0;
  ASSERT_EQ(QJAL_AudioGetType(id, &streamed), QJAL_OK);
  EXPECT_EQ(streamed, 1);
  const char* path = nullptr;
  ASSERT_EQ(QJAL_AudioGetFilepath(id, &path), QJAL_OK);
  EXPECT_STREQ(path, "/no/such/folder/music.ogg");
  bool logged = false;
  for (const LogLine& line : LogCapture::Take()) logged = logged || line.level == QJAL_LOG_ERROR;
  EXPECT_TRUE(logged);
  EXPECT_EQ(QJAL_StreamCreate("x.ogg", nullptr), QJAL_ERR_NULL_PARAMETER);
}

TEST_F(StreamSoundTest, AStreamPlaysItsFileAndFreeingItStopsItsVoices) {
  path_ = WriteTempFile(EncodeSine(48000, 1, 48000), "stream_sound.ogg");
  int32_t id = -1;
  ASSERT_EQ(QJAL_StreamCreate(path_.c_str(), &id), QJAL_OK);
  cAudio_Sound* sound = Audio_GetSound(id);
  EXPECT_NEAR(sound->m_duration, 1.0, 1e-6);
  EXPECT_EQ(sound->m_sampleRate, 48000);
  EXPECT_EQ(sound->m_channels, 1);

  const int32_t voice = Play(id);
  ASSERT_NE(voice, -1);
  float loudest = 0.0f;
  // Decoding comes before each render so that samples are ready. Ten rounds render 4800 frames of
  // a 48000-frame file, leaving the voice active when the stream is freed.
  for (int i = 0; i < 10; ++i) {
    QJAL_SubTick();
    const float* mix = Render(480);
    for (int k = 0; k < 480; ++k) loudest = std::max(loudest, std::fabs(mix[k]));
  }
  EXPECT_GT(loudest, 0.1f);

  ASSERT_EQ(QJAL_StreamFree(id), QJAL_OK);
  // No tick runs between the free and these checks: the voice must already be inactive when
  // QJAL_StreamFree returns.
  EXPECT_FALSE(VoiceOf(voice)->m_active);
  EXPECT_EQ(StateOf(voice), AL_STOPPED);
  EXPECT_EQ(QJAL_StreamFree(id), QJAL_ERR_INVALID_INDEX);
  EXPECT_STREQ(QJAL_GetErrorMsg(), "Index did not map to an existing audio stream\n");
  EXPECT_EQ(QJAL_StreamFree(299999), QJAL_ERR_INVALID_INDEX);
  int32_t again = -1;
  ASSERT_EQ(QJAL_StreamCreate(path_.c_str(), &again), QJAL_OK);
  EXPECT_EQ(again, id) << "the slot is taken again";
}

}  // namespace
}  // namespace qjal_test
