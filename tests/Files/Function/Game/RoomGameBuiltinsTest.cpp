/*
 * Calls the room, game-end, sleep, saved-game and screen-reading built-ins by name and checks the
 * traces they leave: the request in New_Room, the return code, console text, recorded graphics
 * calls and PNG files. The fixture writes a small room list and a header in memory and loads them
 * with the runner's own readers, so the built-ins work on real room slots. A room built-in only
 * files a request; Current_Room stays as it is until a test changes it. Nearly all of this state
 * is global, so fixture and tests put back what they replace.
 */
#include <gtest/gtest.h>

#include "Files/Base/ByteOrder.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/NewRoom.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/ScriptException.h"
#include "Files/Function/Game/RoomGameBuiltins.h"
#include "Files/Function/Graphics/GraphicFunctions.h"
#include "Files/GameFlow/RoomCommands.h"
#include "Files/GameReader/ChunkLoaders.h"
#include "Files/GameReader/GameEndScripts.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/OpenGL/GLContext.h"
#include "Files/Room/RoomList.h"
#include "Files/RoomDraw/GuiView.h"
#include "Files/Script/CodeBinding.h"
#include "Platform/Timing.h"
#include "tests/Files/Function/Common/BuiltinTestSupport.h"
#include "tests/Platform/FakeClock.h"
#include "tests/common/ChunkDriver.h"
#include "tests/common/PngReader.h"
#include "tests/common/RecordingConsole.h"
#include "tests/common/TempFileAreas.h"
#include "tests/common/graphics/RecordingGraphics.h"
#include "tests/common/graphics/RecordingWindow.h"
#include "tools/gamedata/HeaderWriter.h"
#include "tools/gamedata/RoomWriter.h"

namespace {

// Global because the script is a plain function pointer without a context; SetUp sets it back to 0
// for each test.
int s_endScriptCalls = 0;
// A global script: the script-function form.
RValue& CountEndScript(CInstance*, CInstance*, RValue& result, int, RValue**) {
  ++s_endScriptCalls;
  return result;
}
QJCompiledFunction s_endScript[] = {{"kzl_GlobalScript_end", CountEndScript, nullptr}};

// Four room slots, the third empty, played in the order 0, 1, 3; the game
// runs in room 0. Code entry 0 (the game-end script) counts its calls.
class RoomGameBuiltinsTest : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    InitGameFunctions();
    InitGraphicFunctions();
    QJC_StubSetFunctionTable(s_endScript, 1);
    s_endScriptCalls = 0;
    gamedata::RoomListSpec list;
    list.rooms.resize(4);
    for (size_t i = 0; i < 4; ++i) list.rooms[i].name = "rm_" + std::to_string(i);
    // Slot 2 still counts as a slot, so id 2 is in range but names no room, while id 4 is out of
    // range. The two are refused with different messages.
    list.absent = {false, false, true, false};
    gamedata::GameDataWriter writer;
    gamedata::WriteRooms(writer, list);
    // The image is a member that TearDown does not release, so it outlives the Room_Free there.
    m_file = std::make_unique<runner_test::Image>(writer.Finish());
    g_wadVersion = 15;
    Room_Init();
    ASSERT_TRUE(runner_test::DriveChunks(*m_file));
    gamedata::HeaderSpec header;
    header.roomOrder = {0, 1, 3};
    gamedata::GameDataWriter headerWriter;
    gamedata::WriteHeader(headerWriter, header);
    const std::vector<uint8_t> bytes = headerWriter.Finish();
    // The first chunk has its size at byte 12 and its body from byte 16 on, so the reader gets the
    // bare body and its length.
    ASSERT_TRUE(Room_LoadOrder(bytes.data() + 16, ReadU32LE(bytes.data() + 12)));
    Current_Room = 0;
    New_Room = ROOM_CHANGE_NONE;
    // Release output goes to m_release, where the tests compare it as text. The old console is
    // kept because TearDown must put it back before this fixture, and m_release with it, is gone.
    m_savedRelease = rel_csol;
    rel_csol = &m_release;
  }
  void TearDown() override {
    rel_csol = m_savedRelease;
    Room_Free();
    QJC_StubSetFunctionTable(nullptr, 0);
    CodeBinding_Reset();
    ClearChunkLoaders();
    RoomCommands_Reset();
    g_pGameEndScripts = nullptr;
    g_numGameEndScripts = 0;
    // game_end without an argument keeps the code it finds, so a code left here would leak into a
    // later test.
    g_ReturnCode = 0;
    New_Room = ROOM_CHANGE_NONE;
    Current_Room = 0;
    Transition_Kind = 0;
    BuiltinTest::TearDown();
  }
  // A room reference holds its type in the upper 32 bits and the room index in the lower 32. "No
  // room" is a reference as well: its lower half 0xFFFFFFFF turns back into -1 through the cast to
  // int32_t.
  int RoomResult(const char* name, int room) {
    const RValue& result = Call(name, {Number(room)});
    EXPECT_EQ(result.Kind(), VALUE_REF);
    EXPECT_EQ(uint32_t(uint64_t(result.v64) >> 32), uint32_t(REFTYPE_ROOM));
    return int32_t(uint32_t(result.v64));
  }
  // An empty answer means that nothing was thrown. Exceptions of other types are not caught and
  // fail the test.
  std::string ErrorOf(const char* name, std::vector<RValue> args = {}) {
    try {
      Call(name, std::move(args));
    } catch (const QJKZLException& exception) {
      return exception.message();
    }
    return "";
  }

  std::unique_ptr<runner_test::Image> m_file;
  RecordingConsole m_release;
  tagIConsole* m_savedRelease = nullptr;
};

