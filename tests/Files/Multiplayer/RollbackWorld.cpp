/*
 * Builds a tiny game in memory, loads it through the runner's own chunk loaders and starts it, so
 * that managed instances can be saved, loaded and stepped without a window. The events of obj_unit
 * lead to native functions that write to Trace or call whatever OnStep, OnCreate and OnOther hold.
 * SetUp clears those callbacks, so a test installs its own afterwards. Save and Load pass instance
 * state through byte vectors, and RecordHead builds the bytes to compare with a saved instance.
 * Much of the state is global, which is why TearDown resets so much by hand.
 */
#include "tests/Files/Multiplayer/RollbackWorld.h"

#include "Files/Base/ByteOrder.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Camera/CameraManager.h"
#include "Files/Code/CodeUnit.h"
#include "Files/Code/Collector.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/NewRoom.h"
#include "Files/Code/ScriptError.h"
#include "Files/Event/EventInit.h"
#include "Files/GameFlow/GameRun.h"
#include "Files/GameFlow/RoomCommands.h"
#include "Files/GameReader/ChunkLoaders.h"
#include "Files/GameReader/GameImage.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/Instance/RollbackState.h"
#include "Files/Instance/Room.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/Multiplayer/InstanceDeserializer.h"
#include "Files/Multiplayer/InstanceSerializer.h"
#include "Files/Multiplayer/ManagedInstances.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Room/LayerManager.h"
#include "Files/Room/RoomList.h"
#include "Files/Script/CodeBinding.h"
#include "Files/Sequence/AnimCurveLoad.h"
#include "Files/Sequence/AnimCurveManager.h"
#include "Files/Step/Step.h"
#include "Files/Step/StepHooks.h"
#include "tests/common/GameTablesTeardown.h"
#include "tools/gamedata/AnimCurveWriter.h"
#include "tools/gamedata/GameDataWriter.h"
#include "tools/gamedata/HeaderWriter.h"
#include "tools/gamedata/ObjectWriter.h"
#include "tools/gamedata/RoomWriter.h"

