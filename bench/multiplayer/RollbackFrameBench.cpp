// One frame of a small rollback room through the rollback frame step: two
// managed movers that read their input record and the game's random numbers
// and fire managed bullets that die after a few frames. As a two-player sync
// test every frame is simulated twice and saved and loaded once more; the
// baseline is the same room as a one-player game on the single-player
// backend (one simulation and one save a frame). Our aim: at most 3x.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Files/Base/ByteOrder.h"
#include "Files/Base/Console.h"
#include "Files/Base/QJRandom.h"
#include "Files/Code/CodeUnit.h"
#include "Files/Code/Collector.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/NewRoom.h"
#include "Files/Event/EventInit.h"
#include "Files/Function/Game/CollisionTargets.h"
#include "Files/GameFlow/GameRun.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/RollbackState.h"
#include "Files/Instance/Room.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/Multiplayer/InputDefinition.h"
#include "Files/Multiplayer/InputPolling.h"
#include "Files/Multiplayer/MultiplayerVars.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Room/LayerManager.h"
#include "Files/Room/RoomList.h"
#include "Files/Script/CodeBinding.h"
#include "Files/Sequence/AnimCurveLoad.h"
#include "Files/Step/Step.h"
#include "Files/Variable/VariableAccess.h"
#include "tests/Files/Multiplayer/LocalGame.h"
#include "tests/common/ChunkDriver.h"
#include "tools/gamedata/GameDataWriter.h"
#include "tools/gamedata/HeaderWriter.h"
#include "tools/gamedata/ObjectWriter.h"
#include "tools/gamedata/RoomWriter.h"

namespace {

enum : int { kMover = 0, kBullet = 1 };
enum : int { kMoverStep = 0, kBulletStep = 1, kCodeCount = 2 };
constexpr int kLayer = 10;
constexpr int kWarmupFrames = 200;

double Input(QJObjectBase* input, const char* label) {
  const RValue* value = input->FindValue(label);
  return value != nullptr ? value->val : 0;
}

void MoverStep(CInstance* self, CInstance*) {
  if (!Rollback::multiplayerVars.game_running) return;
  const int player = self->i_id % 2 % Rollback::multiplayerVars.num_players;
  QJObjectBase* input = Rollback::CreateInputStruct(player, true);
  self->i_x += float((Input(input, "right") - Input(input, "left")) * 3 + fQJRandom(2) - 1);
  self->i_y += float((Input(input, "down") - Input(input, "up")) * 3 + fQJRandom(2) - 1);
  if (Rollback::multiplayerVars.current_frame % 10 == 0) {
    CInstance* bullet =
        Run_Room->AddInstance(self->i_x, self->i_y, CLayerManager::GetLayerFromID(Run_Room, kLayer), kBullet);
    if (bullet != nullptr) bullet->i_flags |= INSTANCE_CREATED;
  }
}

void BulletStep(CInstance* self, CInstance* other) {
  self->i_y -= 2;
  if (++self->i_imageindex >= 15) DoInstanceDestroy(self, other, self->i_id, true, false);
}

template <typename F>
PFUNC_QJC Compiled(F* function) {
  return reinterpret_cast<PFUNC_QJC>(reinterpret_cast<void*>(function));
}

QJCompiledFunction g_functions[kCodeCount] = {
    {"kzl_Object_obj_mover_Step_0", Compiled(MoverStep), nullptr},
    {"kzl_Object_obj_bullet_Step_0", Compiled(BulletStep), nullptr},
};

// The room of two movers, loaded and started once for the program.
void LoadRoom() {
  static bool loaded = false;
  if (loaded) return;
  loaded = true;
  g_fInhibitDefaultOutput = true;
  g_fQJC = true;
  g_wadVersion = 15;
  QJC_StubSetFunctionTable(g_functions, kCodeCount);
  Event_Init();
  CLayerManager::Init();
  GameFlow_Init();
  New_Room = ROOM_CHANGE_NONE;
  Run_Running = true;
  gamedata::ObjectListSpec objects;
  gamedata::ObjectSpec mover;
  mover.name = "obj_mover";
  mover.managed = true;
  mover.events = {{3, 0, kMoverStep}};
  gamedata::ObjectSpec bullet;
  bullet.name = "obj_bullet";
  bullet.managed = true;
  bullet.events = {{3, 0, kBulletStep}};
  objects.objects = {mover, bullet};
  gamedata::LayerSpec layer;
  layer.name = "Instances";
  layer.id = kLayer;
  layer.kind = 2;
  gamedata::RoomSpec room;
  room.name = "rm_bench";
  room.layers = {layer};
  gamedata::RoomListSpec rooms;
  rooms.rooms = {room};
  gamedata::GameDataWriter writer;
  gamedata::WriteObjects(writer, objects, 15);
  gamedata::WriteRooms(writer, rooms);
  static auto* image = new runner_test::Image(writer.Finish());
  Object_Init();
  Room_Init();
  Sequence_Init();
  if (!runner_test::DriveChunks(*image)) std::abort();
  gamedata::HeaderSpec header;
  header.roomOrder = {0};
  gamedata::GameDataWriter headerWriter;
  gamedata::WriteHeader(headerWriter, header);
  static const std::vector<uint8_t> bytes = headerWriter.Finish();
  Room_LoadOrder(bytes.data() + 16, ReadU32LE(bytes.data() + 12));
  StartGame(false);
}

void RunFrames(benchmark::State& state, bool syncTest) {
  LoadRoom();
  Run_Room->ClearInstances();
  for (float x : {80.0f, 240.0f})
    Run_Room->AddInstance(x, 120, CLayerManager::GetLayerFromID(Run_Room, kLayer), kMover)->i_flags |=
        INSTANCE_CREATED;
  rollback_test::StartRollbackGame(syncTest ? 2 : 1, syncTest, true);
  for (int i = 0; i < kWarmupFrames; ++i) DoAStep();
  for (auto _ : state) DoAStep();
  state.counters["frames_advanced"] = double(Rollback::multiplayerVars.current_frame);
  Rollback::should_leave_game();
  DoAStep();
  Rollback::ResetInputBuffers();
  SetInRollbackMultiplayer(false);
  g_enableManagedObjects = false;
}

void BM_RollbackFrame_Baseline(benchmark::State& state) { RunFrames(state, false); }
void BM_RollbackFrame_SyncTest(benchmark::State& state) { RunFrames(state, true); }

}  // namespace

BENCHMARK(BM_RollbackFrame_Baseline)->Name("rollback_frame/baseline")->MinTime(1.0);
BENCHMARK(BM_RollbackFrame_SyncTest)->Name("rollback_frame/sync_test")->MinTime(1.0);
