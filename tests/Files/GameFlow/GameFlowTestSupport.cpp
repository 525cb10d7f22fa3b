/*
 * Builds the little game that the room-change tests play. Handlers in a function table append one
 * line to a shared trace for each call, and the object and room specs refer to those handlers by
 * their index in the table. SetUp puts the runner's globals in a known state and installs the
 * table, Load then writes specs to bytes and feeds them to the loaders, and TearDown takes
 * everything down again. The trace and the step action are function-level statics that outlive a
 * test, so SetUp has to clear both.
 */
#include "tests/Files/GameFlow/GameFlowTestSupport.h"

#include "Files/Base/ByteOrder.h"
#include "Files/Camera/CameraManager.h"
#include "Files/Code/CodeUnit.h"
#include "Files/Code/Collector.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/NewRoom.h"
#include "Files/Code/ScriptError.h"
#include "Files/Event/EventInit.h"
#include "Files/Event/ObjectLists.h"
#include "Files/GameFlow/GameRun.h"
#include "Files/GameFlow/RoomCommands.h"
#include "Files/GameReader/ChunkLoaders.h"
#include "Files/GameReader/GameImage.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/Instance/Room.h"
#include "Files/Instance/RoomHooks.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Room/LayerManager.h"
#include "Files/Room/RoomList.h"
#include "Files/Script/CodeBinding.h"
#include "Files/Step/Step.h"
#include "Files/Step/StepHooks.h"
#include "tests/common/GameTablesTeardown.h"
#include "tools/gamedata/GameDataWriter.h"
#include "tools/gamedata/HeaderWriter.h"
#include "tools/gamedata/ObjectWriter.h"

