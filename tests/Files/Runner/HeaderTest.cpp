/*
 * Builds small game files in memory from a HeaderSpec, runs the two header readers over them and
 * checks the globals they fill and the console text they print. GetResolution takes the whole
 * file, while Header_Load takes the chunk's payload, its length and the start of the file. Both
 * write to process-wide globals, so the fixture resets the start-up modules before and after each
 * test, and loops that check many files reset between cases too. Refused input must give a false
 * return, and several tests also match the message printed for it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "Files/Base/ByteOrder.h"
#include "Files/Runner/Header.h"
#include "RunnerTestSupport.h"
#include "tools/gamedata/HeaderWriter.h"

namespace {

using runner_test::ConsoleCapture;
using runner_test::Image;

// The tag lets a test put the same header fields under another chunk name, as the GEN7 case below
// does.
Image FileWithHeader(const gamedata::HeaderSpec& spec, uint32_t tag = ChunkTag("GEN8")) {
  gamedata::GameDataWriter w;
  gamedata::WriteHeader(w, spec, tag);
  return Image(w.Finish());
}

class HeaderTest : public ::testing::Test {
 protected:
  void SetUp() override { runner_test::ResetAll(); }
  void TearDown() override { runner_test::ResetAll(); }
};

// One header to write (version and flags) and the globals expected after reading it. A false
// displayName means the built-in default name must remain.
struct FirstPassCase {
  const char* what;
  uint8_t version;
  uint32_t flags;
  int width, height, screenFlags;
  int ideVersion;
  bool displayName;
  uint64_t mask;
  uint32_t steamAppId, port;
  bool subFunctions;
  double speed;
};

TEST_F(HeaderTest, FirstPassReadsTheWordsOfItsVersion) {
  // The two halves of the mask differ, 0x000000F0 low and 0x0000000F high, so reading words 28 and
  // 29 in the wrong order would give another value.
  const uint64_t all = ~uint64_t(0), mask = 0x0000000F000000F0ull;
  // The spec below sets the same mask, Steam id, port and speed for each case, so a default in a
  // row means that version must not take the field: v12 still expects id 0 although 480 is set,
  // and v13 expects 480. The kind is not simply the flag bits shifted down: 0x600 >> 9 is 3 but
  // gives kind 4, and 0x800 >> 9 is 4 but gives kind 3. From v10 on, kinds 2 and 3 read the
  // display name and kinds 1 and 4 keep the default.
  const FirstPassCase cases[] = {
      {"v7 keeps the default window", 7, 0x1, 800, 480, 2, 3, false, all, 0, 6502, false, 0},
      {"v8 reads the window", 8, 0x1, 1024, 768, 1, 3, false, all, 0, 6502, false, 30.5},
      {"v10 kind 2 reads the display name", 10, 0x400, 1024, 768, 0x400, 2, true, all, 0, 6502, false, 30.5},
      {"v10 kind 1 does not", 10, 0x200, 1024, 768, 0x200, 1, false, all, 0, 6502, false, 30.5},
      {"v10 0x600 is kind 4 and does not", 10, 0x600, 1024, 768, 0x600, 4, false, all, 0, 6502, false, 30.5},
      {"v10 0x800 is kind 3", 10, 0x800, 1024, 768, 0x800, 3, true, all, 0, 6502, false, 30.5},
      {"v11 mask all ones", 11, 0, 1024, 768, 0, 3, true, all, 0, 6502, false, 30.5},
      {"v12 mask from words 28-29", 12, 0, 1024, 768, 0, 3, true, mask, 0, 6502, false, 30.5},
      {"v13 Steam application id", 13, 0, 1024, 768, 0, 3, true, mask, 480, 6502, false, 30.5},
      {"v14 debugger port", 14, 0, 1024, 768, 0, 3, true, mask, 480, 7000, false, 30.5},
      {"v15 newer record layouts", 15, 0, 1024, 768, 0, 3, true, mask, 480, 7000, true, 30.5},
  };
  for (const FirstPassCase& c : cases) {
    // Defaults must be back before each case, or a value read by a later version would hide that
    // an earlier one leaves the field alone.
    runner_test::ResetAll();
    gamedata::HeaderSpec spec;
    spec.version = c.version;
    spec.flags = c.flags;
    spec.displayName = "Shown Name";
    spec.classificationMask = mask;
    spec.steamAppId = 480;
    spec.debuggerPort = 7000;
    spec.gameSpeed = 30.5;
    Image image = FileWithHeader(spec);
    ConsoleCapture console;
    ASSERT_TRUE(GetResolution(image.data(), image.size())) << c.what;
    EXPECT_EQ(g_InitialScreenSizeX, c.width) << c.what;
    EXPECT_EQ(g_InitialScreenSizeY, c.height) << c.what;
    EXPECT_EQ(g_InitialScreenFlags, c.screenFlags) << c.what;
    EXPECT_EQ(g_IDE_Version, c.ideVersion) << c.what;
    EXPECT_EQ(g_pGameDisplayName, c.displayName ? "Shown Name" : "Made with Kazmer") << c.what;
    EXPECT_EQ(g_FunctionClassifications, c.mask) << c.what;
    EXPECT_EQ(g_SteamAppId, c.steamAppId) << c.what;
    EXPECT_EQ(g_DebuggerServerPort, c.port) << c.what;
    EXPECT_EQ(g_subFunctionsOption, c.subFunctions) << c.what;
    EXPECT_EQ(g_WadGameSpeed, c.speed) << c.what;
    EXPECT_TRUE(console.Has("Get Header Information\nInitKZLFunctions\nGame..Math..")) << c.what;
    EXPECT_TRUE(console.Has("Multiplayer..Fini\n")) << c.what;
  }
}

TEST_F(HeaderTest, FirstPassNamesAndFlags) {
  gamedata::HeaderSpec spec;
  spec.debugBuild = 1;
  spec.projectName = "Cartas";
  spec.gameId = 77;
  spec.flags = 0x11001;
  Image image = FileWithHeader(spec);
  ConsoleCapture console;
  ASSERT_TRUE(GetResolution(image.data(), image.size()));
  EXPECT_EQ(g_DebugBuild, 1);
  EXPECT_EQ(g_pQujaConfig, "Default");
  EXPECT_EQ(g_pGameProjectName, "Cartas");
  EXPECT_EQ(Game_Id, 77);
  EXPECT_TRUE(g_bSteamWorkshop);
  EXPECT_TRUE(g_IsRunningFromIDE);
  EXPECT_EQ(g_ApplicationWidth, 1024);

  // Without this reset the workshop flag and project name of the first file would still be set
  // when the second file is checked for their absence.
  runner_test::ResetAll();
  spec.configName = "Release";
  // An empty project name is accepted, but it must leave g_bHasGameProjectName false.
  spec.projectName.clear();
  spec.flags = 0;
  Image other = FileWithHeader(spec, ChunkTag("GEN7"));
  ASSERT_TRUE(GetResolution(other.data(), other.size()));
  EXPECT_EQ(g_pQujaConfig, "Release");
  EXPECT_FALSE(g_bHasGameProjectName);
  EXPECT_FALSE(g_bSteamWorkshop);
}

TEST_F(HeaderTest, SecondPassChecksTheRoomOrderAgainstTheChunk) {
  // The word that holds the room count depends on the version, so the bound is tried at three
  // versions.
  for (uint8_t version : {7, 11, 14}) {
    gamedata::HeaderSpec spec;
    spec.version = version;
    spec.roomOrder = {1, 2, 3};
    gamedata::GameDataWriter w;
    gamedata::ChunkBuilder& chunk = gamedata::WriteHeader(w, spec);
    // Size is in bytes. The length handed to Header_Load is this chunk's own, so bytes after the
    // chunk cannot make an overlong room list fit.
    const uint32_t words = chunk.Size() / 4;
    Image fits(w.Finish());
    ConsoleCapture console;
    // In these files the header payload starts at byte 16.
    EXPECT_TRUE(Header_Load(fits.data() + 16, words * 4, fits.data())) << int(version);
    // One room more than the chunk holds.
    WriteU32LE(fits.data() + 16 + 4 * Header_RoomOrderWord(version), words - Header_RoomOrderWord(version));
    EXPECT_FALSE(Header_Load(fits.data() + 16, words * 4, fits.data())) << int(version);
  }
}

TEST_F(HeaderTest, InAWindowClearsFullScreenInBothPasses) {
  gamedata::HeaderSpec spec;
  spec.flags = 0x3;
  Image image = FileWithHeader(spec);
  // The option has to be parsed before either pass runs, because both consult it while reading the
  // flags: 0x3 without the full-screen bit 0x1 leaves 0x2.
  ProcessCommandLine("-inawindow");
  ConsoleCapture console;
  ASSERT_TRUE(GetResolution(image.data(), image.size()));
  EXPECT_EQ(g_InitialScreenFlags, 0x2);
  // Puts the full-screen bit back by hand. Otherwise the 0x2 left by the first pass could satisfy
  // the last check without the second pass doing anything.
  g_InitialScreenFlags = 0x3;
  ASSERT_TRUE(Header_Load(image.data() + 16, image.size() - 16, image.data()));
  EXPECT_EQ(g_InitialScreenFlags, 0x2);
}

TEST_F(HeaderTest, SecondPassReadsIdentityDigestAndTime) {
  gamedata::HeaderSpec spec;
  spec.version = 14;
  spec.gameId = 0x1234;
  for (int i = 0; i < 16; ++i) spec.guid[i] = uint8_t(0xA0 + i);
  // Multiples of 17 are bytes with two equal hex digits (1 * 17 = 0x11, 15 * 17 = 0xFF), which
  // makes the printed digest read 00112233 and so on up to ff.
  for (int i = 0; i < 16; ++i) spec.md5[i] = uint8_t(i * 17);
  spec.crc = 0x00ABCDEF;
  spec.buildTime = 1000000000;  // 2001-09-09 01:46:40 UTC
  spec.width = 640;
  spec.height = 360;
  spec.flags = 0x8;
  spec.roomOrder = {4, 2, 9};
  Image image = FileWithHeader(spec);
  ConsoleCapture console;
  ASSERT_TRUE(Header_Load(image.data() + 16, image.size() - 16, image.data()));
  EXPECT_EQ(g_wadVersion, 14);
  EXPECT_EQ(Game_Id, 0x1234);
  EXPECT_EQ(Game_GUID[0], 0xA0);
  EXPECT_EQ(Game_GUID[15], 0xAF);
  EXPECT_EQ(g_MD5[1], 17);
  EXPECT_EQ(g_MD5CRC, 0x00ABCDEFu);
  EXPECT_EQ(g_WadDateTime, 1000000000);
  EXPECT_EQ(g_InitialScreenSizeX, 640);
  EXPECT_EQ(g_InitialScreenFlags, 0x8);
  // The date is printed from raw calendar fields: day 9, month 8 counted from 0, and year 101
  // counted from 1900, for 9 September 2001. The current time and the difference depend on the
  // clock, so only their labels are matched.
  EXPECT_TRUE(console.Has(
      "crc=00abcdef md5=00112233445566778899aabbccddeeff\nwritten - 9/8/101 1:46:40\nnow     - "));
  EXPECT_TRUE(console.Has("\ndiff    - "));
}

TEST_F(HeaderTest, SecondPassRefusesOldVersionsAndOverlongRoomOrders) {
  gamedata::HeaderSpec spec;
  spec.version = 5;
  Image old = FileWithHeader(spec);
  {
    // The inner block ends this capture before the next one starts, so each message is matched
    // against its own output.
    ConsoleCapture console;
    // ResetAll has installed the start-up assertion handler, so the failed version check ends in a
    // false return instead of stopping the test program.
    EXPECT_FALSE(Header_Load(old.data() + 16, old.size() - 16, old.data()));
    EXPECT_TRUE(console.Has("Assertion failed: (version >= WAD_VERSION_NUMBER) || "));
  }
  spec.version = 14;
  spec.roomOrder = {1, 2};
  gamedata::GameDataWriter w;
  gamedata::ChunkBuilder& chunk = gamedata::WriteHeader(w, spec);
  chunk.PatchU32(32 * 4, 1000);  // a count that runs past the chunk
  Image broken(w.Finish());
  ConsoleCapture console;
  EXPECT_FALSE(Header_Load(broken.data() + 16, broken.size() - 16, broken.data()));
  EXPECT_TRUE(console.Has("Header room order runs past the header chunk\n"));
}

TEST_F(HeaderTest, ShortHeadersAndBadTextOffsetsAreRefused) {
  gamedata::GameDataWriter w;
  // The version sits in the second byte of the first word, hence the shift by 8. One word plus 60
  // zero bytes makes 64 bytes, or 16 words, half of what version 14 needs.
  w.AddChunk("GEN8").U32(14u << 8).Zeros(60);  // version 14 needs 32 words
  Image shortHeader(w.Finish());
  {
    ConsoleCapture console;
    EXPECT_FALSE(GetResolution(shortHeader.data(), shortHeader.size()));
    EXPECT_TRUE(console.Has("Header chunk too short for version 14 (64 bytes)\n"));
  }
  gamedata::HeaderSpec spec;
  spec.projectName.clear();
  gamedata::GameDataWriter w2;
  // Word 10 holds the project name's offset. 0x7FFFFFF0 is the 2147483632 in the message, far
  // beyond the end of this small file.
  gamedata::WriteHeader(w2, spec).PatchU32(10 * 4, 0x7FFFFFF0);
  Image badText(w2.Finish());
  ConsoleCapture console;
  EXPECT_FALSE(GetResolution(badText.data(), badText.size()));
  EXPECT_TRUE(console.Has("Header project name offset 2147483632 lies outside the game file\n"));
}

// A speed is refused when no usable frame period follows from it. 1000000 frames a second still
// gives a period of one microsecond, while 2e6 would give half of one; 1e-300 would give 1e300
// seconds. Zero is the exception: it has no period but is accepted and means no pacing.
TEST_F(HeaderTest, GameSpeedZeroRunsUnpacedAndSpeedsNoFrameCanHoldAreRefused) {
  struct Case {
    const char* what;
    double speed;
    bool accepted;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {"the writer's default", 60, true},
      {"0 runs unpaced", 0, true},
      {"a fraction", 0.5, true},
      {"the fastest", 1000000, true},
      {"too slow for a period", 1e-300, false},
      {"negative", -60, false},
      {"too fast", 2e6, false},
      {"not a number", nan, false},
      {"infinite", inf, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    runner_test::ResetAll();
    gamedata::HeaderSpec spec;
    spec.gameSpeed = c.speed;
    Image image = FileWithHeader(spec);
    ConsoleCapture console;
    // A refused speed must fail the whole first pass, not fall back to a default.
    EXPECT_EQ(GetResolution(image.data(), image.size()), c.accepted);
    if (c.accepted)
      EXPECT_EQ(g_WadGameSpeed, c.speed);
    else
      EXPECT_TRUE(console.Has("Header game speed ")) << console.Text();
  }
}

}  // namespace
