/*
 * Checks how the options chunk of a game image reaches the global option variables, and how the
 * speed factor follows from two rates. A test fills in a spec, the fixture writes it behind a
 * header into an image in memory, and the chunk driver hands that image to the loaders; the test
 * then reads the globals. Because those globals outlive a test, the fixture resets them before and
 * after each one. Two chunks are built by hand instead, since they must be shorter than they
 * declare. The speed factor test needs no image and runs without the fixture.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Files/Base/GameTimer.h"
#include "Files/Base/Setting.h"
#include "Files/Code/CompiledCalls.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/NumberParse.h"
#include "Files/Code/RefArray.h"
#include "Files/GameReader/ChunkLoaders.h"
#include "Files/Graphics/DrawColour.h"
#include "Files/Graphics/WindowFunctions.h"
#include "Files/Json/JsonDecode.h"
#include "Files/Option/Option.h"
#include "Files/Sound/Audio_Interface.h"
#include "Platform/Timing.h"
#include "tests/common/ChunkDriver.h"
#include "tests/common/ConsoleCapture.h"
#include "tools/gamedata/HeaderWriter.h"
#include "tools/gamedata/OptionWriter.h"

namespace {

using runner_test::ConsoleCapture;
using runner_test::Image;

class OptionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Option_Reset();
    Audio_Reset();
    WindowFunctions_Reset();
    DrawColour_Reset();
    Option_Init();
  }
  void TearDown() override {
    ClearChunkLoaders();
    Option_Reset();
    Audio_Reset();
    WindowFunctions_Reset();
    DrawColour_Reset();
  }

  // Returns what the chunk driver returns: false for a malformed chunk, true for a layout that is
  // merely refused. Nothing is reset between calls, so a second Load in one test works on the
  // options the first one left.
  bool Load(const gamedata::OptionsSpec& spec) {
    gamedata::GameDataWriter writer;
    gamedata::WriteHeader(writer, gamedata::HeaderSpec{});
    gamedata::WriteOptions(writer, spec);
    m_image = std::make_unique<Image>(writer.Finish());
    return runner_test::DriveChunks(*m_image);
  }

  // Keeps the loaded image alive after Load returns, until the next Load replaces it or the
  // fixture goes.
  std::unique_ptr<Image> m_image;
};

// Each flag bit and the option it sets; inverted options are on while the bit is clear.
struct FlagCase {
  int bit;
  bool* option;
  bool inverted;
};

const FlagCase kFlags[] = {
    {0, &option_fullscreen, false},
    {1, &option_interpolate, false},
    {3, &option_noborder, false},
    {4, &option_showcursor, false},
    {5, &option_sizeable, false},
    {9, &option_screenkey, false},
    {15, &option_freeze, false},
    {20, &option_writeerrors, false},
    {21, &option_aborterrors, false},
    {22, &option_variableerrors, false},
    {27, &g_Collision_Compatibility_Mode, false},
    {28, &option_disablesandbox, false},
    {29, &g_fCopyOnWriteEnabled, false},
    {30, &g_strictJsonHandling, true},
    {31, &g_strictStringNumberConversion, true},
    {32, &g_strictMethodOther, true},
};

TEST_F(OptionTest, EveryFlagBitSetsItsOption) {
  for (const FlagCase& flag : kFlags) {
    SCOPED_TRACE(flag.bit);
    gamedata::OptionsSpec spec;
    // The one must be 64 bits wide before the shift, since bit 32 does not fit in 32 bits.
    spec.flags = uint64_t(1) << flag.bit;
    ASSERT_TRUE(Load(spec));
    EXPECT_EQ(*flag.option, !flag.inverted);
    // Now every bit but this one is set, so an option that listened to a neighbouring bit would
    // show. For bit 4 the cursor is on with 0x10 and off with its complement; for the inverted bit
    // 30 it is the other way round.
    spec.flags = ~spec.flags;
    ASSERT_TRUE(Load(spec));
    EXPECT_EQ(*flag.option, flag.inverted);
  }
  // Bit 33 clear: the audio library raises its errors.
  gamedata::OptionsSpec spec;
  ASSERT_TRUE(Load(spec));
  EXPECT_TRUE(Audio_ThrowsOnError());
  spec.flags = uint64_t(1) << 33;
  ASSERT_TRUE(Load(spec));
  EXPECT_FALSE(Audio_ThrowsOnError());
}

TEST_F(OptionTest, AWindowAndWallpaperModeOverruleTheirBits) {
  gamedata::OptionsSpec spec;
  // Both bits ask for their option. A window keeps fullscreen off in spite of bit 0, and wallpaper
  // mode keeps the sandbox on in spite of bit 28; each leaves the other option to its bit.
  spec.flags = 1u << 0 | 1u << 28;
  {
    Setting window(g_bInAWindow, true);
    ASSERT_TRUE(Load(spec));
    EXPECT_FALSE(option_fullscreen);
    EXPECT_TRUE(option_disablesandbox);
  }
  Setting wallpaper(g_bWallpaperMode, true);
  ASSERT_TRUE(Load(spec));
  EXPECT_TRUE(option_fullscreen);
  EXPECT_FALSE(option_disablesandbox);
}

TEST_F(OptionTest, AnotherLayoutVersionIsRefusedAndLeavesTheDefaults) {
  gamedata::OptionsSpec spec;
  // The remaining fields all differ from the defaults, so anything applied from the refused chunk
  // would be seen below.
  spec.version = 3;
  spec.flags = ~uint64_t(0);
  spec.windowColour = 0x010203;
  spec.constants = {{"A", "1"}};
  {
    ConsoleCapture console;
    EXPECT_TRUE(Load(spec));  // refused, not malformed: the load goes on
    EXPECT_TRUE(console.Has("Options chunk layout version 3 is not read; the default options stay\n"));
    EXPECT_FALSE(console.Has("could not be loaded"));
  }
  EXPECT_FALSE(option_fullscreen);
  EXPECT_TRUE(option_showcursor);
  EXPECT_TRUE(option_screenkey);
  EXPECT_TRUE(option_displayerrors);
  EXPECT_EQ(option_windowcolor, 0xFFFFFFu);
  EXPECT_EQ(GR_Window_Get_Color(), 0u);  // untouched: black
  EXPECT_EQ(option_const_numb, 0);

  // An older layout (word 0 not negative) is accepted and changes nothing.
  spec.marker = 5;
  EXPECT_TRUE(Load(spec));
  EXPECT_EQ(option_windowcolor, 0xFFFFFFu);
  EXPECT_FALSE(option_fullscreen);
}

TEST_F(OptionTest, ColourAndSpecialConstantsApplyAndLeaveTheLists) {
  gamedata::OptionsSpec spec;
  spec.windowColour = 0x336699;
  // Of the six constants, the draw colour and the sleep margin are taken out of the count, which
  // leaves 4. A and B fill the first two places and the two version names leave the last two
  // empty.
  spec.constants = {{"@@DrawColour", "0x00FF00"}, {"A", "1"},   {"@@VersionMajor", "3"},
                    {"@@SleepMargin", "7"},       {"B", "two"}, {"@@VersionBuild", "9"}};
  ASSERT_TRUE(Load(spec));
  EXPECT_EQ(option_windowcolor, 0x336699u);
  EXPECT_EQ(GR_Window_Get_Color(), 0x336699u);
  EXPECT_EQ(Draw_Color, 0x00FF00u);
  EXPECT_EQ(g_InitialDrawColor, 0x00FF00u);
  EXPECT_EQ(Timing_GetSleepMargin(), 7);
  EXPECT_EQ(g_GameVersionMajor, 3);
  EXPECT_EQ(g_GameVersionBuild, 9);
  // Version names are counted but not stored: the lists end in empty entries.
  EXPECT_EQ(option_const_numb, 4);
  EXPECT_EQ(option_const_name, (std::vector<std::string>{"A", "B", "", ""}));
  EXPECT_EQ(option_const_val, (std::vector<std::string>{"1", "two", "", ""}));

  // The text is read with C prefixes: plain digits are decimal, a leading 0 is octal, so "010" is
  // 8, and 0x is hexadecimal.
  const std::pair<const char*, uint32_t> colours[] = {{"255", 255}, {"010", 8}, {"0xff0000", 0xFF0000}};
  for (const auto& [text, colour] : colours) {
    spec.constants = {{"@@DrawColour", text}};
    ASSERT_TRUE(Load(spec));
    EXPECT_EQ(Draw_Color, colour) << text;
    EXPECT_EQ(option_const_numb, 0);
  }
  Option_Quit();
  EXPECT_TRUE(option_const_name.empty());
}

TEST_F(OptionTest, ResetBringsBackTheStartingOptionsAndForgetsTheWindowModes) {
  gamedata::OptionsSpec spec;
  spec.flags = ~uint64_t(0) & ~(uint64_t(1) << 4 | uint64_t(1) << 9);  // cursor and screen key off
  spec.windowColour = 0x102030;
  spec.constants = {{"@@VersionMajor", "4"}, {"@@VersionRevision", "2"}, {"A", "1"}};
  ASSERT_TRUE(Load(spec));
  // Set after the load, because window mode during it would keep fullscreen off and the check
  // below would fail.
  g_bInAWindow = true;
  g_bWallpaperMode = true;
  option_displayerrors = false;
  ASSERT_FALSE(option_showcursor);
  ASSERT_TRUE(option_fullscreen);

  Option_Reset();
  EXPECT_FALSE(option_fullscreen);
  EXPECT_FALSE(option_freeze);
  EXPECT_FALSE(g_Collision_Compatibility_Mode);
  EXPECT_TRUE(option_showcursor);
  EXPECT_TRUE(option_screenkey);
  EXPECT_TRUE(option_displayerrors);
  EXPECT_EQ(option_windowcolor, 0xFFFFFFu);
  EXPECT_FALSE(g_bInAWindow);
  EXPECT_FALSE(g_bWallpaperMode);
  EXPECT_EQ(g_GameVersionMajor, 0);
  EXPECT_EQ(g_GameVersionRevision, 0);
  EXPECT_EQ(option_const_numb, 0);
  EXPECT_TRUE(option_const_name.empty());
}

TEST_F(OptionTest, ChunksShorterThanTheyDeclareAreRefused) {
  gamedata::GameDataWriter writer;
  gamedata::WriteHeader(writer, gamedata::HeaderSpec{});
  // Version 2 header words only up to the colour.
  writer.AddChunk("OPTN").I32(-1).U32(2).U64(1).U32(0).U32(0x123456);
  Image short_image(writer.Finish());
  EXPECT_FALSE(runner_test::DriveChunks(short_image));
  EXPECT_FALSE(option_fullscreen);

  gamedata::GameDataWriter second;
  gamedata::WriteHeader(second, gamedata::HeaderSpec{});
  gamedata::ChunkBuilder& options = second.AddChunk("OPTN");
  // The 44 zero bytes are eleven words: the two that end the chunk above and nine more. Then come
  // the count and a single name and value.
  options.I32(-1).U32(2).U64(1).Zeros(44).U32(3).OffsetToString("A").OffsetToString(
      "1");  // 3 declared, 1 present
  Image few(second.Finish());
  EXPECT_FALSE(runner_test::DriveChunks(few));
  EXPECT_EQ(option_const_numb, 0);
}

// Each expected factor is 30 divided by a rate. A measured 50 in a room of 60 gives 30/50 = 0.6,
// but 55 is near enough for the room speed to count: 30/60 = 0.5. A measured rate above the room
// speed does not count either, and the room's fraction is dropped, so 31.9 gives 30/31. Zero rates
// give 1.
TEST(SpeedFactorTest, FollowsTheRoomSpeedAndTheMeasuredRate) {
  struct Case {
    double room;
    int32_t fps;
    float factor;
  };
  const Case cases[] = {
      {60, 50, 0.6f},   {60, 55, 0.5f},         {30, 60, 1.0f}, {60, 30, 1.0f},
      {100, 40, 0.75f}, {31.9, 40, 30.0f / 31}, {0, 0, 1.0f},   {60.9, 60, 0.5f},
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(Speed_FactorFor(c.room, c.fps), c.factor) << c.room << " " << c.fps;
  // Speed_Factor takes the same two inputs from globals, here 60 and 50, hence 0.6 again.
  g_GameTimer.SetFrameRate(60);
  Fps = 50;
  EXPECT_FLOAT_EQ(Speed_Factor(), 0.6f);
  GameTimer_Reset();
}

}  // namespace
