// The built-in variables as scripts see them through the table: how
// assignments convert and round, their side effects (events, the depth-change
// list, the collision tree, the layer), the answers without a room or a path,
// the directories and the clock, and which names are still unserved.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "Files/Base/GameTimer.h"
#include "Files/Code/RefTypes.h"
#include "Files/Collision/CollisionTrees.h"
#include "Files/Font/Font.h"
#include "Files/Function/File/FileSupport.h"
#include "Files/Function/Interaction/InputBuiltins.h"
#include "Files/Function/Multiplayer/RollbackBuiltins.h"
#include "Files/Function/Quja/PlatformServices.h"
#include "Files/Function/Variables/BuiltInVariableRoutines.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/GraphicsPerf.h"
#include "Files/IO/LoadSave.h"
#include "Files/IO/WhiteList.h"
#include "Files/IO/WorkingDirectory.h"
#include "Files/Input/Gestures.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/Object/ObjectKZ.h"
#include "Files/Room/LayerManager.h"
#include "Files/Room/LayerRecords.h"
#include "Files/Room/RoomList.h"
#include "Files/Support/DateTime.h"
#include "Files/Variable/BuiltInPlaceholders.h"
#include "Files/Variable/BuiltInVariables.h"
#include "Files/Variable/ScriptArguments.h"
#include "Files/Variable/VariableAccess.h"
#include "Platform/Timing.h"
#include "tests/Files/Function/Common/MiscGameSupport.h"
#include "tests/common/RecordingConsole.h"
#include "tests/common/TempFileAreas.h"

namespace misc_game {
namespace {

// Reads and assigns built-in variables by name through the variable table, then compares the
// answers with the engine state behind them. SetUp builds the table and installs its routines on
// top of a small game; Get and Set look up the id, pass the call to the table and keep the value
// for release in TearDown. Much of the state is global, so tests that change the clock, time zone,
// environment or font size put it back themselves. TearDown leaves the table built or absent, as
// it was found.
class BuiltInVariables : public MiscGame {
 protected:
  void SetUp() override {
    MiscGame::SetUp();
    // Has to be noted before the table is built below, because TearDown uses it to decide whether
    // to rebuild the table or remove it.
    m_tableWasBuilt = builtin_numb > 0;
    // Building the table fills it with placeholders and the next call puts the real routines in,
    // so the two cannot change places.
    INITIALIZE_Variable_BuiltIn();
    InitBuiltInVariableRoutines();
    Score = 0;
    Lives = -1;
    Health = 100;
    Score_ShowCaptionSet = false;
    DropTexts();
    Health_Caption = RefString::CreateCopy("Health: ");
  }
  // The captions, and the last error other suites' reports left.
  static void DropTexts() {
    // These texts are counted references: each is released before its pointer is cleared. SetUp
    // calls this too, so texts left by earlier suites do not affect the answers.
    for (RefString** text : {&Score_Caption, &Lives_Caption, &Health_Caption, &Display_Error_Message}) {
      if (*text != nullptr) (*text)->dec();
      *text = nullptr;
    }
  }
  void TearDown() override {
    for (RValue& value : m_kept) FREE_RValue(&value);
    m_kept.clear();
    ScriptArguments_Clear();
    g_InstanceChangeDepth.Clear();
    g_GameTimer.SetFrameRate(0);
    DeleteCollisionTrees();
    DropTexts();
    // The table as the test found it (with placeholders): other suites'
    // member ids depend on whether it is built.
    if (m_tableWasBuilt)
      INITIALIZE_Variable_BuiltIn();
    else
      FINALIZE_Variable_Main();
    MiscGame::TearDown();
  }

  static int IdOf(const char* name) {
    const int id = Variable_BuiltIn_Find(name);
    EXPECT_GE(id, 0) << name;
    return id;
  }

