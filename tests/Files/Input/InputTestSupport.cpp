/*
 * Builds and dismantles the little game that the input tests run. SetUp writes three objects into
 * an image in memory, loads them through the runner's object loader, and puts a sprite, a room and
 * a fake input source in place. Events that fire then call native handlers that append lines to
 * the shared trace; TakeTrace empties it and LinesOf filters the result by instance. Much of what
 * is set here is process-wide, so TearDown has to undo it before the next test.
 */
#include "tests/Files/Input/InputTestSupport.h"

#include "Files/Camera/WindowViews.h"
#include "Files/Code/CodeUnit.h"
#include "Files/Code/Collector.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/HandleValidation.h"
#include "Files/Code/NewRoom.h"
#include "Files/Code/ScriptError.h"
#include "Files/Event/EventDispatch.h"
#include "Files/Event/ObjectLists.h"
#include "Files/GameReader/GameImage.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/Graphics/DesktopWindow.h"
#include "Files/IO/InputState.h"
#include "Files/Input/Gestures.h"
#include "Files/Input/InputDispatch.h"
#include "Files/Input/InputStep.h"
#include "Files/Input/TouchActions.h"
#include "Files/Input/VirtualKeys.h"
#include "Files/MainLoop/FrameLoop.h"
#include "Files/Object/ObjectKZ.h"
#include "Files/Object/ObjectTable.h"
#include "Files/RoomDraw/GuiView.h"
#include "Files/RoomDraw/RoomDrawHooks.h"
#include "Files/Script/CodeBinding.h"
#include "Files/Step/StepHooks.h"
#include "tests/Files/Sprite/SpriteTestSupport.h"
#include "tests/common/GameTablesTeardown.h"
#include "tools/gamedata/ObjectWriter.h"

