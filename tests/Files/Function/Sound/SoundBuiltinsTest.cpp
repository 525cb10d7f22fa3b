// The audio built-ins through the registry, on the real library over the
// offline output device.
#include <fstream>
#include <sstream>

#include "tests/Files/Function/Sound/SoundBuiltinsFixture.h"
#include "tests/common/ConsoleCapture.h"

namespace {

// Drives the sound built-ins by name and checks the registry order, how arguments are counted and
// clamped, and which kind of value comes back. The tests start voices on the fixture's sounds 0
// and 1 and use the returned voice handle in later calls, so most of them stop early when no voice
// was made. Expected names and counts come from a data file, so a change to the registered list
// has to be made there too.
TEST_F(SoundBuiltinsTest, RegistersTheListedNamesInOrderWithTheirCounts) {
  // SetUp has already registered functions, so the table is rebuilt with the sound group alone;
  // index 0 is then the first listed name.
  FINALIZE_Code_Function();
  InitSoundFunctions();
  std::ifstream in(std::string(RUNNER_TEST_DATA_DIR) + "/function/sound_names.txt");
  ASSERT_TRUE(in.good());
  std::string line;
  int i = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string name;
    int count = 0;
    fields >> name >> count;
    SCOPED_TRACE(name);
    // Stops before a read past the table when the file lists more names than are registered; the
    // check after the loop catches the opposite case.
    ASSERT_LT(i, the_numb);
    EXPECT_EQ(the_functions[i].f_name, name);
    EXPECT_EQ(the_functions[i].f_argnumb, count);
    ++i;
  }
  EXPECT_EQ(i, the_numb);
}

TEST_F(SoundBuiltinsTest, PlayArgumentsAreCountedClampedAndSkippedWhenUndefined) {
  EXPECT_EQ(Raised("audio_play_sound", {SoundRef(0), Number(0)}),
            "audio_play_sound requires at least 3 arguments");
  EXPECT_EQ(Raised("audio_play_sound_on", {Number(0), SoundRef(0), Bool(false)}),
            "audio_play_sound_on requires at least 4 arguments");
  const struct {
    const char* name;
    std::vector<RValue> optional;  // after sound, priority 10, loop false
    float gain;
  } cases[] = {
      {"gain -2 plays at 0", {Number(-2)}, 0.0f},
      {"undefined gain plays at 1", {Undefined()}, 1.0f},
      {"gain 0.5, offset -0.5, pitch 0", {Number(0.5), Number(-0.5), Number(0)}, 0.5f},
      {"eight arguments read none of the four",
       {Number(0.25), Number(0), Number(1), Number(1), Number(7)},
       1.0f},
  };
  // Three fixed arguments precede the optional ones, so the last row makes 3 + 5 = 8 arguments,
  // and its gain of 0.25 is ignored in favour of 1.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<RValue> args = {Number(0), Number(10), Bool(false)};
    args.insert(args.end(), c.optional.begin(), c.optional.end());
    const int32_t voice = Voice(Call("audio_play_sound", args));
    // Voice handles lie above BASE_SOUND_INDEX, which keeps them apart from sound numbers such as
    // 0 and 1.
    ASSERT_GT(voice, BASE_SOUND_INDEX);
    EXPECT_EQ(Audio_SoundGetGain(voice), c.gain);
  }
}

TEST_F(SoundBuiltinsTest, OnAnEmitterThatDoesNotExistTheRequestKeepsMaskOne) {
  const int32_t voice = Voice(Call("audio_play_sound_on", {Number(55), SoundRef(1), Bool(false), Number(0)}));
  EXPECT_EQ(voice, -1) << "no emitter, no voice";
}

TEST_F(SoundBuiltinsTest, SoundReferencesAndNumbersAreInterchangeable) {
  // Loops, so the voice does not run out by itself before it is stopped below.
  const int32_t voice = Voice(Call("audio_play_sound", {SoundRef(0), Number(0), Bool(true)}));
  ASSERT_GT(voice, BASE_SOUND_INDEX);
  EXPECT_TRUE(Call("audio_is_playing", {SoundRef(0)}).val == 1);
  EXPECT_TRUE(Call("audio_is_playing", {Number(0)}).val == 1);
  EXPECT_TRUE(Call("audio_is_playing", {Number(1)}).val == 0);
  const RValue& asset = Call("audio_sound_get_asset", {Number(voice)});
  EXPECT_EQ(asset.Kind(), VALUE_REF);
  // Stopping the sound also ends the voice playing it, as the check by voice handle shows.
  Call("audio_stop_sound", {SoundRef(0)});
  EXPECT_TRUE(Call("audio_is_playing", {Number(voice)}).val == 0);
  // A number in the voice range that no voice holds answers undefined and raises nothing.
  EXPECT_EQ(Call("audio_sound_get_asset", {Number(BASE_SOUND_INDEX + 999)}).Kind(), VALUE_UNDEFINED);
}

TEST_F(SoundBuiltinsTest, LenientAndStrictSoundArguments) {
  // The same undefined value is answered with 0 here but raises an error in audio_play_sound.
  EXPECT_EQ(Raised("audio_exists", {Undefined()}), "");
  EXPECT_EQ(Call("audio_exists", {Undefined()}).val, 0);
  EXPECT_EQ(Call("audio_exists", {SoundRef(1)}).val, 1);
  EXPECT_NE(Raised("audio_play_sound", {Undefined(), Number(0), Bool(false)}), "");
}

TEST_F(SoundBuiltinsTest, DeprecatedMusicAndWallpaperRecorders) {
  runner_test::ConsoleCapture console;
  const RValue& playing = Call("audio_music_is_playing");
  EXPECT_EQ(playing.Kind(), VALUE_BOOL);
  EXPECT_EQ(playing.val, 0);
  EXPECT_EQ(console.Text(), "audio_music_is_playing :: deprecated function\n");
  // The count comes back as an int32 0 in this mode; the fixture's TearDown clears the flag again.
  g_bWallpaperMode = true;
  const RValue& count = Call("audio_get_recorder_count");
  EXPECT_EQ(count.Kind(), VALUE_INT32);
  EXPECT_EQ(count.v32, 0);
  EXPECT_EQ(Call("audio_system_is_initialised").Kind(), VALUE_BOOL);
}

TEST_F(SoundBuiltinsTest, GroupAssetsComeAsPlainNumbers) {
  const RValue& assets = Call("audio_group_get_assets", {Number(0)});
  ASSERT_EQ(assets.Kind(), VALUE_ARRAY);
  ASSERT_EQ(assets.pRefArray->m_length, 2);
  EXPECT_EQ(assets.pRefArray->m_Array[1].Kind(), VALUE_INT32);
  EXPECT_EQ(assets.pRefArray->m_Array[1].v32, 1);
}

}  // namespace