  // The returned reference points into m_kept and holds until the next Get or Set, which may grow
  // the vector and move its elements. Copy what is needed before another call.
  const RValue& Get(const char* name, CInstance* self = nullptr, int index = ARRAY_INDEX_NO_INDEX) {
    RValue value;
    RValue_SetUndefined(&value);
    Variable_GetBuiltIn_Direct(self, IdOf(name), index, &value);
    m_kept.push_back(value);
    return m_kept.back();
  }
  // The kind check does not stop the test; the number is returned by value, so unlike the result
  // of Get it stays good after later calls.
  double GetReal(const char* name, CInstance* self = nullptr, int index = ARRAY_INDEX_NO_INDEX) {
    const RValue& value = Get(name, self, index);
    EXPECT_EQ(value.Kind(), VALUE_REAL) << name;
    return value.val;
  }
  // The index of a typed reference, after checking its type.
  int GetRef(const char* name, uint32_t refType, CInstance* self = nullptr,
             int index = ARRAY_INDEX_NO_INDEX) {
    const RValue& value = Get(name, self, index);
    EXPECT_EQ(value.Kind(), VALUE_REF) << name;
    EXPECT_EQ(RefTypeOf(value.v64), refType) << name;
    return RefIndexOf(value.v64);
  }
  std::string GetText(const char* name) {
    const RValue& value = Get(name);
    EXPECT_EQ(value.Kind(), VALUE_STRING) << name;
    const char* text = RValue_StringText(&value);
    return text != nullptr ? text : "";
  }
  // Takes the value over.
  bool Set(const char* name, RValue value, CInstance* self = nullptr, int index = ARRAY_INDEX_NO_INDEX) {
    // From here on m_kept owns the value, so the caller must not free it; TearDown does.
    m_kept.push_back(value);
    return Variable_SetBuiltIn_Direct(self, IdOf(name), index, &m_kept.back());
  }