namespace input_test {

namespace {

// One handler serves many events, because the running event is read from the two globals and not
// from the arguments. Event 5 with subtype 65 on instance 100001 gives "5,65 #100001".
void Record(CInstance* self, CInstance*) {
  Trace().push_back(std::to_string(Current_Event_Type) + "," + std::to_string(Current_Event_Number) + " #" +
                    std::to_string(self->i_id));
}

// Latch for SpawnOnce. It outlives a test, so SetUp clears it.
bool s_spawned = false;

// Records before checking the latch, so the spawner's event is traced on each run, also after the
// listener exists.
void SpawnOnce(CInstance* self, CInstance* other) {
  Record(self, other);
  if (s_spawned) return;
  s_spawned = true;
  CInstance* made = Run_Room->AddInstance(0, 0, kListener);
  // Set by hand, as InputGame::Add does, so both ways of making an instance leave the same flag.
  made->i_flags |= INSTANCE_CREATED;
}

template <typename F>
PFUNC_QJC AsEntry(F* function) {
  // Going through void* drops the signature check: a handler whose parameters don't fit would
  // still build.
  return reinterpret_cast<PFUNC_QJC>(reinterpret_cast<void*>(function));
}

// The order is the events' code index: 0, the default in E, is Record and 1 is SpawnOnce. A new
// entry also needs a higher count in SetUp.
QJCompiledFunction g_functions[] = {
    {"kzl_Object_obj_listener_Input_0", AsEntry(Record), nullptr},
    {"kzl_Object_obj_spawner_Keyboard_0", AsEntry(SpawnOnce), nullptr},
};

gamedata::EventSpec E(int type, int subtype, int code = 0) {
  gamedata::EventSpec spec;
  spec.type = type;
  spec.subtype = subtype;
  spec.codeIndex = code;
  return spec;
}

}  // namespace

std::vector<std::string>& Trace() {
  static std::vector<std::string> trace;
  return trace;
}

void InputGame::SetUp() {
  Trace().clear();
  s_spawned = false;
  g_fGarbageCollection = false;
  g_fQJC = true;
  QJC_StubSetFunctionTable(g_functions, 2);
  gamedata::ObjectSpec listener;
  listener.name = "obj_listener";
  listener.spriteIndex = kBoxSprite;
  for (int subtype : {0, 1, 65, 186}) listener.events.push_back(E(5, subtype));
  for (int type : {9, 10})
    for (int subtype : {0, 1, 65}) listener.events.push_back(E(type, subtype));
  for (int subtype : {0, 1, 2, 3, 4, 5, 7, 10, 11, 50, 53, 56, 60, 61})
    listener.events.push_back(E(6, subtype));
  gamedata::ObjectSpec spawner;
  spawner.name = "obj_spawner";
  spawner.events = {E(5, 0, 1)};
  gamedata::ObjectSpec gesture;
  gesture.name = "obj_gesture";
  gesture.spriteIndex = kBoxSprite;
  for (int subtype : {0, 2, 3, 4, 5, 64}) gesture.events.push_back(E(13, subtype));
  gamedata::ObjectListSpec objects;
  // The position here becomes the object index, so it must agree with kListener, kSpawner and
  // kGestureListener.
  objects.objects = {listener, spawner, gesture};
  gamedata::GameDataWriter writer;
  gamedata::WriteObjects(writer, objects, 15);
  // Kept in a member, because the loader below is handed raw pointers into these bytes.
  m_image = writer.Finish();
  g_wadVersion = 15;
  Wad_SetImage(m_image.data(), uint32_t(m_image.size()));
  Object_Init();
  // The first chunk header sits at offset 8, so its size is read at 12 and its contents start at
  // 16. This holds only while the objects are the first chunk written.
  uint8_t* objt = m_image.data() + 8;
  // A failure leaves SetUp at once and skips the test body, but TearDown still runs.
  ASSERT_TRUE(Object_Load(objt + 8, ReadU32LE(objt + 4), m_image.data()));
  Create_Object_Lists();
  Sprite_Init();
  sprite_test::SpriteShape box;
  box.bbox = {0, 0, 9, 9};
  sprite_test::PutSprite(kBoxSprite, box);
  New_Room = ROOM_CHANGE_NONE;
  room_maxid = 100000;
  m_room = std::make_unique<CRoom>();
  Run_Room = m_room.get();
  InputState_Reset();
  InputStep_Reset();
  InputDispatch_Reset();
  WindowViews_Reset();
  // Without views the room spans the window: room and window points agree.
  g_ClientWidth = m_room->m_width;
  g_ClientHeight = m_room->m_height;
  GuiView_Reset();
  VirtualKeys_Reset();
  Gestures_Reset();
  TouchActions_Reset();
  IO_Init();
  InputSource_Set(&m_source);
}

// Narrower than TearDown: the room, the views and the dispatch, gesture and touch state are left
// alone.
void ResetStepInput() {
  InputSource_Set(nullptr);
  InputState_Reset();
  InputStep_Reset();
  VirtualKeys_Reset();
  Step_ResetHooks();
  RoomDraw_ResetHooks();
  FrameLoop_Hooks().ioRender = nullptr;
}

void InputGame::TearDown() {
  InputSource_Set(nullptr);
  IO_Quit();
  InputState_Reset();
  InputStep_Reset();
  InputDispatch_Reset();
  Gestures_Reset();
  TouchActions_Reset();
  WindowViews_Reset();
  g_ClientWidth = g_ClientHeight = 0;
  GuiView_Reset();
  m_room.reset();
  // Run_Room is a plain pointer and would dangle after the room is destroyed.
  Run_Room = nullptr;
  Step_ResetHooks();
  RoomDraw_ResetHooks();
  FrameLoop_Hooks().ioRender = nullptr;
  runner_test::FreeGameTables();
  FINALIZE_Sprite_Main();
  g_fGarbageCollection = true;
  ScriptErrors_Reset();
  room_maxid = kFirstInstanceId - 1;
}

CInstance* InputGame::Add(int object, float x, float y) {
  CInstance* instance = m_room->AddInstance(x, y, object);
  instance->i_flags |= INSTANCE_CREATED;
  return instance;
}

std::vector<std::string> InputGame::TakeTrace() {
  std::vector<std::string> lines;
  // The swap hands the lines over and leaves the trace empty in one step.
  lines.swap(Trace());
  return lines;
}

std::vector<std::string> InputGame::LinesOf(const std::vector<std::string>& trace,
                                            const CInstance* instance) {
  // The blank and the # are part of the match, so id 1 does not pick up a line ending in #11.
  const std::string suffix = " #" + std::to_string(instance->i_id);
  std::vector<std::string> lines;
  for (const std::string& line : trace)
    if (line.size() > suffix.size() && line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0)
      lines.push_back(line.substr(0, line.size() - suffix.size()));
  return lines;
}

}  // namespace input_test
