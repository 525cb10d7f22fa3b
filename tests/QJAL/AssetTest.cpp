// Sound assets: registration, ids and names, data hand-over, preparation of
// WAV images in QJAL_Init, and the queries.
#include "LibraryFixture.h"
#include "QJAL/src/Error.h"
#include "QJAL/src/QJOpenAL/Buffer.h"
#include "QJAL/src/Sound.h"
#include "QJAL/src/SoundTables.h"

namespace qjal_test {
namespace {

class AssetTest : public LibraryTest {
 protected:
  // Registers an asset with no file path, gain 0.5 and a duration of 2 seconds; later checks read
  // these values back. The id starts at -1, so a refused registration cannot pass for asset 0.
  int32_t Register(const char* name, int32_t kind = QJAL_ASSET_WAV, int32_t group = 0, int32_t index = 50) {
    QJAL_Asset record{name, nullptr, kind, 0.5f, group, index, 2.0f};
    int32_t id = -1;
    EXPECT_EQ(QJAL_AudioCreate(&record, &id), QJAL_OK);
    return id;
  }
  // Folds any lookup error into -1, which is no valid id. Tests that care about the error code
  // call the library directly.
  int32_t IdOf(const char* name) {
    int32_t id = -1;
    return QJAL_AudioGetIdFromName(name, &id) == QJAL_OK ? id : -1;
  }
};

TEST_F(AssetTest, FreedIdsAreReusedAndNamesMapToTheFirstLiveAsset) {
  EXPECT_EQ(Register("snd_a"), 0);
  EXPECT_EQ(Register("snd_b"), 1);
  EXPECT_EQ(Register("snd_a"), 2);
  EXPECT_EQ(IdOf("snd_a"), 0) << "a duplicate name keeps mapping to the first id";
  ASSERT_EQ(QJAL_AudioFree(1), QJAL_OK);
  EXPECT_EQ(IdOf("snd_b"), -1);
  // The name is unknown by now as well, so this also fixes the order of the checks: a null output
  // is reported before the failed lookup.
  EXPECT_EQ(QJAL_AudioGetIdFromName("snd_b", nullptr), QJAL_ERR_NULL_PARAMETER);
  int32_t id = 0;
  EXPECT_EQ(QJAL_AudioGetIdFromName("snd_b", &id), QJAL_ERR_INVALID_VALUE);
  EXPECT_STREQ(QJAL_GetErrorMsg(), "Name did not map to an existing audio asset\n");
  EXPECT_EQ(Register("snd_c"), 1) << "the freed slot is reused";

  ASSERT_EQ(QJAL_AudioFree(0), QJAL_OK);
  EXPECT_EQ(IdOf("snd_a"), 2) << "freeing one of two same-named assets keeps the other findable";
  ASSERT_EQ(QJAL_AudioFree(2), QJAL_OK);
  EXPECT_EQ(IdOf("snd_a"), -1);
  EXPECT_EQ(QJAL_AudioFree(2), QJAL_ERR_INVALID_INDEX);
  EXPECT_STREQ(QJAL_GetErrorMsg(), "Index did not map to an existing audio asset\n");

  // Slots 0 and 2 are both free here and the lower one is taken. Registering into a missing group
  // succeeds; the missing group is only reported when the asset is freed.
  EXPECT_EQ(Register("snd_lost", QJAL_ASSET_WAV, 7), 0);
  EXPECT_EQ(QJAL_AudioFree(0), QJAL_ERR_FAILED) << "its group does not exist";
  EXPECT_STREQ(QJAL_GetErrorMsg(), "Audio asset's audio group could not be found\n");
}

TEST_F(AssetTest, CountAndIdsWalkTheFourTables) {
  int32_t count = -1;
  ASSERT_EQ(QJAL_AudioGetCount(&count), QJAL_OK);
  EXPECT_EQ(count, 0);
  int32_t ids[4] = {-1, -1, -1, -1};
  ASSERT_EQ(QJAL_AudioGetIds(ids), QJAL_OK);
  EXPECT_EQ(ids[0], -1) << "an empty library writes nothing";

  Register("snd_a");
  SoundTables& tables = Audio_SoundTables();  // buffer sounds and queues are made elsewhere
  // An id is the table's base plus the slot: slot 2 of the buffer sounds gives 100002, slot 0 of
  // the queues gives 200000. The two null slots are neither counted nor listed, so with the one
  // asset the total is 3. A caller sizes its id array from the count.
  tables.bufferSounds = {nullptr, nullptr, new cAudio_Sound};
  tables.queueSounds = {new cAudio_Sound};
  ASSERT_EQ(QJAL_AudioGetCount(&count), QJAL_OK);
  EXPECT_EQ(count, 3);
  ASSERT_EQ(QJAL_AudioGetIds(ids), QJAL_OK);
  EXPECT_EQ(ids[0], 0);
  EXPECT_EQ(ids[1], 100002);
  EXPECT_EQ(ids[2], 200000);
  int32_t streamed = -1;
  EXPECT_EQ(QJAL_AudioGetType(100002, &streamed), QJAL_OK);
  EXPECT_EQ(streamed, 0);
  const char* name = "x";
  EXPECT_EQ(QJAL_AudioGetName(100002, &name), QJAL_OK);
  EXPECT_EQ(name, nullptr) << "buffer sounds have no name entry";
}

TEST_F(AssetTest, KindsSetTheStreamedAndCompressedFlags) {
  // The flags are independent of each other: 1 and 100 are streamed and compressed, 102 is
  // compressed but not streamed, and 103 is only marked for decoding on load. Every row reuses the
  // name "snd", which is harmless because the sound is fetched by the id just returned.
  const struct {
    int32_t kind;
    bool streamed, compressed, decodeOnLoad;
  } cases[] = {
      {0, false, false, false},   {1, true, true, false},    {100, true, true, false},
      {101, false, false, false}, {102, false, true, false}, {103, false, false, true},
      {104, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    cAudio_Sound* sound = Audio_GetSound(Register("snd", c.kind));
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->m_streamed, c.streamed);
    EXPECT_EQ(sound->m_compressed, c.compressed);
    EXPECT_EQ(sound->m_decodeOnLoad, c.decodeOnLoad);
    EXPECT_FLOAT_EQ(sound->m_gain.Get(), 0.5f);
  }
}

TEST_F(AssetTest, WavAssetsPrepareInInitAndAnUnreadableOneKeepsNoBuffer) {
  const int32_t good = AddTone("snd_good", 480);
  std::vector<uint8_t> broken = WavWriter::Mono16({1, 2, 3, 4});
  // Bytes 8 to 11 of a RIFF header hold the form type "WAVE", so changing the first of them makes
  // the image unreadable while its size stays right.
  broken[8] = 'X';  // not WAVE
  const int32_t bad = AddAsset("snd_bad", broken, 1.0);
  Start();  // prepares group 0 and logs the unreadable image
  EXPECT_TRUE(Audio_GetSound(good)->HasValidBuffer());
  EXPECT_EQ(Audio_GetSound(good)->GetSampleRate(), 48000);
  EXPECT_EQ(Audio_GetSound(good)->GetNumChannels(), 1);
  EXPECT_FALSE(Audio_GetSound(bad)->HasValidBuffer());

  ASSERT_EQ(QJAL_Quit(), QJAL_OK);
  const int32_t again = AddAsset("snd_bad", broken, 1.0);
  DefaultGroup();
  // Initialised directly instead of through Start() so that the log of this one call can be taken
  // and counted. Only the unreadable asset is registered for this second run, so any core buffer
  // left over would be its own.
  ASSERT_EQ(QJAL_Init(), QJAL_OK);
  auto lines = LogCapture::Take();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, "Error: Failed to create AL buffer from file image\n");
  EXPECT_EQ(lines[0].level, QJAL_LOG_ERROR);
  EXPECT_EQ(lines[1].text, "Audio group 0 -> Loaded\n") << "the group loads in spite of it";
  EXPECT_EQ(AssetBuffers(), 0u) << "the refused image left no core buffer";
  EXPECT_EQ(Play(again), -1);
  EXPECT_TRUE(LogCapture::Take().empty()) << "its play fails quietly";
}

TEST_F(AssetTest, HandingOverDataDropsTheOldBuffer) {
  const int32_t id = AddTone("snd", 480);
  Start();
  ASSERT_TRUE(Audio_GetSound(id)->HasValidBuffer());
  // The asset is addressed by group and index within the group, not by its id. Even a null
  // hand-over discards the prepared buffer at once, and -1 marks the sound as having none. Index 9
  // matches no asset and is refused.
  EXPECT_EQ(QJAL_WADLoadAssetAudioData(0, 0, nullptr), QJAL_OK);
  EXPECT_EQ(Audio_GetSound(id)->m_buffer, -1);
  EXPECT_EQ(AssetBuffers(), 0u);
  EXPECT_EQ(QJAL_WADLoadAssetAudioData(0, 9, nullptr), QJAL_ERR_INVALID_INDEX);
  EXPECT_STREQ(QJAL_GetErrorMsg(),
               "An audio asset from the given audio group with the given index could not be found\n");
}

TEST_F(AssetTest, VoiceHandlesNeverNameAnAsset) {
  for (int i = 0; i < 6; ++i) Register("snd");
  Start();
  float seconds = 0.0f;
  EXPECT_EQ(QJAL_AudioGetDuration(5, &seconds), QJAL_OK);
  EXPECT_EQ(seconds, 2.0f);
  // The six assets have ids 0 to 5, so reducing the handle modulo 100000 would land on asset 5, a
  // real one. The range of the number also picks the error: 400005 is an invalid instance, while
  // 30 is an invalid index.
  EXPECT_EQ(Audio_GetSound(400005), nullptr) << "not the asset at 400005 modulo 100000";
  EXPECT_EQ(QJAL_AudioGetDuration(400005, &seconds), QJAL_ERR_INVALID_INSTANCE);
  EXPECT_EQ(Play(400005), -1);
  int32_t group = -1;
  EXPECT_EQ(QJAL_AudioGetGroupId(3, &group), QJAL_OK);
  EXPECT_EQ(group, 0);
  EXPECT_EQ(QJAL_AudioGetGroupId(30, &group), QJAL_ERR_INVALID_INDEX);
  const char* path = "x";
  EXPECT_EQ(QJAL_AudioGetFilepath(3, &path), QJAL_OK);
  EXPECT_EQ(path, nullptr);
}

}  // namespace
}  // namespace qjal_test