  std::vector<RValue> m_kept;
  bool m_tableWasBuilt = false;
};

TEST_F(BuiltInVariables, AssignmentsRoundAndTakeTruthByEachVariablesRule) {
  CInstance* instance = Make(kLoner);
  // The timeline starts out running, so the row that assigns -1 and reads 0 proves a change.
  instance->i_flags |= INSTANCE_TIMELINE_RUNNING;
  struct Case {
    const char* name;
    bool onInstance;
    RValue assigned;
    double read;
  };
  // Integer variables round halves to even: 2.5 gives 2, 3.5 gives 4 and 4.5 gives 4. Truth
  // differs by variable: show_score needs more than 0.5, error_occurred accepts 0.5 itself,
  // visible and persistent take -1 as true, and timeline_running takes it as false. image_speed is
  // held as a float, so 0.1 reads back as 0.1f.
  const Case cases[] = {
      {"score", false, Real(2.5), 2},          {"score", false, Real(3.5), 4},
      {"score", false, Text("7"), 7},          {"score", false, BoolValue(1), 1},
      {"show_score", false, Real(0.5), 0},     {"show_score", false, Real(0.6), 1},
      {"error_occurred", false, Real(0.5), 1}, {"error_occurred", false, Real(0.49), 0},
      {"visible", true, Real(-1), 1},          {"visible", true, Real(0.4), 0},
      {"persistent", true, Real(-1), 1},       {"timeline_running", true, Real(-1), 0},
      {"timeline_loop", true, Real(0.6), 1},   {"cursor_sprite", false, Real(4.5), 4},
      {"path_endaction", true, Real(2.5), 2},  {"image_speed", true, Real(0.1), double(0.1f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " = " + TextForm(c.assigned));
    CInstance* self = c.onInstance ? instance : nullptr;
    RValue assigned;
    // Set takes over the value it is given, so it gets a copy; the originals in the table are
    // freed at the end of the test.
    COPY_RValue(&assigned, &c.assigned);
    ASSERT_TRUE(Set(c.name, assigned, self));
    EXPECT_EQ(GetReal(c.name, self), c.read);
  }
  EXPECT_TRUE(Score_ShowCaptionSet);
  for (const Case& c : cases) FREE_RValue(const_cast<RValue*>(&c.assigned));
}

TEST_F(BuiltInVariables, LivesAndHealthSendTheirEventOnlyWhenCrossingToNone) {
  Make(kGrand);
  struct Case {
    const char* name;
    double before, after;
    std::vector<std::string> events;
  };
  // The event is sent when the value goes from above zero to zero or below. Lives 3 to 0 and
  // health 1 to -0.5 send it; 0 to -1 starts at none already, and 3 to 2 does not arrive there.
  const Case cases[] = {
      {"lives", 3, 0, {"grand no more lives as obj_grand (7,6)"}},
      {"lives", 0, -1, {}},
      {"lives", 3, 2, {}},
      {"health", 1, -0.5, {"grand no more health as obj_grand (7,9)"}},
      {"health", 0, -5, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.before) + " -> " + std::to_string(c.after));
    // The starting values are written straight to the globals, past the assignment routine, so
    // that preparing a case sends no event of its own.
    Lives = int32_t(c.before);
    Health = c.before;
    Trace().clear();
    Set(c.name, Real(c.after));
    EXPECT_EQ(Trace(), c.events);
    EXPECT_EQ(GetReal(c.name), c.after);
  }
}

TEST_F(BuiltInVariables, RoomSpeedSetsTheTimerAndRefusesWhatRoundsToNothing) {
  // The rate is stored unrounded, but the refusal looks at the rounded number: 30.4 is kept as it
  // is, while 0.4 rounds to 0 and is refused.
  Set("room_speed", Real(30.4));
  EXPECT_DOUBLE_EQ(g_GameTimer.GetFrameRate(), 30.4);
  EXPECT_DOUBLE_EQ(GetReal("room_speed"), 30.4);
  EXPECT_EQ(ScriptErrorOf([&] { Set("room_speed", Real(0.4)); }),
            "Trying to set the room speed to a value <= 0.");
  // A refused assignment leaves the previous rate in force.
  EXPECT_DOUBLE_EQ(g_GameTimer.GetFrameRate(), 30.4);
  // Without a room the numbers answer -1 and the caption an empty text.
  Run_Room = nullptr;
  EXPECT_EQ(GetReal("room_speed"), -1);
  EXPECT_EQ(GetReal("room_width"), -1);
  EXPECT_EQ(GetText("room_caption"), "");
  EXPECT_TRUE(Set("room_speed", Real(0)));  // no room: nothing happens, no error
}

// NaN, the infinities and numbers that round past the int32 range have no
// integer form: the integer built-ins store the smallest int32 for them (the
// processor's answer, now without undefined behaviour), the truth rules follow
// from it, and room_speed refuses them rather than pace frames by a rate the
// frame loop cannot count in.
TEST_F(BuiltInVariables, NumbersWithoutAnIntegerFormStoreTheSmallestIntegerOrAreRefused) {
  CInstance* instance = Make(kLoner);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    bool onInstance;
    double assigned;
    double read;
  };
  // The rows sit on both sides of the limit. 2147483647.4 rounds to 2147483647 and fits, while
  // 2147483647.6 rounds to 2147483648 and does not. The truth rows follow from the smallest
  // integer: it is not above zero, so show_lives and timeline_running read 0, but it is not zero
  // either, so visible reads 1.
  const Case cases[] = {
      {"score", false, nan, INT32_MIN},
      {"score", false, inf, INT32_MIN},
      {"score", false, 2147483647.4, INT32_MAX},
      {"score", false, 2147483647.6, INT32_MIN},
      {"score", false, -2147483648.4, INT32_MIN},
      {"cursor_sprite", false, -inf, INT32_MIN},
      {"show_lives", false, nan, 0},
      {"room_width", false, 1e12, INT32_MIN},
      {"view_xport", false, nan, INT32_MIN},
      {"visible", true, nan, 1},
      {"timeline_running", true, inf, 0},
      {"path_endaction", true, -1e20, INT32_MIN},
      {"alarm", true, nan, INT32_MIN},
      {"alarm", true, 3e9, INT32_MIN},
      {"alarm", true, -2147483648.9, INT32_MIN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " = " + std::to_string(c.assigned));
    CInstance* self = c.onInstance ? instance : nullptr;
    ASSERT_TRUE(Set(c.name, Real(c.assigned), self));
    EXPECT_EQ(GetReal(c.name, self), c.read);
  }
  // mouse_button gets its working routines from the input group, so they are installed before it
  // is read.
  InputVariables_Install();
  const double button = GetReal("mouse_button");
  Set("mouse_button", Real(nan));  // names no button: ignored
  EXPECT_EQ(GetReal("mouse_button"), button);