namespace gameflow_test {

namespace {

// Names the running event from the globals, not from an argument. A pair without a name reaches
// the last line: type 3 with number 0 gives "event 3,0".
std::string EventName() {
  switch (Current_Event_Type) {
    case 14:
      return "precreate";
    case 0:
      return "create";
    case 12:
      return "cleanup";
    case 3:
      if (Current_Event_Number == 2) return "end step";
      break;
    case 7:
      switch (Current_Event_Number) {
        case 2:
          return "game start";
        case 3:
          return "game end";
        case 4:
          return "room start";
        case 5:
          return "room end";
      }
  }
  return "event " + std::to_string(Current_Event_Type) + "," + std::to_string(Current_Event_Number);
}

// One function serves many events, since the event name comes from the globals and only the id
// comes from self.
void RecordEvent(CInstance* self, CInstance*) {
  Trace().push_back(EventName() + " #" + std::to_string(self->i_id));
}
// The line is pushed before the action runs, and self is not touched afterwards, so an action may
// change the room or the instance without losing the record.
void RecordStep(CInstance* self, CInstance*) {
  Trace().push_back("step #" + std::to_string(self->i_id) + " in room " + std::to_string(Current_Room));
  if (OnStep() != nullptr) OnStep()(self);
}
void RecordPreCreateCode(CInstance* self, CInstance*) {
  Trace().push_back("precreate code #" + std::to_string(self->i_id));
}
void RecordCreationCode(CInstance* self, CInstance*) {
  Trace().push_back("creation code #" + std::to_string(self->i_id));
}
void RecordRoomCode(CInstance*, CInstance*) {
  Trace().push_back("room code " + std::to_string(Current_Room));
}
// Pushes two lines: its own event first, then what it finds of #100002. The id is fixed, so a room
// that uses this object should place the instance to be watched under that number.
void PeekAtSecond(CInstance* self, CInstance* other) {
  RecordEvent(self, other);
  CInstance* second = CInstance::Find(100002);
  Trace().push_back(second == nullptr
                        ? "sees no #100002"
                        : "sees #100002 created=" + std::to_string(int(second->Is(INSTANCE_CREATED))));
}
// Current_Room is recorded before the change is asked for, so the trace names the room whose code
// is running.
void GotoSecondRoom(CInstance* self, CInstance* other) {
  RecordRoomCode(self, other);
  Command_GotoRoom(1, 0);
}
// A global script: the script-function form.
RValue& RecordEndScript(CInstance*, CInstance*, RValue& result, int, RValue**) {
  Trace().push_back("end script");
  return result;
}

// The recorders return nothing and take two arguments, so their type differs from the table's and
// needs a cast by way of void*. The compiler no longer checks the signature: each entry must be
// called the way its function was declared. RecordEndScript already has the table's type and goes
// in without a cast.
template <typename F>
PFUNC_QJC Compiled(F* function) {
  return reinterpret_cast<PFUNC_QJC>(reinterpret_cast<void*>(function));
}

// The position is the code index, so the order must follow the enum in the header: entry 4 is
// PeekAtSecond because kPeekCode is 4. A new handler needs its enum value, a larger kCodeCount and
// its row at the same place.
QJCompiledFunction g_functions[kCodeCount] = {
    {"kzl_Object_obj_test_Event", Compiled(RecordEvent), nullptr},
    {"kzl_RoomCC_rm_test_PreCreate", Compiled(RecordPreCreateCode), nullptr},
    {"kzl_RoomCC_rm_test_Create", Compiled(RecordCreationCode), nullptr},
    {"kzl_RoomCC_rm_test", Compiled(RecordRoomCode), nullptr},
    {"kzl_Object_obj_peeker_Create_0", Compiled(PeekAtSecond), nullptr},
    {"kzl_RoomCC_rm_goto", Compiled(GotoSecondRoom), nullptr},
    {"kzl_GlobalScript_end", RecordEndScript, nullptr},
    {"kzl_Object_obj_test_Step_0", Compiled(RecordStep), nullptr},
};

gamedata::EventSpec E(int type, int subtype, int code = kEventCode) {
  gamedata::EventSpec spec;
  spec.type = type;
  spec.subtype = subtype;
  spec.codeIndex = code;
  return spec;
}

gamedata::ObjectSpec O(const char* name, std::vector<gamedata::EventSpec> events, bool persistent = false) {
  gamedata::ObjectSpec spec;
  spec.name = name;
  spec.persistent = persistent;
  spec.events = std::move(events);
  return spec;
}

// Load replaces element 1, the Create event, by position, so that event must stay second.
std::vector<gamedata::EventSpec> Recorded() {
  return {E(14, 0), E(0, 0), E(7, 2), E(7, 3), E(7, 4), E(7, 5), E(3, 0, kStepCode), E(3, 2)};
}

}  // namespace

std::vector<std::string>& Trace() {
  static std::vector<std::string> trace;
  return trace;
}

StepAction& OnStep() {
  static StepAction action = nullptr;
  return action;
}

// x follows from the id, which gives neighbours different positions: 100001 stands at 10, 100002
// at 20.
gamedata::RoomInstanceSpec Placed(int id, int object, bool withCodes) {
  gamedata::RoomInstanceSpec placed;
  placed.id = id;
  placed.objectIndex = object;
  placed.x = 10 * (id - 100000);
  if (withCodes) {
    placed.preCreationCode = kPreCreateCode;
    placed.creationCode = kCreationCode;
  }
  return placed;
}

gamedata::LayerSpec InstanceLayer(const char* name, int id, int depth, std::vector<int32_t> ids) {
  gamedata::LayerSpec layer;
  layer.name = name;
  layer.id = id;
  layer.kind = 2;
  layer.depth = depth;
  layer.instanceIds = std::move(ids);
  return layer;
}

void GameFlowTest::SetUp() {
  Trace().clear();
  OnStep() = nullptr;
  g_fGarbageCollection = false;
  g_fQJC = true;
  g_wadVersion = 15;
  QJC_StubSetFunctionTable(g_functions, kCodeCount);
  Event_Init();
  // The id counters restart for each test, so layer and element ids do not depend on the tests
  // that ran before.
  CLayerManager::m_CurrentLayerID = 0;
  CLayerManager::m_LayerIDWatermark = 0;
  CLayerManager::m_CurrentElementID = 0;
  CLayerManager::Init();
  GameFlow_Init();
  New_Room = ROOM_CHANGE_NONE;
  room_maxid = 100000;
  Run_Running = true;
}

void GameFlowTest::TearDown() {
  FINALIZE_Run_Main();
  Room_Free();
  CameraManager_Reset();
  // The list head is read anew on each pass, so each layer must be unlinked before the next look.
  // The name is freed while the layer is still ours; once given to the pool it must not be used.
  while (CLayer* parked = CLayerManager::g_TransitioningUILayers.m_pFirst) {
    CLayerManager::g_TransitioningUILayers.Unlink(parked);
    qj_free(parked->m_pName);
    CLayerManager::m_LayerPool.Give(parked);
  }
  CLayerManager::Close();
  GameFlow_Reset();
  Step_ResetHooks();
  Step_Reset();
  runner_test::FreeGameTables();
  g_ActiveListDirty = g_DeactiveListDirty = false;
  CodeBinding_Reset();
  ClearChunkLoaders();
  ScriptErrors_Reset();
  g_DoneFirstRoomCreation = false;
  g_fGarbageCollection = true;
  New_Room = ROOM_CHANGE_NONE;
  Current_Room = 0;
  Run_Running = false;
  room_maxid = 100000;
}

void GameFlowTest::Load(const std::vector<gamedata::RoomSpec>& rooms) {
  gamedata::ObjectListSpec objects;
  std::vector<gamedata::EventSpec> peeker = Recorded();
  // The peeker differs from the actor in its Create handler alone.
  peeker[1] = E(0, 0, kPeekCode);
  // The order gives the object indices, so it must match kActor, kPeeker and kKeeper.
  objects.objects = {O("obj_actor", Recorded()), O("obj_peeker", peeker), O("obj_keeper", Recorded(), true)};
  gamedata::RoomListSpec list;
  list.rooms = rooms;
  gamedata::GameDataWriter writer;
  gamedata::WriteObjects(writer, objects, 15);
  gamedata::WriteRooms(writer, list);
  // Held by the fixture, so the image outlives this call and lasts until after TearDown.
  m_file = std::make_unique<runner_test::Image>(writer.Finish());
  Object_Init();
  Room_Init();
  ASSERT_TRUE(runner_test::DriveChunks(*m_file));
  gamedata::HeaderSpec header;
  // Two rooms give the order 0, 1.
  for (size_t i = 0; i < rooms.size(); ++i) header.roomOrder.push_back(uint32_t(i));
  gamedata::GameDataWriter headerWriter;
  gamedata::WriteHeader(headerWriter, header);
  const std::vector<uint8_t> bytes = headerWriter.Finish();
  // The header is written to an image of its own. Its length is the little-endian number at bytes
  // 12 to 15, and its fields start right behind, at byte 16.
  ASSERT_TRUE(Room_LoadOrder(bytes.data() + 16, ReadU32LE(bytes.data() + 12)));
}

// Swapping with an empty vector hands over the lines and clears the trace in one go.
std::vector<std::string> GameFlowTest::TakeTrace() {
  std::vector<std::string> taken;
  taken.swap(Trace());
  return taken;
}

void GameFlowTest::ApplyRoomChange() { DoAStep_CheckRoomChange(); }

}  // namespace gameflow_test
