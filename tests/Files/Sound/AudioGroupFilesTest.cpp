// Audio-group files: names, refusals, the load states and the loaded event.
#include <chrono>
#include <cstring>
#include <thread>

#include "Files/Base/ByteOrder.h"
#include "Files/Sound/AudioSubtypes.h"
#include "QJAL/src/SoundApi.h"
#include "tests/Files/Sound/SoundFixture.h"
#include "tests/common/TempFileAreas.h"

namespace sound_test {
namespace {

using runner_test::ConsoleCapture;

// Adds temporary file areas to the sound fixture, so that a test can write audiogroup1.dat into
// the bundle, load it as group 1 and follow the group through loading, loaded and unloaded.
class AudioGroupFilesTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    areas_ = std::make_unique<TempFileAreas>("sound_groups");
  }
  void TearDown() override {
    // The library quits before the folders go, the reverse of SetUp.
    SoundTest::TearDown();
    areas_.reset();
  }

  // Group 0 with one sound, group 1 ("music") with two, and `extra` more
  // empty groups; then Audio_Init.
  void StartWithGroups(int extra = 0) {
    gamedata::SoundListSpec sounds;
    // The two integers after the first float are the group and the index into that group's own
    // table: snd_boss with 1, 1 is the second entry of group 1.
    sounds.sounds = {{"snd_click", 101, "", 1.0f, 0, 0, 0.01f},
                     {"snd_theme", 101, "", 1.0f, 1, 0, 0.01f},
                     {"snd_boss", 101, "", 1.0f, 1, 1, 0.01f}};
    gamedata::AudioGroupListSpec groups;
    groups.names = {"audiogroup_default", "music"};
    for (int i = 0; i < extra; ++i) groups.names.push_back("extra" + std::to_string(i));
    gamedata::AudioDataSpec data;
    // The game file carries audio for group 0 alone. Sounds 1 and 2 get their data from
    // audiogroup1.dat.
    data.entries = {Tone(480)};
    ASSERT_TRUE(LoadGame(sounds, groups, data));
    Audio_Init();
  }
  void WriteGroupFile(const char* name, const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(gamedata::WriteFile((areas_->Bundle() / name).string(), bytes));
  }
  // Two entries, to match indexes 0 and 1 used by snd_theme and snd_boss.
  static std::vector<uint8_t> MusicFile() {
    gamedata::AudioDataSpec data;
    data.entries = {Tone(480), Tone(960)};
    return gamedata::BuildAudioGroupFile(data);
  }
  // Ticks until group 1's loaded event arrives (its loader is a thread).
  std::vector<Event> TickUntilLoaded() {
    // Real time, because the fixture's clock moves only when a test moves it, while the loader
    // thread needs actual time. On a timeout the result is empty, which callers catch by checking
    // for a size of 1.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::vector<Event> seen;
    while (std::chrono::steady_clock::now() < deadline) {
      Audio_Tick();
      for (const Event& e : Deliver(AUDIO_EVENT_GROUP_LOADED))
        if (e.Number("group_id") != 0) seen.push_back(e);
      if (!seen.empty()) return seen;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return seen;
  }

  std::unique_ptr<TempFileAreas> areas_;
};

TEST_F(AudioGroupFilesTest, AReadGroupFilePostsItsLoadedEventOnALaterFrame) {
  StartWithGroups();
  WriteGroupFile("audiogroup1.dat", MusicFile());
  // Group 0 also reports itself loaded on the first tick. Taking that event out here lets the
  // check after the load expect an empty queue.
  Audio_Tick();
  Deliver();  // group 0's loaded event
  EXPECT_TRUE(Audio_GroupLoad(1));
  EXPECT_TRUE(Deliver().empty()) << "nothing is posted by the load itself";
  const std::vector<Event> events = TickUntilLoaded();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].subtype, AUDIO_EVENT_GROUP_LOADED);
  EXPECT_EQ(events[0].Text("type"), "audiogroup_load");
  EXPECT_EQ(events[0].Number("group_id"), 1);
  EXPECT_TRUE(Audio_GroupIsLoaded(1));
  // The group's sounds play from the file's image.
  QJAL_PlaybackProperties request = Audio_PlaybackPropsCreate();
  // Sound 2 is snd_boss, so this play needs the second entry of the loaded file.
  request.sound = 2;
  EXPECT_NE(Audio_SoundPlay(request), -1);
  // Unloading hands the image back; the tick frees it.
  EXPECT_TRUE(Audio_GroupUnload(1));
  Audio_SoundStopAll(true);
  // Gives the tick a few chances to free the image. Nothing is checked here, and TearDown frees
  // whatever is still in the unload queue.
  for (int i = 0; i < 3; ++i) Audio_Tick();
}

TEST_F(AudioGroupFilesTest, ASecondLoadSaysTheGroupIsLoadingOrLoaded) {
  StartWithGroups();
  WriteGroupFile("audiogroup1.dat", MusicFile());
  ASSERT_TRUE(Audio_GroupLoad(1));
  {
    // The inner scope ends this capture before the second one starts, so each Text() holds the
    // line of its own call.
    ConsoleCapture console;
    EXPECT_FALSE(Audio_GroupLoad(1));
    EXPECT_EQ(console.Text(), "audio_group_load() -> Group 'music' is currently loading\n");
  }
  ASSERT_EQ(TickUntilLoaded().size(), 1u);
  ConsoleCapture console;
  EXPECT_FALSE(Audio_GroupLoad(1));
  EXPECT_EQ(console.Text(), "audio_group_load() -> Group 'music' is already loaded\n");
}