TEST_F(RoomGameBuiltinsTest, NeighboursInTheOrderAreRoomReferencesOrMinusOne) {
  struct Case {
    const char* name;
    int room;
    int expected;
  };
  // In the order 0, 1, 3 the room after 1 is 3. Room 2 is not in the order and so has no neighbour
  // on either side, just like the ends.
  const Case cases[] = {
      {"room_next", 0, 1},     {"room_next", 1, 3},      {"room_next", 3, -1},     {"room_next", 2, -1},
      {"room_previous", 3, 1}, {"room_previous", 0, -1}, {"room_previous", 2, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.room));
    EXPECT_EQ(RoomResult(c.name, c.room), c.expected);
    EXPECT_EQ(New_Room, ROOM_CHANGE_NONE) << "a query requests nothing";
  }
}

TEST_F(RoomGameBuiltinsTest, RoomArgumentsOutsideTheSlotsAndEmptySlotsAreRefused) {
  // The message gives the number of slots as the maximum, so the highest id that passes is 3.
  EXPECT_EQ(ErrorOf("room_goto", {Number(4)}),
            "room_goto argument 1 invalid reference to (room) - requested 4 max is 4");
  EXPECT_EQ(ErrorOf("room_goto", {Number(2)}), "Unexisting room number: 2");
  // The refusals leave a request to end behind, which has to be cleared before the accepted call
  // is checked.
  EXPECT_EQ(New_Room, ROOM_CHANGE_END_AFTER_ERROR);
  New_Room = ROOM_CHANGE_NONE;
  // Starts from a value other than 0, so the check below shows that room_goto itself clears it.
  Transition_Kind = 3;
  Call("room_goto", {Number(3)});
  EXPECT_EQ(New_Room, 3);
  EXPECT_EQ(Transition_Kind, 0);
}

TEST_F(RoomGameBuiltinsTest, GameEndPrintsEveryTimeButRunsTheScriptsOnce) {
  uint8_t list[4];
  // The list holds one 32-bit little-endian code index per script; 0 picks CountEndScript from the
  // function table.
  WriteU32LE(list, 0);
  g_pGameEndScripts = list;
  g_numGameEndScripts = 1;
  Call("game_end", {Number(3)});
  Call("game_end", {Number(3)});
  EXPECT_EQ(s_endScriptCalls, 1);
  EXPECT_EQ(m_release.text, "###game_end###3\n###game_end###3\n");
  EXPECT_EQ(New_Room, ROOM_CHANGE_END_GAME);

  m_release.text.clear();
  Call("game_end");
  EXPECT_EQ(m_release.text, "###game_end###3\n") << "no argument keeps the code";
  // Called directly with no arguments, the function keeps the code 3 just as the registered call
  // does.
  QJKZL_game_end(0, nullptr);
  EXPECT_EQ(g_ReturnCode, 3);
}

TEST_F(RoomGameBuiltinsTest, GameEndFromAGameEndScriptOnlySetsTheCode) {
  // Set by hand to put game_end in the state of a call made from within an end script: no text is
  // printed and no room change requested.
  g_InEndGame = true;
  Call("game_end", {Number(9)});
  EXPECT_EQ(g_ReturnCode, 9);
  EXPECT_EQ(m_release.text, "");
  EXPECT_EQ(New_Room, ROOM_CHANGE_NONE);
}

TEST_F(RoomGameBuiltinsTest, SleepIsCappedAtThreeSecondsOnTheInjectedClock) {
  FakeClock clock(0);
  // The clock counts microseconds: 20 ms arrives as 20000, and 5000 ms is cut to 3000 ms and
  // arrives as 3000000. Zero and negative times do not reach the clock at all, so four calls give
  // two sleeps.
  for (double ms : {0.0, -5.0, 20.0, 5000.0}) Call("sleep", {Number(ms)});
  EXPECT_EQ(clock.Sleeps(), (std::vector<int64_t>{20000, 3000000}));
  Timing_SetClock(nullptr);
}

