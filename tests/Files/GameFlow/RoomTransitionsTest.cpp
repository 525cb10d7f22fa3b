/*
 * Drives the game through room changes and compares the recorded trace of events, the globals and
 * the surviving instances with what is expected. Load supplies the rooms, StartGame enters the
 * first one, and later changes are made by setting New_Room and calling ApplyRoomChange, which
 * leaves New_Room at ROOM_CHANGE_NONE. TakeTrace hands over the lines recorded so far, so a test
 * calls it just before the action it wants to observe. Identity counts as much as state: a carried
 * instance must be the same object, present once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <limits>
#include <string>

#include "Files/Base/GameTimer.h"
#include "Files/Camera/CameraManager.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/NewRoom.h"
#include "Files/Code/RValue.h"
#include "Files/GameFlow/GameFlowServices.h"
#include "Files/GameFlow/GameRun.h"
#include "Files/GameFlow/RoomCommands.h"
#include "Files/GameFlow/RoomTransitions.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/Graphics/DrawColour.h"
#include "Files/Graphics/RenderStateManager.h"
#include "Files/Graphics/RenderStateSetters.h"
#include "Files/Graphics/WindowFunctions.h"
#include "Files/Instance/Room.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/Object/ObjectKZ.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Option/Option.h"
#include "Files/Sound/Audio_Interface.h"
#include "Files/Room/LayerManager.h"
#include "Files/Room/RoomList.h"
#include "Files/Step/Step.h"
#include "Files/Variable/BuiltInVariables.h"
#include "Files/Variable/VariableAccess.h"
#include "tests/Files/GameFlow/GameFlowTestSupport.h"

namespace {

using gamedata::RoomSpec;
using gameflow_test::GameFlowTest;
using gameflow_test::InstanceLayer;
using gameflow_test::kActor;
using gameflow_test::kGotoSecondRoomCode;
using gameflow_test::kKeeper;
using gameflow_test::kPeeker;
using gameflow_test::kRoomCode;
using gameflow_test::OnStep;
using gameflow_test::Placed;
using gameflow_test::Trace;
using Lines = std::vector<std::string>;

constexpr int kKeeperId = 100001;

// Builds a room with one instance layer that holds the placed instances, created in the order
// given. The layer is called "Instances" in each room made here, and its depth comes from the
// fourth letter of the room name: "rm_a" gives 10 and "rm_b" gives 11. The name therefore needs at
// least four characters.
RoomSpec Room(const char* name, std::vector<gamedata::RoomInstanceSpec> instances, int creationCode = -1) {
  RoomSpec room;
  room.name = name;
  room.creationCode = creationCode;
  std::vector<int32_t> ids;
  // The ids have to be gathered before the move below takes the vector's contents away.
  for (const auto& placed : instances) ids.push_back(placed.id);
  room.instances = std::move(instances);
  room.creationOrder = ids;
  room.layers = {InstanceLayer("Instances", 10 + int(name[3] - 'a'), 0, ids)};
  return room;
}

// Walks both the active and the deactivated list, so an instance made twice, or left behind in
// either list, shows up as a wrong count.
int CountWithId(CRoom* room, int id) {
  int count = 0;
  for (CInstance* i = room->m_Active.first(); i != nullptr; i = i->m_pRoomNext) count += i->i_id == id;
  for (CInstance* i = room->m_Deactive.first(); i != nullptr; i = i->m_pRoomNext) count += i->i_id == id;
  return count;
}

bool Has(const Lines& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST_F(GameFlowTest, FirstRoomCreatesEachInstanceWholeThenGameStartRoomCodeAndRoomStart) {
  Load({Room("rm_a", {Placed(100001, kPeeker, true), Placed(100002, kActor, true)}, kRoomCode)});
  StartGame(false);
  // Each instance is finished, creation code included, before the next one is begun. That is why
  // #100001 can already find #100002 but sees it with created still 0. Game start, room code and
  // room start then follow as separate phases over the whole room.
  const Lines expected = {"precreate #100001",      "precreate code #100001", "create #100001",
                          "sees #100002 created=0", "creation code #100001",  "precreate #100002",
                          "precreate code #100002", "create #100002",         "creation code #100002",
                          "game start #100001",     "game start #100002",     "room code 0",
                          "room start #100001",     "room start #100002"};
  EXPECT_EQ(TakeTrace(), expected);
  EXPECT_EQ(Current_Room, 0);
  EXPECT_EQ(New_Room, ROOM_CHANGE_NONE);
  EXPECT_TRUE(g_GameStarted);
}

TEST_F(GameFlowTest, PersistentInstanceComesBackWithItsStateAndIsNotMadeAgain) {
  Load({Room("rm_a", {Placed(kKeeperId, kKeeper), Placed(100002, kActor)}),
        Room("rm_b", {Placed(100003, kActor)})});
  StartGame(false);
  CInstance* keeper = CInstance::Find(kKeeperId);
  ASSERT_NE(keeper, nullptr);
  keeper->i_x = 77;
  TakeTrace();

  New_Room = 1;
  ApplyRoomChange();
  EXPECT_EQ(CInstance::Find(kKeeperId), keeper);
  EXPECT_EQ(CountWithId(Run_Room, kKeeperId), 1);
  // Room 0 places the keeper's id in its own data, so entering it again must pass over that entry
  // while the carried instance lives. #100002 was not carried and is created anew.
  New_Room = 0;
  ApplyRoomChange();

  const Lines trace = TakeTrace();
  EXPECT_EQ(Current_Room, 0);
  EXPECT_EQ(CInstance::Find(kKeeperId), keeper);
  EXPECT_EQ(CountWithId(Run_Room, kKeeperId), 1);
  EXPECT_EQ(keeper->i_x, 77);
  EXPECT_FALSE(Has(trace, "create #100001")) << "the carried instance ran Create again";
  EXPECT_TRUE(Has(trace, "create #100002")) << "the left room was made afresh";
  EXPECT_TRUE(Has(trace, "room start #100001"));
}

// Counts in the object's own instance list, which is separate from the room lists CountWithId
// walks. Adding a carried instance without first removing it would give 2.
int ListedByObject(CInstance* instance) {
  int count = 0;
  for (InstanceListNode* n = instance->m_pObject->m_Instances.head(); n != nullptr; n = n->next)
    count += n->item == instance;
  return count;
}

TEST_F(GameFlowTest, ACarriedInstanceStaysListedOnceByItsObject) {
  Load({Room("rm_a", {Placed(kKeeperId, kKeeper)}), Room("rm_b", {Placed(100003, kActor)})});
  StartGame(false);
  CInstance* keeper = CInstance::Find(kKeeperId);
  ASSERT_NE(keeper, nullptr);
  for (int room : {1, 0, 1}) {
    New_Room = room;
    ApplyRoomChange();
    EXPECT_EQ(ListedByObject(keeper), 1) << "after entering room " << room;
  }
}

TEST_F(GameFlowTest, DeactivatedPersistentInstanceStaysBehindWithItsRoom) {
  Load({Room("rm_a", {Placed(kKeeperId, kKeeper)}), Room("rm_b", {Placed(100003, kActor)})});
  StartGame(false);
  // Persistence alone is not enough to be carried: once deactivated, the keeper goes away with its
  // room and its id is no longer found.
  CInstance::Find(kKeeperId)->Deactivate();
  New_Room = 1;
  ApplyRoomChange();
  EXPECT_EQ(CInstance::Find(kKeeperId), nullptr);
  EXPECT_EQ(CountWithId(Run_Room, kKeeperId), 0);
}

TEST_F(GameFlowTest, CarriedInstanceFindsItsLayerByName) {
  struct Case {
    const char* what;
    bool targetHasLayer;
    bool fromDynamicLayer;
    float depth;
    int madeAt;  // the depth of a layer made for the name
  };
  const float inf = std::numeric_limits<float>::infinity();
  // The second room's own layer has depth 300, so 300 means that layer was joined, while the other
  // depths belong to a layer made from the instance's depth. The fraction is cut toward zero, so
  // -7.9 gives -7. The 0 of the last case is not read, because that case leaves the loop body
  // early.
  const Case cases[] = {
      {"the next room has the layer", true, false, 42, 300},
      {"the next room lacks it: made at the instance's depth", false, false, 42, 42},
      {"made at a depth truncated to an integer", false, false, -7.9f, -7},
      // Depths without an integer form select the ends of the range, NaN 0.
      {"made for a depth past the integer range", false, false, 1e20f, INT_MAX},
      {"made for a depth of minus infinity", false, false, -inf, INT_MIN},
      {"made for a depth that is not a number", false, false, std::numeric_limits<float>::quiet_NaN(), 0},
      {"a run-time dynamic layer: no name carried", true, true, 42, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs a fresh game, so the fixture is torn down and set up again inside the loop.
    TearDown();
    SetUp();
    RoomSpec second = Room("rm_b", {Placed(100003, kActor)});
    second.layers[0].depth = 300;
    if (!c.targetHasLayer) second.layers[0].name = "Elsewhere";
    Load({Room("rm_a", {Placed(kKeeperId, kKeeper)}), second});
    StartGame(false);
    CInstance* keeper = CInstance::Find(kKeeperId);
    keeper->i_depth = c.depth;
    if (c.fromDynamicLayer) {
      // The instance is taken off its layer before i_layer changes and added again afterwards, so
      // that its id and its layer membership agree when the room is left.
      CLayerManager::RemoveInstance(Run_Room, keeper);
      keeper->i_layer = CLayerManager::AddDynamicLayer(Run_Room, 42)->m_id;
      CLayerManager::AddInstance(Run_Room, keeper);
    }
    New_Room = 1;
    ApplyRoomChange();

    CLayer* layer = CLayerManager::GetLayerFromID(Run_Room, keeper->i_layer);
    CLayer* named = CLayerManager::GetLayerFromName(Run_Room, "Instances");
    if (c.fromDynamicLayer) {
      EXPECT_NE(layer, named) << "joined the layer of the name it never had";
      EXPECT_TRUE(layer == nullptr || layer->m_dynamic) << "arrived on the named layer " << layer->m_pName;
      continue;
    }
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer, named);
    EXPECT_EQ(layer->m_depth, c.madeAt);
    // The instance takes over the layer's depth, so its own fraction is lost: -7.9 reads -7 after
    // the change.
    EXPECT_EQ(keeper->i_depth, float(layer->m_depth));
  }
}

TEST_F(GameFlowTest, PersistentRoomIsEnteredAgainWithoutCreationButWithRoomStartAndItsCameras) {
  RoomSpec kept = Room("rm_a", {Placed(100002, kActor, true)}, kRoomCode);
  kept.persistent = true;
  kept.views.resize(1);
  // The visible view gives the room a camera, whose id must still be valid after the room has been
  // away.
  kept.views[0].visible = true;
  Load({kept, Room("rm_b", {Placed(100003, kActor)})});
  StartGame(false);
  CRoom* room = Run_Room;
  const int camera = room->m_Views[0].cameraID;
  ASSERT_NE(g_CM.GetCamera(camera), nullptr);
  CInstance* actor = CInstance::Find(100002);
  New_Room = 1;
  ApplyRoomChange();
  EXPECT_EQ(CInstance::Find(100002), nullptr) << "a kept room's instances leave the id map";
  TakeTrace();

  New_Room = 0;
  ApplyRoomChange();
  // No create, creation code or room code lines appear, because a persistent room is resumed
  // rather than built; room start is the one event its instance gets.
  const Lines expected = {"room end #100003", "room start #100002"};
  EXPECT_EQ(TakeTrace(), expected);
  EXPECT_EQ(Run_Room, room);
  EXPECT_EQ(CInstance::Find(100002), actor);
  EXPECT_EQ(room->m_Views[0].cameraID, camera);
  EXPECT_NE(g_CM.GetCamera(camera), nullptr);
}

TEST_F(GameFlowTest, FirstRoomAskingForAnotherRoomSwitchesBeforeTheFirstFrame) {
  Load({Room("rm_a", {Placed(100002, kActor)}, kGotoSecondRoomCode), Room("rm_b", {Placed(100003, kActor)})});
  StartGame(false);
  // The room code asks for the second room before the room start phase, so #100002 gets no room
  // start, yet it still gets room end. StartGame carries out the change itself, without a call to
  // ApplyRoomChange here.
  const Lines expected = {"precreate #100002", "create #100002",    "game start #100002",
                          "room code 0",       "room end #100002",  "precreate #100003",
                          "create #100003",    "room start #100003"};
  EXPECT_EQ(TakeTrace(), expected);
  EXPECT_EQ(Current_Room, 1);
  EXPECT_EQ(New_Room, ROOM_CHANGE_NONE);
}

// The built-in "room" variable as scripts reach it, with routines that do
// what the built-ins' library does (read the current room, ask for a room
// change); the library itself sits above this module.
struct BuiltInVariablesInstalled {
  // The built-in table must be initialised before "room" can be replaced in it. The destructor
  // finalises it, so the replacement does not outlive the test even when an assertion returns
  // early.
  BuiltInVariablesInstalled() {
    INITIALIZE_Variable_BuiltIn();
    Variable_BuiltIn_Replace(
        "room",
        [](CInstance*, int, RValue* value) {
          RValue_SetReal(value, Current_Room);
          return true;
        },
        [](CInstance*, int, RValue* value) {
          Command_GotoRoom(int(value->val), 0);
          return true;
        });
  }
  ~BuiltInVariablesInstalled() { FINALIZE_Variable_Main(); }
};

TEST_F(GameFlowTest, AssigningTheRoomInAStepSwitchesOnlyOnceTheStepEnds) {
  Load({Room("rm_a", {Placed(100002, kActor), Placed(100003, kActor)}),
        Room("rm_b", {Placed(100004, kActor)})});
  StartGame(false);
  BuiltInVariablesInstalled builtIns;
  // The first instance to step assigns the room, then reads it back.
  OnStep() = [](CInstance* self) {
    if (self->i_id != 100002) return;
    const int id = Variable_BuiltIn_Find("room");
    RValue value;
    RValue_SetReal(&value, 1);
    // The setter goes through Command_GotoRoom and changes only New_Room, while the getter returns
    // Current_Room. The value read back is therefore still 0, not the 1 just assigned.
    ASSERT_TRUE(Variable_SetBuiltIn_Direct(self, id, ARRAY_INDEX_NO_INDEX, &value));
    ASSERT_TRUE(Variable_GetBuiltIn_Direct(self, id, ARRAY_INDEX_NO_INDEX, &value));
    Trace().push_back("reads room " + std::to_string(int(value.val)) + " in room " +
                      std::to_string(Current_Room));
  };
  TakeTrace();

  DoAStep();
  // The assigning code runs on in the old room; once the change is pending
  // no other instance steps and no later phase runs.
  const Lines step = {"step #100002 in room 0", "reads room 0 in room 0"};
  EXPECT_EQ(TakeTrace(), step);
  EXPECT_EQ(Current_Room, 0);
  EXPECT_EQ(New_Room, 1);

  ApplyRoomChange();
  // Both old instances get room end, including #100003, which was kept from stepping.
  const Lines change = {"room end #100002", "room end #100003", "precreate #100004", "create #100004",
                        "room start #100004"};
  EXPECT_EQ(TakeTrace(), change);
  EXPECT_EQ(Current_Room, 1);
  EXPECT_EQ(New_Room, ROOM_CHANGE_NONE);
}

TEST_F(GameFlowTest, LeavingARoomFreesTheVirtualKeysAfterItsEndEvents) {
  // The hook writes into the same trace as the events, which fixes its place between the old
  // room's end and the new room's creation.
  GameFlow_Services().deleteVirtualKeys = [] { Trace().push_back("virtual keys freed"); };
  Load({Room("rm_a", {Placed(100002, kActor)}), Room("rm_b", {Placed(100003, kActor)})});
  StartGame(false);
  EXPECT_FALSE(Has(TakeTrace(), "virtual keys freed")) << "entering the first room left nothing";
  New_Room = 1;
  ApplyRoomChange();
  const Lines expected = {"room end #100002", "virtual keys freed", "precreate #100003", "create #100003",
                          "room start #100003"};
  EXPECT_EQ(TakeTrace(), expected);
}

TEST_F(GameFlowTest, RestartCarriesOnlyInstancesOfUILayers) {
  Load({Room("rm_a", {Placed(kKeeperId, kKeeper), Placed(100002, kActor)})});
  StartGame(false);
  CInstance* ui = CInstance::Find(100002);
  // The flag decides, not persistence: #100002 is flagged and survives as the same object, while
  // the persistent #100001 is not, so it gets game end and is created again.
  ui->i_flags |= INSTANCE_UI_SPACE;
  TakeTrace();

  New_Room = ROOM_CHANGE_RESTART_GAME;
  ApplyRoomChange();
  const Lines trace = TakeTrace();
  EXPECT_EQ(CInstance::Find(100002), ui);
  EXPECT_EQ(CountWithId(Run_Room, 100002), 1);
  EXPECT_TRUE(Has(trace, "game end #100001"));
  EXPECT_TRUE(Has(trace, "create #100001")) << "the persistent instance did not survive the restart";
  EXPECT_FALSE(Has(trace, "create #100002"));
  EXPECT_EQ(New_Room, ROOM_CHANGE_NONE);
  EXPECT_TRUE(Run_Running);
}

TEST_F(GameFlowTest, GamePrepareSetsTheGameGlobalsToTheirStartValues) {
  // Game_Prepare and the loop below change globals shared with other tests, so the old values are
  // kept here and put back at the end.
  const double savedSpeed = g_WadGameSpeed;
  const uint32_t savedColour = g_InitialDrawColor;
  const bool savedInterpolate = g_InterpolatePixels, savedShowCursor = option_showcursor;
  // These five values differ from the start values expected below, so one that Game_Prepare left
  // alone would show in the first pass.
  Score = 12;
  Lives = 3;
  Cursor_Sprite = 4;
  Cursor_Subimage = 2;
  Transition_Kind = 7;
  g_WadGameSpeed = 45;
  g_InitialDrawColor = 0x00336699;
  for (bool interpolate : {true, false}) {
    for (bool showCursor : {true, false}) {
      SCOPED_TRACE(std::string(interpolate ? "interpolated" : "nearest") + (showCursor ? ", cursor" : ""));
      g_InterpolatePixels = interpolate;
      option_showcursor = showCursor;
      Game_Prepare();
      EXPECT_EQ(Score, 0);
      EXPECT_EQ(Lives, -1);
      EXPECT_EQ(Cursor_Sprite, -1);
      EXPECT_EQ(Cursor_Subimage, 0);
      EXPECT_EQ(Transition_Kind, 0);
      EXPECT_EQ(Draw_Color, 0x00336699u);
      EXPECT_EQ(g_GameTimer.GetFrameRate(), 45);
      // A shown cursor reads back as 0 and a hidden one as -1; in the same way the filter below is
      // 1 when interpolating and 0 otherwise.
      EXPECT_EQ(GR_Window_Get_Cursor(), showCursor ? 0 : -1);
      EXPECT_EQ(g_States.GetSamplerState(0, eSamplerState_MinFilter), interpolate ? 1u : 0u);
    }
  }
  g_WadGameSpeed = savedSpeed;
  g_InitialDrawColor = savedColour;
  g_InterpolatePixels = savedInterpolate;
  option_showcursor = savedShowCursor;
  g_GameTimer.SetFrameRate(0);
  GR_Window_Set_Cursor(0);
}

TEST_F(GameFlowTest, ALoadAskedForBeforeAnyRoomStartsTheFirstRoom) {
  Load({Room("rm_a", {Placed(100002, kActor)}), Room("rm_b", {Placed(100003, kActor)})});
  // A pending load does not hold up the start: room 0 is entered and its instance is created as
  // usual.
  New_Room = ROOM_CHANGE_LOAD_GAME;
  StartGame(false);
  EXPECT_EQ(Current_Room, 0);
  EXPECT_TRUE(Run_Running);
  EXPECT_TRUE(Has(TakeTrace(), "create #100002"));
}

TEST_F(GameFlowTest, AGameWithoutRoomsEndsBeforeStarting) {
  // With an empty room list Run_Room stays null after the start, so nothing that follows may
  // assume a current room.
  Load({});
  StartGame(false);
  EXPECT_EQ(Run_Room, nullptr);
  EXPECT_FALSE(Run_Running);
}

TEST_F(GameFlowTest, GameEndedBeforeTheFirstRoomStartsNothing) {
  Load({Room("rm_a", {Placed(100002, kActor)})});
  // Unlike a pending load, an end requested before the start is honoured: no room is made, and the
  // empty trace shows that not even a pre-create event ran.
  New_Room = ROOM_CHANGE_END_GAME;
  StartGame(false);
  EXPECT_EQ(Run_Room, nullptr);
  EXPECT_FALSE(Run_Running);
  EXPECT_TRUE(TakeTrace().empty());
}

}  // namespace