  // Sets a known rate first, so the loop can show that every refused number leaves 30 in place.
  Set("room_speed", Real(30));
  for (const double speed : {nan, inf, -inf, 3e9}) {
    SCOPED_TRACE("room_speed = " + std::to_string(speed));
    EXPECT_EQ(ScriptErrorOf([&] { Set("room_speed", Real(speed)); }),
              "Trying to set the room speed to a value <= 0.");
    EXPECT_EQ(g_GameTimer.GetFrameRate(), 30);
  }
}

TEST_F(BuiltInVariables, TransitionKindIsReportedAndDropped) {
  RecordingConsole console;
  // The recorder has to be in place before the assignment, because the notice is printed while the
  // value is being set.
  Setting<tagIConsole*> recording(dbg_csol, &console);
  Set("transition_kind", Real(5));
  EXPECT_EQ(GetReal("transition_kind"), 0);
  EXPECT_EQ(console.text,
            "BUG: Room transitions don't function well - setting to 0 - look at Variable_BuiltIn "
            "SV_TransitionKind() .\n");
}

TEST_F(BuiltInVariables, ViewsInstancesAndArgumentsAnswerOutOfRangeSubscripts) {
  m_room.m_Views[0].xview = 12;
  // Subscript 9 names no view and falls back to view 0, which is why the 12 set above comes back.
  EXPECT_EQ(GetReal("view_xview", nullptr, 9), 12);
  CInstance* first = Make(kLoner);
  CInstance* second = Make(kGrand);
  EXPECT_EQ(GetReal("instance_count"), 2);
  // Instances are numbered in the order they were made. Subscripts 2 and -1 lie outside the two
  // and answer noone instead of raising an error.
  EXPECT_EQ(GetRef("instance_id", REFTYPE_INSTANCE, nullptr, 1), second->i_id);
  EXPECT_EQ(GetRef("instance_id", REFTYPE_INSTANCE, nullptr, 0), first->i_id);
  EXPECT_EQ(GetRef("instance_id", REFTYPE_INSTANCE, nullptr, 2), OWNER_NOONE);
  EXPECT_EQ(GetRef("instance_id", REFTYPE_INSTANCE, nullptr, -1), OWNER_NOONE);
  // With no room the view and the count answer -1, and instance_id still gives a typed reference
  // to noone.
  Run_Room = nullptr;
  EXPECT_EQ(GetReal("view_xview", nullptr, 9), -1);
  EXPECT_EQ(GetReal("instance_count"), -1);
  EXPECT_EQ(GetRef("instance_id", REFTYPE_INSTANCE, nullptr, 0), OWNER_NOONE);

  g_ArgumentCount = 2;
  Set("argument", Real(7), nullptr, 1);
  Set("argument", Real(8), nullptr, 99);  // out of range: argument 0
  EXPECT_EQ(GetReal("argument", nullptr, 1), 7);
  EXPECT_EQ(GetReal("argument0"), 8);
  // An argument that was not passed reads as undefined through its own name, while the same
  // position through the argument array raises an error, as the last check shows.
  EXPECT_EQ(Get("argument2").Kind(), VALUE_UNDEFINED);
  EXPECT_EQ(GetReal("argument_count"), 2);
  EXPECT_EQ(ScriptErrorOf([&] { Get("argument", nullptr, 2); }),
            "illegal access of argument, argument is not provided to script");
}

// Only sixteen arguments have a slot: a subscript past them is refused on a
// read even when the call counted more, and a write lands in argument 0
// rather than past the array.
TEST_F(BuiltInVariables, ArgumentSubscriptsPastTheSixteenSlotsNeverLeaveTheArray) {
  // A count above the sixteen slots means that checking a subscript against the count alone would
  // let 16 to 19 through.
  g_ArgumentCount = 20;
  // The slots receive 100 to 115, so a stray write to the last one would show as something other
  // than 115.
  for (int i = 0; i < kScriptArgumentCount; ++i) Set("argument", Real(100 + i), nullptr, i);
  // 16, 17 and 19 are below the count but past the slots; 20 and 1000 are past both.
  for (const int index : {16, 17, 19, 20, 1000}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(ScriptErrorOf([&] { Get("argument", nullptr, index); }),
              "illegal access of argument, argument is not provided to script");
    Set("argument", Real(index), nullptr, index);
    EXPECT_EQ(GetReal("argument0"), index);
    EXPECT_EQ(GetReal("argument15"), 115) << "the last slot is left alone";
  }
  EXPECT_EQ(GetReal("argument", nullptr, 15), 115);
  EXPECT_EQ(GetReal("argument_count"), 20);
}

TEST_F(BuiltInVariables, CaptionsAndTheLastErrorHoldOnlyStrings) {
  // DropTexts left this caption null in SetUp, and a null text reads as an empty string.
  EXPECT_EQ(GetText("caption_score"), "");  // no text at start
  EXPECT_EQ(GetText("caption_health"), "Health: ");
  EXPECT_EQ(GetText("error_last"), "");
  Set("caption_score", Text("Points: "));
  Set("caption_score", Real(3));  // not a string: kept
  EXPECT_EQ(GetText("caption_score"), "Points: ");
  Set("error_last", Text("boom"));
  EXPECT_EQ(GetText("error_last"), "boom");
  Set("room_caption", Text("Level 1"));
  EXPECT_EQ(GetText("room_caption"), "Level 1");
  Set("room_caption", Real(1));  // not a string: no caption
  EXPECT_EQ(GetText("room_caption"), "");
}

TEST_F(BuiltInVariables, AlarmsTruncateAndFallBackToTimerZero) {
  CInstance* instance = Make(kLoner);
  // Alarms cut the fraction off towards zero where other integer variables round: 2.9 gives 2 and
  // -1.9 gives -1.
  Set("alarm", Real(2.9), instance, 3);
  EXPECT_EQ(instance->GetTimer(3), 2);
  Set("alarm", Real(-1.9), instance, 3);
  EXPECT_EQ(instance->GetTimer(3), -1);
  // Subscript 12 has no timer, so both the write and the read go to timer 0; reading without a
  // subscript does the same.
  Set("alarm", Real(5), instance, 12);
  EXPECT_EQ(instance->GetTimer(0), 5);
  EXPECT_EQ(GetReal("alarm", instance, 12), 5);
  EXPECT_EQ(GetReal("alarm", instance, ARRAY_INDEX_NO_INDEX), 5);
}

TEST_F(BuiltInVariables, DepthChangesListTheInstanceOnce) {
  CInstance* instance = Make(kLoner);
  instance->i_depth = 10;
  // Assigning the depth the instance already has puts nothing on the change list.
  Set("depth", Real(10), instance);
  EXPECT_EQ(g_InstanceChangeDepth.count, 0);
  Set("depth", Real(20), instance);
  // The second change finds the instance already listed, so the count stays at 1, yet the variable
  // already reads the new depth of 30.
  Set("depth", Real(30), instance);
  EXPECT_EQ(g_InstanceChangeDepth.count, 1);
  EXPECT_EQ(GetReal("depth", instance), 30);
}

TEST_F(BuiltInVariables, ImageSingleShowsOneFrameOrRestartsTheAnimation) {
  CInstance* instance = Make(kLoner);
  instance->i_imagespeed = 0.5f;
  instance->i_imagedelta = 0.25f;
  // -1 means that the image is animating rather than held on one frame.
  EXPECT_EQ(GetReal("image_single", instance), -1);
  // Holding a frame sets the index and also zeroes the speed and the pending step, so the image
  // cannot move on from it.
  Set("image_single", Real(3), instance);
  EXPECT_EQ(instance->i_imageindex, 3);
  EXPECT_EQ(instance->i_imagespeed, 0);
  EXPECT_EQ(instance->i_imagedelta, 0);
  EXPECT_EQ(GetReal("image_single", instance), 3);
  // Going back to -1 sets the speed to 1, not to the 0.5 it had before, and continues from the
  // frame shown.
  Set("image_single", Real(-1), instance);
  EXPECT_EQ(instance->i_imagespeed, 1);
  EXPECT_EQ(instance->i_imageindex, 3);
}

TEST_F(BuiltInVariables, PathAndTimelineReadTheirStartValuesUntilARecordIsMade) {
  CInstance* instance = Make(kLoner);
  // Without a record these reads answer fixed values: scale 1, no path, and -1 for the timeline's
  // index and speed.
  EXPECT_EQ(GetReal("path_scale", instance), 1);
  EXPECT_EQ(GetRef("path_index", REFTYPE_PATH, instance), -1);
  EXPECT_EQ(GetReal("timeline_index", instance), -1);
  EXPECT_EQ(GetReal("timeline_speed", instance), -1);
  EXPECT_EQ(instance->m_pPathInfo, nullptr) << "reading makes no record";
  // The first write makes the record, and from then on reads show the record's own starting
  // values: path_scale goes from 1 to 0 and timeline_speed from -1 to 1.
  Set("path_speed", Real(2), instance);
  ASSERT_NE(instance->m_pPathInfo, nullptr);
  EXPECT_EQ(GetReal("path_scale", instance), 0);
  EXPECT_EQ(GetReal("path_speed", instance), 2);
  EXPECT_EQ(GetReal("timeline_speed", instance), 1);
  EXPECT_EQ(GetReal("timeline_index", instance), -1);
}

TEST_F(BuiltInVariables, TheBoundingBoxFollowsAMoveBeforeItIsRead) {
  CInstance* instance = Make(kLoner);
  Set("x", Real(40), instance);
  const double left = GetReal("bbox_left", instance);
  Set("x", Real(100.5), instance);
  // The move from 40 to 100.5 shifts the left edge by the same 60.5, although nothing asked for
  // the box to be recomputed.
  EXPECT_EQ(GetReal("bbox_left", instance), left + 60.5);
  // The read brought the box up to date and cleared the mark that the move had set.
  EXPECT_FALSE(instance->Is(INSTANCE_BBOX_DIRTY));
}

TEST_F(BuiltInVariables, ClearingSolidLeavesTheTreeUnlessTheObjectCollides) {
  CInstance* loner = Make(kLoner);
  CInstance* colliding = Make(kGrand);
  // The flag belongs to the object, not the instance; it makes the second instance one that must
  // stay in the tree after it stops being solid.
  Setting<uint32_t> collidingFlags(colliding->m_pObject->m_Flags,
                                   colliding->m_pObject->m_Flags | OBJECT_IN_COLLISION);
  for (CInstance* instance : {loner, colliding}) {
    // Any non-zero rounded value turns solid on, so -1 does; the 0.4 below rounds to 0 and turns
    // it off.
    Set("solid", Real(-1), instance);
    EXPECT_TRUE(instance->Is(INSTANCE_SOLID));
    CollisionUpdate(instance, instance->i_bbox);  // filed under its box
    ASSERT_TRUE(instance->Is(INSTANCE_IN_COLLISION_TREE));
    Set("solid", Real(0.4), instance);
    EXPECT_FALSE(instance->Is(INSTANCE_SOLID));
  }
  EXPECT_FALSE(loner->Is(INSTANCE_IN_COLLISION_TREE));
  EXPECT_TRUE(colliding->Is(INSTANCE_IN_COLLISION_TREE));
  // The colliding instance is still filed in the tree at this point, so it is taken out by hand.
  for (CInstance* instance : {loner, colliding}) CollisionRemove(instance);
}

TEST_F(BuiltInVariables, TheLayerReadsNoneForADynamicLayerAndAssigningMovesTheInstance) {
  CLayerManager::Init();
  CInstance* instance = Make(kLoner);
  CLayer* dynamic = CLayerManager::AddDynamicLayer(&m_room, 50);
  CLayer* named = CLayerManager::AddLayer(&m_room, 10, "Instances");
  ASSERT_NE(dynamic, nullptr);
  ASSERT_NE(named, nullptr);
  // The instance starts on a layer that has an id of its own, so the -1 read below comes from the
  // layer being dynamic and not from the instance having none.
  CLayerManager::AddInstanceToLayer(&m_room, dynamic, instance, 0);
  EXPECT_EQ(instance->i_layer, dynamic->m_id);
  EXPECT_EQ(GetRef("layer", REFTYPE_LAYER, instance), -1);
  RValue target;
  RValue_SetRef(&target, REFTYPE_LAYER, named->m_id);
  Set("layer", target, instance);
  EXPECT_EQ(GetRef("layer", REFTYPE_LAYER, instance), named->m_id);
  // The assignment moved the instance's element to the named layer as well, not just the number
  // stored in the instance.
  EXPECT_NE(CLayerManager::GetFirstElementOfType(named, eLayerElementType_Instance), nullptr);
  EXPECT_EQ(GetReal("on_ui_layer", instance), 0);
  // The room's layers are cleaned while the manager is still open, and the manager is closed
  // afterwards.
  CLayerManager::CleanRoomLayers(&m_room);
  CLayerManager::Close();
}

TEST_F(BuiltInVariables, DirectoriesEndInASlash) {
  Setting<std::string> working(g_pWorkingDirectory, "/games/demo");
  EXPECT_EQ(GetText("working_directory"), "/games/demo/");
  // A folder that already ends in a slash does not get a second one.
  g_pWorkingDirectory = "/games/demo/";
  EXPECT_EQ(GetText("working_directory"), "/games/demo/");
  g_pWorkingDirectory = "";
  EXPECT_EQ(GetText("working_directory"), "") << "no folder is not the root folder";
  const std::string program = GetText("program_directory");
  ASSERT_FALSE(program.empty());
  EXPECT_EQ(program.back(), '/');
  // Audio not started has no main bus struct, and no temporary folder exists
  // before the engine starts: undefined, never an empty text a game would
  // build paths from.
  for (const char* name : {"temp_directory", "audio_bus_main"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Get(name).Kind(), VALUE_UNDEFINED);
  }
  TempFileAreas areas("builtin_variables");
  EXPECT_EQ(GetText("game_save_id"), areas.Save().string() + "/");

  // The temporary folder comes into being here, so the variable that just read undefined now gives
  // its path.
  INITIALIZE_Support_File();
  ASSERT_NE(File_TempDir(), nullptr);
  EXPECT_EQ(GetText("temp_directory"), File_TempDir());
  const char* oldCacheHome = std::getenv("XDG_CACHE_HOME");
  // Copied into a string at once, because setenv below may invalidate the pointer that getenv
  // returned.
  const std::string savedCacheHome = oldCacheHome != nullptr ? oldCacheHome : "";
  const std::string cacheHome = (areas.Root() / "cache").string();
  setenv("XDG_CACHE_HOME", cacheHome.c_str(), 1);
  // Prefixes already worked out are dropped, so the next read picks up the changed environment;
  // this is repeated after the variable is put back.
  LoadSave::ForgetPrefixes();
  const std::string cache = GetText("cache_directory");
  // Searching backwards from position 0 is a starts-with test: the result is 0 when the text
  // begins with the folder and npos otherwise.
  EXPECT_EQ(cache.rfind(cacheHome + "/", 0), 0u) << cache;
  EXPECT_EQ(cache.back(), '/');
  FINALIZE_Support_File();
  if (oldCacheHome != nullptr)
    setenv("XDG_CACHE_HOME", savedCacheHome.c_str(), 1);
  else
    unsetenv("XDG_CACHE_HOME");
  LoadSave::ForgetPrefixes();
  // Closing file support takes the temporary folder away, and the variable is undefined again.
  EXPECT_EQ(Get("temp_directory").Kind(), VALUE_UNDEFINED);
  g_pLoadWhitelist->Clear();
  g_pSaveWhitelist->Clear();
}

// A clock that moves only when told to. It starts at one second rather than at zero, so a reading
// that did not subtract the start time would come out wrong.
struct SteppedClock : ITimingClock {
  int64_t now = 1000000;
  int64_t NowMicroseconds() override { return now; }
  void SleepMicroseconds(int64_t microseconds) override { now += microseconds; }
};

TEST_F(BuiltInVariables, CurrentTimeIsWholeMillisecondsOfTheClock) {
  SteppedClock clock;
  ITimingClock* saved = Timing_GetClock();
  Timing_SetClock(&clock);
  // Started after the clock is swapped, so that this clock's 1000000 becomes the zero point.
  Timing_Init();
  clock.now += 1234999;
  // 1234999 microseconds are 1234.999 milliseconds; the fraction is dropped, not rounded up to
  // 1235.
  EXPECT_EQ(GetReal("current_time"), 1234);
  // The stepped clock is local to this test, so the saved one goes back before it disappears, and
  // timing starts afresh on it.
  Timing_SetClock(saved);
  Timing_Init();
}

// The current_* fields follow date_set_timezone: the local zone by default,
// UTC after date_set_timezone(1). A zone fourteen hours ahead of UTC makes
// every hour differ between the two.
TEST_F(BuiltInVariables, CurrentFieldsFollowTheDateTimeZoneSetting) {
  const char* savedZone = std::getenv("TZ");
  const std::string restoreZone = savedZone != nullptr ? savedZone : "";
  // The sign in TZ is reversed by convention: -14 means fourteen hours ahead of UTC. tzset makes
  // the C library take the new value up.
  setenv("TZ", "KZT-14", 1);
  tzset();
  const char* names[] = {"current_year", "current_month",  "current_day",   "current_weekday",
                         "current_hour", "current_minute", "current_second"};
  // struct tm counts years from 1900 and months from 0, so both are shifted to match the
  // variables; the weekday is left counting from Sunday as 0.
  auto fieldsOf = [](const tm& t) {
    return std::vector<double>{double(t.tm_year + 1900), double(t.tm_mon + 1), double(t.tm_mday),
                               double(t.tm_wday),        double(t.tm_hour),    double(t.tm_min),
                               double(t.tm_sec)};
  };
  for (const bool local : {true, false}) {
    SCOPED_TRACE(local ? "local" : "UTC");
    Date_SetLocalTime(local);
    // A second may turn between the reads: try again until one pass sees the
    // same second throughout.
    std::vector<double> read;
    std::vector<double> expected;
    for (int attempt = 0; attempt < 5; ++attempt) {
      const time_t before = time(nullptr);
      read.clear();
      for (const char* name : names) read.push_back(GetReal(name));
      // The expected fields are filled in on a pass that stayed within one second. If five passes
      // all fail, expected stays empty and the comparison reports it.
      if (time(nullptr) != before) continue;
      tm fields{};
      if (local) {
        localtime_r(&before, &fields);
      } else {
        gmtime_r(&before, &fields);
      }
      expected = fieldsOf(fields);
      break;
    }
    EXPECT_EQ(read, expected);
  }
  Date_Reset();
  if (savedZone != nullptr) {
    setenv("TZ", restoreZone.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

TEST_F(BuiltInVariables, AssigningTheRoomOnlyRequestsTheChange) {
  // With the runtime list empty, the two rooms added here supply the room numbers, so 1 exists and
  // 7 does not.
  Setting<std::vector<CRoom*>> noRuntimeRooms(Run_Room_List, {});
  Room_Add();
  Room_Add();
  Set("room", Real(1));
  // The assignment records the wanted room and leaves Current_Room alone.
  EXPECT_EQ(New_Room, 1);
  EXPECT_EQ(GetRef("room", REFTYPE_ROOM), Current_Room) << "the room changes after the step";
  EXPECT_EQ(ScriptErrorOf([&] { Set("room", Real(7)); }), "Unexisting room number: 7");
  Room_Free();
}

TEST_F(BuiltInVariables, ReadOnlyAnswersOfStateAndConstants) {
  Current_Room = 4;
  EXPECT_EQ(GetRef("room", REFTYPE_ROOM), 4);
  Current_Room = 0;
  EXPECT_TRUE(std::isnan(GetReal("NaN")));
  EXPECT_TRUE(std::isinf(GetReal("infinity")));
  EXPECT_EQ(Get("undefined").Kind(), VALUE_UNDEFINED);
  EXPECT_EQ(Get("pointer_invalid").Kind(), VALUE_PTR);
  EXPECT_EQ(GetReal("transition_steps"), 0);
  // Outside a gesture event there is no data map, and the variable gives a map reference with
  // index -1.
  EXPECT_EQ(GetRef("event_data", REFTYPE_DS_MAP, Make(kLoner)), -1);
  g_EventData = 7;  // during a gesture event
  EXPECT_EQ(GetRef("event_data", REFTYPE_DS_MAP, Make(kLoner)), 7);
  g_EventData = -1;
  EXPECT_EQ(GetReal("webgl_enabled"), 1);
  // The back end offers no multisampled buffers; the variable follows its figure.
  EXPECT_EQ(GetReal("display_aa"), 0);
  Graphics::m_MultisampleAvail = 4;
  EXPECT_EQ(GetReal("display_aa"), 4);
  // Put back to the starting figure, since it is a global that other tests read.
  Graphics::m_MultisampleAvail = 0;
}

TEST_F(BuiltInVariables, FpsRealReadsTheLastFramesMeasuredRate) {
  g_curRoomFPS = 58.5f;
  // 58.5 is exact in a float, so widening it to double changes nothing.
  EXPECT_DOUBLE_EQ(GetReal("fps_real"), 58.5);
  g_curRoomFPS = 0.0f;
}

TEST_F(BuiltInVariables, TheGlyphCachePageSizeIsAnInt64ThatSetsLaterFonts) {
  const RValue& size = Get("font_texture_page_size");
  EXPECT_EQ(size.Kind(), VALUE_INT64);
  EXPECT_EQ(size.v64, 1024);
  // The size loses its fraction instead of being rounded: 256.7 gives 256, not 257.
  EXPECT_TRUE(Set("font_texture_page_size", Real(256.7)));
  EXPECT_EQ(g_nFontTextureSize, 256);
  g_nFontTextureSize = 1024;
}

// The names still served by placeholders, each waiting for its owner.
const std::set<std::string> kStillPlaceholders = {
    // wallpaper
    "wallpaper_config", "wallpaper_subscription_data"};

TEST_F(BuiltInVariables, OnlyTheNamesWaitingForTheirOwnersKeepAPlaceholder) {
  // As the platform, interaction and multiplayer groups do at start-up.
  PlatformServices_InstallVariables();
  InputVariables_Install();
  Rollback::InstallMultiplayerVariables();
  std::set<std::string> placeholders;
  std::set<std::string> halfServed;
  for (int id = 0; id < builtin_numb; ++id) {
    const RVariableRoutine& routine = builtin_variables[id];
    if (routine.f_get == GV_Placeholder) placeholders.insert(routine.f_name);
    // Collects variables that have a real getter but still a placeholder setter, where a script
    // could read a value but its assignment would go to the placeholder.
    if (routine.f_set == SV_Placeholder && routine.f_get != GV_Placeholder) halfServed.insert(routine.f_name);
  }
  // Compares whole sets, so a name that gains its routine has to leave the list above, and a newly
  // added placeholder fails the test as well.
  EXPECT_EQ(placeholders, kStillPlaceholders);
  EXPECT_TRUE(halfServed.empty());
}

}  // namespace
}  // namespace misc_game