TEST_F(RoomGameBuiltinsTest, SavedGamesWithoutABufferOrFileAnswerFalseWithTheirWarnings) {
  RecordingConsole debug;
  tagIConsole* const savedDebug = dbg_csol;
  dbg_csol = &debug;
  EXPECT_EQ(Call("game_save_buffer", {Number(40)}).val, 0.0);
  EXPECT_EQ(Call("game_load_buffer", {Number(40)}).val, 0.0);
  EXPECT_EQ(Call("game_load", {Text("no_such_slot.sav")}).val, 0.0);
  dbg_csol = savedDebug;
  EXPECT_EQ(New_Room, ROOM_CHANGE_NONE);
  // Three calls but two warnings: only one of the two buffer calls reports the missing buffer.
  EXPECT_EQ(debug.text,
            "WARNING: No buffer available for 40\n"
            "WARNING: Game load failed, no_such_slot.sav not found\n");
}

TEST_F(RoomGameBuiltinsTest, SchedulerResolutionIsAlwaysMinusOne) {
  // The value set is ignored; the getter does not answer 1.
  Call("scheduler_resolution_set", {Number(1)});
  EXPECT_EQ(Call("scheduler_resolution_get").val, -1);
}

TEST_F(RoomGameBuiltinsTest, RestartAndRoomRequestsGoThroughTheCommands) {
  Call("room_goto_next");
  EXPECT_EQ(New_Room, 1);
  // The request did not move the game, so the test makes room 1 current itself. Previous then
  // gives 0 and restart gives 1 again, which shows that requests start from Current_Room and not
  // from the pending New_Room.
  Current_Room = 1;
  Call("room_goto_previous");
  EXPECT_EQ(New_Room, 0);
  Call("room_restart");
  EXPECT_EQ(New_Room, 1);
  Call("game_restart");
  EXPECT_EQ(New_Room, ROOM_CHANGE_RESTART_GAME);
  New_Room = ROOM_CHANGE_NONE;
  // From room 1 the next in the order is 3, since slot 2 is left out.
  QJKZL_room_goto_next();
  EXPECT_EQ(New_Room, 3);
}

// The device's size and the application's letterbox settings, restored at
// the end.
struct DeviceArea {
  DeviceArea(int width, int height, bool letterboxed, int appWidth, int appHeight) {
    g_DeviceWidth = width;
    g_DeviceHeight = height;
    g_KeepAspectRatio = letterboxed;
    g_bUsingAppSurface = letterboxed;
    g_ApplicationWidth = appWidth;
    g_ApplicationHeight = appHeight;
  }
  ~DeviceArea() {
    g_DeviceWidth = saved[0];
    g_DeviceHeight = saved[1];
    g_ApplicationWidth = saved[2];
    g_ApplicationHeight = saved[3];
    g_KeepAspectRatio = savedFlags[0];
    g_bUsingAppSurface = savedFlags[1];
  }
  // Member initialisers run before the constructor's body, so these two arrays hold the old
  // globals although they are declared last. Assigning them in the body after the new values would
  // lose the old ones.
  int saved[4] = {g_DeviceWidth, g_DeviceHeight, g_ApplicationWidth, g_ApplicationHeight};
  bool savedFlags[2] = {g_KeepAspectRatio, g_bUsingAppSurface};
};

TEST_F(RoomGameBuiltinsTest, ScreenSaveWritesTheBackBufferOpaque) {
  TempFileAreas areas("screen_save");
  ScopedRecordingGraphics graphics;
  DeviceArea device(640, 480, false, 0, 0);
  // 640 x 480 half-transparent grey.
  graphics->grabPixels.assign(640 * 480 * 4, 0x40);
  Call("screen_save", {Text("shot.png")});
  runner_test::PngPixels png;
  ASSERT_TRUE(runner_test::ReadPngFile((areas.Save() / "shot.png").string(), png));
  ASSERT_EQ(png.width, 640);
  ASSERT_EQ(png.height, 480);
  EXPECT_EQ(png.rgba[0], 0x40);
  // Alpha is every fourth byte. It was 0x40 in the buffer and must be 0xFF in the file, while the
  // colour bytes keep their 0x40 and are not scaled by the alpha.
  for (size_t i = 3; i < png.rgba.size(); i += 4) ASSERT_EQ(png.rgba[i], 0xFF) << "pixel " << i / 4;

  // An unsupported format is refused before a file is made, which the last check confirms.
  graphics->grabFormat = 12;
  EXPECT_EQ(ErrorOf("screen_save", {Text("other.png")}),
            "screen_save() trying to save screen from surface with unsupported format surface_r8unorm");
  EXPECT_FALSE(std::filesystem::exists(areas.Save() / "other.png"));
}

