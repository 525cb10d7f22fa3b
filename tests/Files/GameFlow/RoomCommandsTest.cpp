/*
 * Checks how room requests are recorded, refused and carried out. The request commands write
 * New_Room and clear Transition_Kind, while the room itself changes when ApplyRoomChange runs, so
 * the checks read these globals straight after a call. The globals outlive a test, which is why
 * tests put New_Room back to ROOM_CHANGE_NONE and Current_Room back to 0 after changing them.
 * Script errors arrive as exceptions, which ErrorOf turns into text for comparison.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "Files/Base/ByteOrder.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/NewRoom.h"
#include "Files/Code/ScriptException.h"
#include "Files/GameFlow/GameRun.h"
#include "Files/GameFlow/RoomCommands.h"
#include "Files/GameReader/GameEndScripts.h"
#include "Files/Graphics/ViewArea.h"
#include "Files/MainLoop/RunGlobals.h"
#include "tests/Files/GameFlow/GameFlowTestSupport.h"
#include "tests/common/ConsoleCapture.h"
#include "tests/common/TempFileAreas.h"
#include "tests/common/graphics/RecordingGraphics.h"

namespace {

using gameflow_test::GameFlowTest;
using gameflow_test::kActor;
using gameflow_test::Placed;

// Three rooms played in index order; the game has started in the first.
class RoomCommandsTest : public GameFlowTest {
 protected:
  void SetUp() override {
    GameFlowTest::SetUp();
    std::vector<gamedata::RoomSpec> rooms(3);
    for (int i = 0; i < 3; ++i) {
      rooms[size_t(i)].name = "rm_" + std::to_string(i);
      rooms[size_t(i)].instances = {Placed(100001 + i, kActor)};
      rooms[size_t(i)].creationOrder = {100001 + i};
    }
    Load(rooms);
    StartGame(false);
    // Drops the events of the first room's start, so a test's trace holds only what the test
    // causes.
    TakeTrace();
  }
};

// The message of the script error the call raises ("" when none).
std::string ErrorOf(const std::function<void()>& call) {
  // Only QJKZLException becomes text; an exception of another type passes through and fails the
  // test.
  try {
    call();
  } catch (const QJKZLException& exception) {
    return exception.message();
  }
  return "";
}

TEST_F(RoomCommandsTest, RequestsWhileTheGameEndsOnlyWriteTheConsoleLine) {
  // An end already requested has priority: neither it nor the transition kind, marked here with 5,
  // may be overwritten by a later room request.
  for (int ending : {int(ROOM_CHANGE_END_GAME), int(ROOM_CHANGE_END_AFTER_ERROR)}) {
    SCOPED_TRACE(ending);
    New_Room = ending;
    Transition_Kind = 5;
    runner_test::ConsoleCapture console;
    Command_GotoRoom(1, 0);
    Command_NextRoom(0);
    Command_CurrentRoom(0);
    EXPECT_EQ(New_Room, ending);
    EXPECT_EQ(Transition_Kind, 5);
    EXPECT_EQ(console.Text(),
              "Unable to change room when exiting the game\nUnable to change room when exiting the game\n"
              "Unable to change room when exiting the game\n");
  }
  New_Room = ROOM_CHANGE_NONE;
}

TEST_F(RoomCommandsTest, EveryRequestNamesItsRoomAndClearsTheTransition) {
  struct Case {
    const char* what;
    int current;
    std::function<void()> request;
    int expected;
  };
  const Case cases[] = {
      {"goto", 0, [] { Command_GotoRoom(2, 9); }, 2},
      {"next", 0, [] { Command_NextRoom(9); }, 1},
      {"previous", 2, [] { Command_PreviousRoom(9); }, 1},
      {"restart the room", 1, [] { Command_CurrentRoom(9); }, 1},
      {"the later request wins", 0,
       [] {
         Command_GotoRoom(2, 0);
         Command_GotoRoom(1, 0);
       },
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Current_Room = c.current;
    New_Room = ROOM_CHANGE_NONE;
    // Both this 7 and the 9 passed by the first four requests must give way to 0.
    Transition_Kind = 7;
    c.request();
    EXPECT_EQ(New_Room, c.expected);
    EXPECT_EQ(Transition_Kind, 0);
  }
  New_Room = ROOM_CHANGE_NONE;
  Current_Room = 0;
}

TEST_F(RoomCommandsTest, ImpossibleRequestsRaiseTheirErrors) {
  struct Case {
    const char* what;
    int current;
    std::function<void()> request;
    const char* error;
    int newRoom;  // what the request leaves
  };
  // A bad index given to goto raises its error and leaves an end-after-error request, while
  // stepping past either end of the room order raises but leaves New_Room alone.
  const Case cases[] = {
      {"a room past the last", 0, [] { Command_GotoRoom(7, 0); }, "Unexisting room number: 7",
       ROOM_CHANGE_END_AFTER_ERROR},
      {"a negative room", 0, [] { Command_GotoRoom(-3, 0); }, "Unexisting room number: -3",
       ROOM_CHANGE_END_AFTER_ERROR},
      {"previous from the first", 0, [] { Command_PreviousRoom(0); },
       "Moving to previous room before the first room.", ROOM_CHANGE_NONE},
      {"next from the last", 2, [] { Command_NextRoom(0); }, "Moving to next room after the last room.",
       ROOM_CHANGE_NONE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Current_Room = c.current;
    New_Room = ROOM_CHANGE_NONE;
    EXPECT_EQ(ErrorOf(c.request), c.error);
    EXPECT_EQ(New_Room, c.newRoom);
  }
  New_Room = ROOM_CHANGE_NONE;
  Current_Room = 0;
}

TEST_F(RoomCommandsTest, GameEndScriptsRunOnceHoweverOftenTheGameIsEnded) {
  uint8_t list[4];
  WriteU32LE(list, gameflow_test::kEndScriptCode);
  // The global points into a local array, so it has to be cleared again before the test returns.
  g_pGameEndScripts = list;
  g_numGameEndScripts = 1;
  Command_EndGame();
  // With the request cleared, the check below shows that the second call asks for the end again
  // although the script does not run twice.
  New_Room = ROOM_CHANGE_NONE;
  Command_EndGame();
  EXPECT_EQ(TakeTrace(), std::vector<std::string>{"end script"});
  EXPECT_EQ(New_Room, ROOM_CHANGE_END_GAME);
  EXPECT_FALSE(g_InEndGame);
  g_pGameEndScripts = nullptr;
  g_numGameEndScripts = 0;
  New_Room = ROOM_CHANGE_NONE;
}

TEST_F(RoomCommandsTest, RestartIsRequestedAndTheLoopCarriesItOut) {
  Command_RestartGame();
  EXPECT_EQ(New_Room, ROOM_CHANGE_RESTART_GAME);
  // The command has only left a request; applying it clears New_Room and brings the game to room
  // 0.
  ApplyRoomChange();
  EXPECT_EQ(New_Room, ROOM_CHANGE_NONE);
  EXPECT_EQ(Current_Room, 0);
}

TEST_F(RoomCommandsTest, ScreenShotWithoutANameRaisesAndWritesNothing) {
  TempFileAreas areas("gameflow_shot");
  ScopedRecordingGraphics graphics;
  // Four bytes for each pixel of the region, so the valid call at the end has an image to save.
  graphics->grabPixels.assign(size_t(region_width) * size_t(region_height) * 4, 0x80);
  // An empty and a null name must give the same error, with no graphics call made and no file left
  // in the save area.
  for (const char* name : {"", static_cast<const char*>(nullptr)}) {
    EXPECT_EQ(ErrorOf([name] { Command_ScreenShot(name); }),
              "Trying to save screen to empty image file name.");
  }
  EXPECT_TRUE(graphics->calls.empty());
  EXPECT_TRUE(std::filesystem::is_empty(areas.Save()));

  Command_ScreenShot("shot.png");
  EXPECT_TRUE(std::filesystem::exists(areas.Save() / "shot.png"));
}

}  // namespace