// An unloaded group's image is freed by the tick; a file that no longer
// holds a sound's entry must not leave that sound reading the old image.
TEST_F(AudioGroupFilesTest, ReloadingFromAShorterFileLeavesNoSoundInTheFreedImage) {
  StartWithGroups();
  WriteGroupFile("audiogroup1.dat", MusicFile());
  ASSERT_TRUE(Audio_GroupLoad(1));
  ASSERT_EQ(TickUntilLoaded().size(), 1u);
  ASSERT_TRUE(Audio_GroupUnload(1));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Starts as UNLOADING so that the loop ticks at least once before it trusts the library's
  // answer.
  int32_t state = QJAL_AGRP_UNLOADING;
  while (state != QJAL_AGRP_UNLOADED && std::chrono::steady_clock::now() < deadline) {
    Audio_Tick();  // frees the image once the library hands it back
    QJAL_GroupGetLoadState(1, &state);
  }
  // Tells a finished unload from a loop that ran into its deadline. Reloading before this point
  // would not test a freed image.
  ASSERT_EQ(state, QJAL_AGRP_UNLOADED);
  gamedata::AudioDataSpec shorter;
  // Entry 0 alone, so snd_theme still has data but snd_boss, index 1, has none.
  shorter.entries = {Tone(480)};
  WriteGroupFile("audiogroup1.dat", gamedata::BuildAudioGroupFile(shorter));
  // Errors that go through the throw flag are printed from here on, so a refused play does not end
  // the test with an exception.
  Audio_ThrowOnError(false);
  ASSERT_TRUE(Audio_GroupLoad(1));
  ASSERT_EQ(TickUntilLoaded().size(), 1u);
  QJAL_PlaybackProperties request = Audio_PlaybackPropsCreate();
  request.sound = 2;  // its entry is gone
  Audio_SoundPlay(request);
  // There is no expectation on the play. Rendering makes the mixer read whatever the voice points
  // at, so a sound left in the old image would touch freed memory here.
  Device()->Render(4800);
}

TEST_F(AudioGroupFilesTest, GroupZeroAndGroupsOutOfRangeAreRefusedSilently) {
  StartWithGroups();
  ConsoleCapture console;
  EXPECT_FALSE(Audio_GroupLoad(0));
  // The game has groups 0 and 1, so 2 is the first number out of range.
  EXPECT_FALSE(Audio_GroupLoad(2));
  EXPECT_EQ(console.Text(), "");
}

TEST_F(AudioGroupFilesTest, AMissingFileIsNamedWithItsGroupNumber) {
  // 2 + 11 = 13 groups, numbered 0 to 12. Group 12 exists and checks that a two-digit number
  // reaches the file name.
  StartWithGroups(11);
  for (const int group : {1, 12}) {
    SCOPED_TRACE(group);
    ConsoleCapture console;
    EXPECT_FALSE(Audio_GroupLoad(group));
    EXPECT_TRUE(console.Has("Failed to load audiogroup" + std::to_string(group) + ".dat\n"))
        << console.Text();
    EXPECT_FALSE(Audio_GroupIsLoaded(group));
  }
}

TEST_F(AudioGroupFilesTest, AFileWhoseFirstChunkIsNotAnAudioTableIsRefusedAndFreed) {
  StartWithGroups();
  gamedata::GameDataWriter other;
  other.AddChunk("SOND").U32(0);
  gamedata::GameDataWriter empty;
  empty.AddChunk("AUDO");
  // Starts from a valid file and damages one field. Offset 20 follows the outer header (8 bytes),
  // the AUDO header (8) and the entry count (4); the value written is the file's size, one past
  // its last byte.
  std::vector<uint8_t> outside = MusicFile();
  const uint32_t past = uint32_t(outside.size());
  std::memcpy(outside.data() + 20, &past, 4);  // the first entry's offset
  // The id in the messages is the tag read as a little-endian number: "SOND" is the bytes 53 4f 4e
  // 44 and prints as 444e4f53. The file cut after four bytes has no chunk to read and prints
  // zeros.
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    std::string line;
  } cases[] = {
      {"another tag", other.Finish(), "Format error loading audiogroup1.dat, id=444e4f53, size=00000004\n"},
      {"an empty table", empty.Finish(),
       "Format error loading audiogroup1.dat, id=4f445541, size=00000000\n"},
      {"an entry past the end", outside, "Format error loading audiogroup1.dat, id=4f445541, size="},
      {"a file cut in its header",
       {'F', 'O', 'R', 'M'},
       "Format error loading audiogroup1.dat, id=00000000, size=00000000\n"},
  };
  // All cases reuse group 1 and its file name, so a refusal must leave the group unloaded;
  // otherwise the next load would answer "loading" or "loaded" in place of its format error.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteGroupFile("audiogroup1.dat", c.bytes);
    ConsoleCapture console;
    EXPECT_FALSE(Audio_GroupLoad(1));
    EXPECT_TRUE(console.Has(c.line)) << console.Text();
    for (int i = 0; i < 3; ++i) Audio_Tick();
    for (const Event& e : Deliver(AUDIO_EVENT_GROUP_LOADED))
      EXPECT_EQ(e.Number("group_id"), 0) << "none for 1";
    EXPECT_FALSE(Audio_GroupIsLoaded(1));
  }
}

}  // namespace
}  // namespace sound_test