TEST_F(RoomGameBuiltinsTest, ScreenSaveReadsOnlyTheApplicationAreaOfTheBackBuffer) {
  TempFileAreas areas("screen_save_area");
  // Each case sets the device and letterbox globals for its own call; `grab`
  // is the rectangle read back (x, y, width, height).
  const auto run = [&](const char* what, int width, int height, bool letterboxed, int appWidth, int appHeight,
                       const char* grab) {
    SCOPED_TRACE(what);
    ScopedRecordingGraphics graphics;  // installing it forgets the device's size
    DeviceArea device(width, height, letterboxed, appWidth, appHeight);
    graphics->grabPixels.assign(size_t(4 * width * height), 0x10);
    Call("screen_save", {Text("shot.png")});
    ASSERT_EQ(graphics->calls.size(), 1u);
    EXPECT_EQ(graphics->calls[0].Text(), grab);
  };
  // The application fits at scale 1, so the spare 800 - 640 = 160 pixels split into bars of 80. In
  // the next case 600 - 480 = 120 gives bars of 60.
  run("bars left and right", 800, 480, true, 640, 480, "GrabScreenRect(80, 0, 640, 480)");
  run("bars above and below", 640, 600, true, 640, 480, "GrabScreenRect(0, 60, 640, 480)");
  run("aspect not kept: the whole device", 800, 480, false, 640, 480, "GrabScreenRect(0, 0, 800, 480)");

  ScopedRecordingGraphics graphics;
  DeviceArea none(0, 0, false, 0, 0);
  graphics->grabPixels.assign(16, 0x10);
  Call("screen_save", {Text("none.png")});
  EXPECT_TRUE(graphics->calls.empty()) << "no device: nothing to read back";
  EXPECT_FALSE(std::filesystem::exists(areas.Save() / "none.png"));
}

TEST_F(RoomGameBuiltinsTest, ScreenSavePartClipsItsRectangleToTheWindow) {
  TempFileAreas areas("screen_save_part");
  ScopedRecordingWindow window;
  window->width = 640;
  window->height = 480;
  const struct {
    double x, y, w, h;
    const char* grab;  // null: nothing read back
  } cases[] = {
      {-10, -10, 20, 20, "GrabScreenRect(0, 0, 10, 10)"},
      {630, 470, 20, 20, "GrabScreenRect(630, 470, 10, 10)"},
      {5, 6, 7, 8, "GrabScreenRect(5, 6, 7, 8)"},
      {-30, 0, 20, 20, nullptr},
      {640, 0, 20, 20, nullptr},
      {0, 0, 0, 5, nullptr},
  };
  // The window covers x 0 to 640 and y 0 to 480, with the far edges outside. From -10 a width of
  // 20 leaves 0 to 10, and from 630 it leaves 630 to 640. From -30 it ends at -10, and from 640 it
  // starts past the last column, so neither reads anything.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << ", " << c.w << ", " << c.h);
    ScopedRecordingGraphics graphics;
    // Enough bytes for the largest rectangle in the table, 20 by 20 at four bytes a pixel.
    graphics->grabPixels.assign(size_t(4 * 20 * 20), 0x10);
    Call("screen_save_part", {Text("part.png"), Number(c.x), Number(c.y), Number(c.w), Number(c.h)});
    if (c.grab == nullptr) {
      EXPECT_TRUE(graphics->calls.empty());
      continue;
    }
    ASSERT_EQ(graphics->calls.size(), 1u);
    EXPECT_EQ(graphics->calls[0].Text(), c.grab);
  }
}

TEST_F(RoomGameBuiltinsTest, DrawGetPixelDropsTheAlphaThatTheExtFormKeepsOnTop) {
  ScopedRecordingGraphics graphics;
  graphics->grabPixels = {255, 0, 0, 255};
  EXPECT_EQ(Call("draw_getpixel", {Number(3), Number(4)}).val, 255);
  // The bytes 255, 0, 0, 255 form 0xFF0000FF with red lowest and alpha on top: 255 * 16777216 +
  // 255 = 4278190335.
  EXPECT_EQ(Call("draw_getpixel_ext", {Number(3), Number(4)}).val, 4278190335.0);
  ASSERT_EQ(graphics->calls.size(), 2u);
  EXPECT_EQ(graphics->calls[0].Text(), "GrabScreenRect(3, 4, 1, 1)");
}

}  // namespace