namespace rollback_test {

namespace {

// Positions in g_functions, used as the code indexes of the events in SetUp. A new entry needs the
// same place in both, ahead of kCodeCount, which also sizes the table.
enum : int { kRecordCode = 0, kStepCode = 1, kOtherCode = 2, kCodeCount = 3 };

// One function serves three events and tells them apart by Current_Event_Type: 1 is destroy, 12 is
// cleanup and anything else is logged as create. The line is written before OnCreate runs, so
// instances created inside that callback appear later in the trace than their creator.
void Record(CInstance* self, CInstance*) {
  const char* name = Current_Event_Type == 1 ? "destroy" : Current_Event_Type == 12 ? "cleanup" : "create";
  Trace().push_back(std::string(name) + " #" + std::to_string(self->i_id));
  if (Current_Event_Type == 0 && OnCreate() != nullptr) OnCreate()(self);
}
void StepCode(CInstance* self, CInstance*) {
  if (OnStep() != nullptr) OnStep()(self);
}
void OtherCode(CInstance* self, CInstance*) {
  if (OnOther() != nullptr) OnOther()(self, Current_Event_Number);
}

template <typename F>
PFUNC_QJC Compiled(F* function) {
  // Going through void* lets any function type convert, so the compiler no longer checks the
  // signature. Every function listed in the table must take the parameters the runner passes.
  return reinterpret_cast<PFUNC_QJC>(reinterpret_cast<void*>(function));
}

QJCompiledFunction g_functions[kCodeCount] = {
    {"kzl_Object_obj_unit_Event", Compiled(Record), nullptr},
    {"kzl_Object_obj_unit_Step_0", Compiled(StepCode), nullptr},
    {"kzl_Object_obj_unit_Other", Compiled(OtherCode), nullptr},
};

gamedata::EventSpec E(int type, int subtype, int code) {
  gamedata::EventSpec spec;
  spec.type = type;
  spec.subtype = subtype;
  spec.codeIndex = code;
  return spec;
}

void TestRoutine(RValue& result, CInstance*, CInstance*, int, RValue*) { RValue_SetReal(&result, 7); }

}  // namespace

std::vector<std::string>& Trace() {
  static std::vector<std::string> trace;
  return trace;
}

// Returns a reference to the static slot, so tests install a callback by assigning to the call.
// StepCode checks for null, so an empty slot means the step event does nothing.
StepAction& OnStep() {
  static StepAction action = nullptr;
  return action;
}

CreateAction& OnCreate() {
  static CreateAction action = nullptr;
  return action;
}

OtherAction& OnOther() {
  static OtherAction action = nullptr;
  return action;
}

// The order matters: globals and managers are initialised first, then the image is written and its
// chunks loaded into the fresh tables, then the room order is read, and only then can the game
// start. The ASSERT lines leave this function early on failure.
void RollbackWorld::SetUp() {
  Trace().clear();
  OnStep() = nullptr;
  OnCreate() = nullptr;
  OnOther() = nullptr;
  g_fGarbageCollection = false;
  g_fQJC = true;
  g_wadVersion = 15;
  QJC_StubSetFunctionTable(g_functions, kCodeCount);
  Event_Init();
  CLayerManager::m_CurrentLayerID = 0;
  CLayerManager::m_LayerIDWatermark = 0;
  CLayerManager::m_CurrentElementID = 0;
  CLayerManager::Init();
  GameFlow_Init();
  New_Room = ROOM_CHANGE_NONE;
  room_maxid = 100000;
  Run_Running = true;
  g_AnimCurveManager.Clear();

  gamedata::ObjectListSpec objects;
  gamedata::ObjectSpec unit;
  unit.name = "obj_unit";
  unit.managed = true;
  // Create, destroy and cleanup share Record, type 3 is the step, and the two type 7 entries reach
  // OnOther with their subtype, 77 or 78.
  unit.events = {E(0, 0, kRecordCode), E(1, 0, kRecordCode), E(12, 0, kRecordCode),
                 E(3, 0, kStepCode),   E(7, 77, kOtherCode), E(7, 78, kOtherCode)};
  gamedata::ObjectSpec plain;
  plain.name = "obj_plain";
  gamedata::ObjectSpec keeper;
  keeper.name = "obj_keeper";
  keeper.managed = true;
  keeper.persistent = true;
  objects.objects = {unit, plain, keeper};
  gamedata::LayerSpec instances;
  instances.name = "Instances";
  instances.id = kInstancesLayer;
  instances.kind = 2;
  instances.depth = 0;
  // Starts as a copy of the first layer, so it keeps the same kind and differs only in name, id
  // and depth.
  gamedata::LayerSpec upper = instances;
  upper.name = "Upper";
  upper.id = kUpperLayer;
  upper.depth = -100;
  gamedata::RoomSpec room;
  room.name = "rm_rollback";
  room.layers = {instances, upper};
  gamedata::RoomListSpec rooms;
  // Copied with its layers, so both rooms use the same layer ids and a lookup by id works in
  // either one.
  gamedata::RoomSpec second = room;
  second.name = "rm_second";
  rooms.rooms = {room, second};
  gamedata::CurveSpec curve;
  curve.name = "curva";
  gamedata::CurveChannelSpec channel;
  channel.name = "altura";
  channel.type = 1;
  channel.iterations = 8;
  channel.points = {{0, 1, 0, 0, 0, 0}, {1, 3, 0, 0, 0, 0}};
  curve.channels = {channel};

  gamedata::GameDataWriter writer;
  gamedata::WriteObjects(writer, objects, 15);
  gamedata::WriteRooms(writer, rooms);
  gamedata::WriteAnimCurves(writer, {curve});
  // Held in a member so that the image bytes outlive SetUp.
  m_file = std::make_unique<runner_test::Image>(writer.Finish());
  Object_Init();
  Room_Init();
  Sequence_Init();
  ASSERT_TRUE(runner_test::DriveChunks(*m_file));
  gamedata::HeaderSpec header;
  header.roomOrder = {0, 1};
  gamedata::GameDataWriter headerWriter;
  gamedata::WriteHeader(headerWriter, header);
  const std::vector<uint8_t> bytes = headerWriter.Finish();
  // The length is the little-endian word at byte 12 and the payload follows it at byte 16, after
  // two nested pairs of chunk name and size.
  ASSERT_TRUE(Room_LoadOrder(bytes.data() + 16, ReadU32LE(bytes.data() + 12)));
  StartGame(false);
  ASSERT_NE(Run_Room, nullptr);
  // Comes after StartGame so that each test begins in rollback at frame 10, with nothing in the
  // trace from starting the room.
  Rollback_Reset();
  SetInRollbackMultiplayer(true);
  SetCurrentRollbackFrame(10);
  Trace().clear();
}

void RollbackWorld::TearDown() {
  Rollback_Reset();
  FINALIZE_Run_Main();
  Room_Free();
  CameraManager_Reset();
  // Takes the head until the list is empty, so Unlink has to come first in each pass. The name is
  // freed while the layer still belongs to this loop, before the pool gets it back, and all of
  // this precedes CLayerManager::Close.
  while (CLayer* parked = CLayerManager::g_TransitioningUILayers.m_pFirst) {
    CLayerManager::g_TransitioningUILayers.Unlink(parked);
    qj_free(parked->m_pName);
    CLayerManager::m_LayerPool.Give(parked);
  }
  CLayerManager::Close();
  GameFlow_Reset();
  Step_ResetHooks();
  Step_Reset();
  g_AnimCurveManager.Clear();
  runner_test::FreeGameTables();
  g_ActiveListDirty = g_DeactiveListDirty = false;
  CodeBinding_Reset();
  ClearChunkLoaders();
  ScriptErrors_Reset();
  g_DoneFirstRoomCreation = false;
  g_fGarbageCollection = true;
  g_fSuppressErrors = false;
  New_Room = ROOM_CHANGE_NONE;
  Current_Room = 0;
  Run_Running = false;
  room_maxid = 100000;
  CInstance::ms_provisionallyDeadCount = 0;
  CInstance::ms_markedCount = 0;
  // Drops the runner's reference to the image.
  Wad_SetImage(nullptr, 0);
}

CInstance* RollbackWorld::Make(int object, float x, float y) {
  CLayer* layer = CLayerManager::GetLayerFromID(Run_Room, kInstancesLayer);
  CInstance* instance = Run_Room->AddInstance(x, y, layer, object);
  // As if its Create had run: only such an instance gets its Clean Up.
  instance->i_flags |= INSTANCE_CREATED;
  return instance;
}

// Returns only the bytes written, up to the buffer's position and not its capacity. When ids is
// given and a list comes back, the list is copied as 32-bit values: a length of 12 bytes gives
// three, the first of which must equal the instance count. Without a list, ids is left untouched.
std::vector<uint8_t> RollbackWorld::Save(std::vector<int32_t>* ids) {
  IBuffer buffer(64, eBuffer_Format_Grow, 1);
  unsigned char* list = nullptr;
  int length = 0, count = 0;
  EXPECT_TRUE(Rollback::SaveManagedInstances(&buffer, list, length, count));
  if (ids != nullptr && list != nullptr) {
    ids->assign(size_t(length / 4), 0);
    std::memcpy(ids->data(), list, size_t(length));
    EXPECT_EQ((*ids)[0], count);
  }
  Rollback::FreeInstanceIdList(list);
  return std::vector<uint8_t>(buffer.Data(), buffer.Data() + buffer.Position());
}

bool RollbackWorld::Load(const std::vector<uint8_t>& section, const std::vector<int32_t>* ids) {
  std::vector<uint8_t> copy = section;
  // An empty vector may have a null data pointer. The padding byte gives the buffer a real
  // address, while the size passed below is still 0.
  if (copy.empty()) copy.push_back(0);
  IBuffer buffer(copy.data(), int(section.size()), eBuffer_Format_Fixed, 1, false);
  // A copy, because the loader takes a non-const pointer. Its length is passed in bytes, so three
  // ids give 12, and a null ids becomes a null pointer with length 0.
  std::vector<int32_t> list = ids != nullptr ? *ids : std::vector<int32_t>{};
  return Rollback::LoadManagedInstances(
      &buffer, ids != nullptr ? reinterpret_cast<unsigned char*>(list.data()) : nullptr,
      int(list.size() * 4));
}

void RollbackWorld::RemoveMarked() { Run_Room->RemoveMarked(true); }

// Registers the function only when the lookup fails, so repeated calls within one process get the
// same id instead of adding duplicates.
int RollbackWorld::TestFunction() {
  int id = -1;
  if (!Code_Function_Find("rollback_test_function", &id)) {
    Function_Add("rollback_test_function", TestRoutine, 0, false);
    Code_Function_Find("rollback_test_function", &id);
  }
  return id;
}

// Appends the fields in a fixed order and width, so any change to the order or type of a field
// here changes the bytes compared. Reals go in as f32, and indexes and flags as integers.
Bytes RollbackWorld::RecordHead(CInstance* i) {
  Bytes b;
  // Clears bits 10 and 15 of the flags, so 0x8401 is written as 0x0001 and those two bits never
  // count in a comparison.
  b.u32(i->i_flags & ~0x8400u).s32(i->i_objindex).s32(i->i_spriteindex);
  for (float v : {i->i_sequencepos, i->i_seqvalue1, i->i_seqvalue2, i->i_imageindex, i->i_imagespeed,
                  i->i_imagescalex, i->i_imagescaley, i->i_imageangle, i->i_imagealpha})
    b.f32(v);
  b.u32(i->i_imageblend).s32(i->i_maskindex);
  for (float v : {i->i_depth, i->i_x, i->i_y, i->i_xstart, i->i_ystart, i->i_xprevious, i->i_yprevious,
                  i->i_direction, i->i_speed, i->i_friction, i->i_gravitydir, i->i_gravity, i->i_hspeed,
                  i->i_vspeed, i->i_bbox.left, i->i_bbox.right, i->i_bbox.top, i->i_bbox.bottom})
    b.f32(v);
  b.s32(i->Is(INSTANCE_PERSISTENT) ? 1 : 0);
  for (int32_t t : i->i_timer) b.s32(t);
  // A leading 1 announces the path and timeline block. An instance without path info writes a
  // single 0 instead, so the record length varies.
  if (const SPathTimelineInfo* p = i->m_pPathInfo) {
    b.s32(1).s32(p->path_index);
    for (float v :
         {p->path_position, p->path_positionprevious, p->path_speed, p->path_scale, p->path_orientation})
      b.f32(v);
    b.s32(p->path_endaction).f32(p->path_xstart).f32(p->path_ystart).s32(p->timeline_index);
    for (float v : {p->timeline_positionprevious, p->timeline_position, p->timeline_speed}) b.f32(v);
  } else {
    b.s32(0);
  }
  b.s16(int16_t(i->i_mouseover)).f32(i->i_lastframecount);
  return b;
}

// Runs the step alone. A room change requested during it stays pending, unlike in
// RollbackGame::Frame, which also handles that.
void RunStep() { DoAStep(); }

}  // namespace rollback_test
