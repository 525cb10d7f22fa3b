// move_and_collide through the registry against the same moves made in C++
// with direct placement tests: 10k moves of four sub-steps among 2k solid
// instances. The baseline takes the same sub-steps and the same slide tries
// (Command_InstancePlace for each) but builds no result array and reads no
// arguments, so the ratio is the built-in's own cost. The result arrays are
// collected between rounds, outside the timing, as a game's collector would.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "Files/Base/MemoryManager.h"
#include "Files/Code/Collector.h"
#include "Files/Code/CompiledCalls.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/NewRoom.h"
#include "Files/Code/QJRValue.h"
#include "Files/Collision/CollisionInit.h"
#include "Files/Function/Game/GameBuiltins.h"
#include "Files/GameFlow/InstanceQueries.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteTable.h"
#include "bench/common/BenchRoom.h"
#include "tests/Files/Code/ObjectSweepForTest.h"

namespace {

constexpr int kSolids = 2000;
constexpr int kMoves = 10000;
constexpr int kSteps = 4;
constexpr int kWall = 0;
constexpr int kMover = 1;
constexpr float kRoom = 2000.0f;

struct Move {
  float x, y, dx, dy;
};

struct Room {
  std::vector<uint8_t> image;
  std::unique_ptr<CRoom> room;
  std::vector<Move> moves;
  CInstance* self = nullptr;
  int routine = -1;

  Room() {
    MemoryManager::Init();
    g_fGarbageCollection = false;
    gamedata::ObjectListSpec objects;
    for (const char* name : {"obj_wall", "obj_mover"}) {
      gamedata::ObjectSpec spec;
      spec.name = name;
      spec.spriteIndex = 0;
      spec.solid = objects.objects.empty();
      objects.objects.push_back(spec);
    }
    image = BenchObjects_Load(objects);
    Create_Object_Lists();
    Sprite_Init();
    Sprite_AddEmpty();
    CSprite* box = Sprite_Data(0);
    box->i_numFrames = 1;
    box->i_bbox = {0, 0, 15, 15};
    Collision_Init();
    New_Room = ROOM_CHANGE_NONE;
    room = std::make_unique<CRoom>();
    Run_Room = room.get();
    std::mt19937 random(11);
    std::uniform_real_distribution<float> at(0, kRoom), delta(-24, 24);
    for (int i = 0; i < kSolids; ++i) room->AddInstance(at(random), at(random), kWall);
    self = room->AddInstance(0, 0, kMover);
    for (int i = 0; i < kMoves; ++i) moves.push_back({at(random), at(random), delta(random), delta(random)});
    // The room holds its instances; here the collector is told so, or the
    // untimed sweeps between rounds would free them.
    GCObjectContainer* roots = EnsureTestObjectContainer();
    for (CInstance* instance = room->m_Active.first(); instance != nullptr; instance = instance->m_pRoomNext)
      roots->AddObject(instance);
    InitMoveAndCollideFunctions();
    routine = Function_FindBuiltin("move_and_collide");
  }
};

Room& TheRoom() {
  static Room room;
  return room;
}

bool Meets(CInstance* self, float x, float y) {
  return Command_InstancePlace(self, x, y, kWall, nullptr) != nullptr;
}

// The built-in's walk, in plain C++.
void MoveDirect(CInstance* self, float dx, float dy) {
  if (Meets(self, self->i_x, self->i_y)) return;
  const float length = std::sqrt(dx * dx + dy * dy);
  const float ux = dx / length, uy = dy / length, step = length / kSteps;
  for (int i = 0; i < kSteps; ++i) {
    const float x = self->i_x, y = self->i_y;
    if (!Meets(self, x + step * ux, y + step * uy)) {
      self->SetPosition(x + step * ux, y + step * uy);
      continue;
    }
    bool slid = false;
    const float slide = step * 0.70710677f;
    for (int j = 1; j <= kSteps - i && !slid; ++j) {
      for (float side : {1.0f, -1.0f}) {
        const float cx = x + slide * (ux + side * j * uy), cy = y + slide * (uy - side * j * ux);
        if (!Meets(self, cx, cy)) {
          self->SetPosition(cx, cy);
          slid = true;
          break;
        }
      }
    }
    if (!slid) return;
  }
}

void Steady(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.3)->MinTime(1.0);
}

void Baseline(benchmark::State& state) {
  Room& room = TheRoom();
  float sum = 0;
  for (auto _ : state) {
    for (const Move& m : room.moves) {
      room.self->SetPosition(m.x, m.y);
      MoveDirect(room.self, m.dx, m.dy);
      sum += room.self->i_x;
    }
  }
  benchmark::DoNotOptimize(sum);
}

void Builtin(benchmark::State& state) {
  Room& room = TheRoom();
  float sum = 0;
  for (auto _ : state) {
    for (const Move& m : room.moves) {
      room.self->SetPosition(m.x, m.y);
      QJRValue arguments[3] = {QJRValue(double(m.dx)), QJRValue(double(m.dy)), QJRValue(double(kWall))};
      RValue* pointers[3] = {&arguments[0], &arguments[1], &arguments[2]};
      QJRValue result;
      QJKZL_CallLegacyFunction(room.self, nullptr, result, 3, room.routine, pointers);
      sum += room.self->i_x;
    }
    // The result arrays go back to the collector between rounds (untimed),
    // or each round would fault in fresh pages for 10k new ones.
    state.PauseTiming();
    SweepUnreachableForTest();
    state.ResumeTiming();
  }
  benchmark::DoNotOptimize(sum);
}

BENCHMARK(Baseline)->Name("move_and_collide/baseline")->Apply(Steady);
BENCHMARK(Builtin)->Name("move_and_collide/builtin")->Apply(Steady);

}  // namespace
