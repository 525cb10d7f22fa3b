// The SOND, AGRP and AUDO loaders over writer-made game data.
#include <cstring>

#include "Files/Code/AssetLookup.h"
#include "Files/IO/LoadSave.h"
#include "QJAL/src/SoundApi.h"
#include "tests/Files/Sound/SoundFixture.h"
#include "tests/common/TempFileAreas.h"

namespace sound_test {
namespace {

std::string AssetName(int32_t id) {
  const char* name = nullptr;
  return QJAL_AudioGetName(id, &name) == QJAL_OK && name != nullptr ? name : "<none>";
}

std::string AssetPath(int32_t id) {
  const char* path = nullptr;
  return QJAL_AudioGetFilepath(id, &path) == QJAL_OK && path != nullptr ? path : "<none>";
}

std::string GroupName(int32_t group) {
  const char* name = nullptr;
  return QJAL_GroupGetName(group, &name) == QJAL_OK && name != nullptr ? name : "<none>";
}

class AudioChunksTest : public SoundTest {};

// The middle of three records is absent. If the loader skipped it, snd_third would move to index 1
// and references by number would hit the wrong sound.
TEST_F(AudioChunksTest, AMissingSoundRecordBecomesAnUnusedPlaceholderKeepingTheNumbering) {
  gamedata::SoundListSpec sounds;
  sounds.sounds.resize(3);
  sounds.sounds[0].name = "snd_first";
  sounds.sounds[2].name = "snd_third";
  sounds.sounds[2].group = 0;
  sounds.sounds[2].dataIndex = 1;
  sounds.absent = {false, true, false};
  gamedata::AudioGroupListSpec groups;
  groups.names = {"audiogroup_default"};
  ASSERT_TRUE(LoadGame(sounds, groups, {}));
  int32_t count = 0;
  ASSERT_EQ(QJAL_AudioGetCount(&count), QJAL_OK);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(AssetName(0), "snd_first");
  EXPECT_EQ(AssetName(1), "unused");
  EXPECT_EQ(AssetName(2), "snd_third");
  int32_t group = 0;
  ASSERT_EQ(QJAL_AudioGetGroupId(1, &group), QJAL_OK);
  EXPECT_EQ(group, -1) << "the placeholder belongs to no group";
}

TEST_F(AudioChunksTest, OnlyAStreamedSoundGetsAFullBundlePath) {
  TempFileAreas areas("sound_chunks");
  gamedata::SoundListSpec sounds;
  sounds.sounds.resize(3);
  // Kind 100 is the streamed one. The other two carry a file name as well, so their missing path
  // comes from the kind and not from an empty field.
  sounds.sounds[0] = {"snd_music", 100, "music.ogg", 1.0f, 0, 0, 3.0f};
  sounds.sounds[1] = {"snd_wav", 101, "ignored.ogg", 1.0f, 0, 1, 1.0f};
  sounds.sounds[2] = {"snd_ogg", 102, "ignored.ogg", 1.0f, 0, 2, 1.0f};
  gamedata::AudioGroupListSpec groups;
  groups.names = {"audiogroup_default"};
  ASSERT_TRUE(LoadGame(sounds, groups, {}));
  EXPECT_EQ(AssetPath(0), (areas.Bundle() / "music.ogg").string());
  EXPECT_EQ(AssetPath(1), "<none>") << "word 3 is not read for other kinds";
  EXPECT_EQ(AssetPath(2), "<none>");
}

// Sounds refer to groups by number, so the gap at index 1 has to be filled for "music" to remain
// group 2.
TEST_F(AudioChunksTest, AMissingGroupRecordIsNamedUnusedAndKeepsTheNumbering) {
  gamedata::AudioGroupListSpec groups;
  groups.names = {"audiogroup_default", "", "music"};
  groups.absent = {false, true, false};
  ASSERT_TRUE(LoadGame({}, groups, {}));
  int32_t count = 0;
  ASSERT_EQ(QJAL_GroupGetCount(&count), QJAL_OK);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(GroupName(0), "audiogroup_default");
  EXPECT_EQ(GroupName(1), "unused");
  EXPECT_EQ(GroupName(2), "music");
}

TEST_F(AudioChunksTest, DefaultGroupDataMakesItsSoundsPlayable) {
  ASSERT_TRUE(LoadTones({4800, 4800}));
  Audio_Init();
  // The lambda builds the request in place. Sound 1 is the second tone, so its own data entry must
  // have been attached, not just the first; -1 would mean that nothing was played.
  EXPECT_NE(Audio_SoundPlay([] {
              QJAL_PlaybackProperties request = Audio_PlaybackPropsCreate();
              request.sound = 1;
              return request;
            }()),
            -1);
}

// Loaded sounds are assets to the name look-ups (asset_get_index).
TEST_F(AudioChunksTest, LoadedSoundsAreFoundByName) {
  // Two tones give the names snd0 and snd1, which makes index 2 and the name "snd2" the first ones
  // past the end.
  ASSERT_TRUE(LoadTones({480, 480}));
  int kind = -1;
  EXPECT_EQ(ResourceGetTypeIndex("snd1", &kind), 1);
  EXPECT_EQ(kind, ASSET_SOUND);
  EXPECT_STREQ(ResourceGetName(0, ASSET_SOUND), "snd0");
  EXPECT_EQ(ResourceGetName(2, ASSET_SOUND), nullptr);
  EXPECT_EQ(ResourceGetTypeIndex("snd2", &kind), -1);
}

// Offsets and lengths that leave the file refuse the chunk before anything
// is registered.
TEST_F(AudioChunksTest, ChunksWhoseRecordsOrEntriesLeaveTheFileRegisterNothing) {
  // Word 0 is the first offset after the count, and 0xFFFFFFFF stands for the count itself. The
  // SOND case breaks word 1, the second record's offset, so the good first record must not be
  // registered either.
  const struct {
    const char* name;
    uint32_t tag;
    uint32_t word;   // which word after the count to break
    uint32_t value;  // what it becomes
  } cases[] = {
      {"a sound record past the end", ChunkTag("SOND"), 1, 0x7FFFFFF0},
      {"a group record past the end", ChunkTag("AGRP"), 0, 0x7FFFFFF0},
      {"an AUDO entry past the end", ChunkTag("AUDO"), 0, 0x7FFFFFF0},
      {"a count beyond the chunk", ChunkTag("SOND"), 0xFFFFFFFF, 1000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    gamedata::GameDataWriter writer;
    gamedata::SoundListSpec sounds;
    sounds.sounds.resize(2);
    sounds.sounds[0].name = "a";
    sounds.sounds[1] = {"b", 101, "", 1.0f, 0, 1, 1.0f};
    gamedata::AudioGroupListSpec groups;
    groups.names = {"audiogroup_default"};
    gamedata::AudioDataSpec data;
    data.entries = {Tone(10), Tone(10)};
    // The writers return their chunk builders; the one whose tag matches the case is remembered so
    // that its chunk can be found in the finished bytes.
    gamedata::ChunkBuilder* broken = nullptr;
    for (gamedata::ChunkBuilder* chunk :
         {&gamedata::WriteSounds(writer, sounds), &gamedata::WriteAudioGroups(writer, groups),
          &gamedata::WriteAudioData(writer, data)})
      if (chunk->Tag() == c.tag) broken = chunk;
    // Chunks start after an 8-byte file header, and each has a 4-byte tag and a 4-byte length
    // before its data. The search steps over 8 plus the length: from a chunk at 8 with 20 data
    // bytes it goes to 36.
    std::vector<uint8_t> bytes = writer.Finish();
    // Find the chunk in the file and patch it.
    uint32_t at = 8;
    while (ReadU32LE(bytes.data() + at) != broken->Tag()) at += 8 + ReadU32LE(bytes.data() + at + 4);
    // Adding 1 skips the count. For the SOND record case, word 1 becomes 2, so the patch lands at
    // at + 8 + 8, the second offset; the count case patches at + 8.
    const uint32_t word = c.word == 0xFFFFFFFF ? 0 : 1 + c.word;
    const uint32_t value = c.value;
    std::memcpy(bytes.data() + at + 8 + 4 * word, &value, 4);
    image_ = std::make_unique<runner_test::Image>(bytes);
    Audio_ThrowOnError(false);  // data for sounds that were refused only prints
    runner_test::ConsoleCapture console;
    EXPECT_FALSE(runner_test::DriveChunks(*image_));
    int32_t assets = -1;
    ASSERT_EQ(QJAL_AudioGetCount(&assets), QJAL_OK);
    // Only the spoiled chunk's own count must be zero, since the other chunks are well formed. The
    // AUDO case has no count to check and rests on the failed DriveChunks above.
    if (c.tag == ChunkTag("SOND")) {
      EXPECT_EQ(assets, 0);
    }
    int32_t groupsMade = -1;
    ASSERT_EQ(QJAL_GroupGetCount(&groupsMade), QJAL_OK);
    if (c.tag == ChunkTag("AGRP")) {
      EXPECT_EQ(groupsMade, 0);
    }
    // Shuts the audio library down within the loop, because the counts are compared with 0 and
    // must not include what an earlier case registered.
    QJAL_Quit();
  }
}

}  // namespace
}  // namespace sound_test
