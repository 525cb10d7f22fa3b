// A room's physics update against the library stepping the same world: a
// pile of 1000 boxes dropped on a ground, 600 game steps of two sub-steps
// each. Our side adds the contact stack (every solid contact reported after
// every solve and merged per pair), the positions written back into the
// instances and the collision events (two calls to a compiled handler that
// does nothing for every touching pair and step). The raw side is the same
// bodies, shapes and sub-steps in a bare b2World.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <memory>
#include <vector>

#include "Files/Base/MemoryManager.h"
#include "Files/Code/HandleValidation.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/Physics/PhysicsFixture.h"
#include "Files/Physics/PhysicsInstall.h"
#include "Files/Physics/PhysicsWorld.h"
#include "Files/Script/CodeBinding.h"
#include "bench/common/BenchRoom.h"
#include "tools/gamedata/ObjectWriter.h"

namespace {

constexpr int kBoxes = 1000;
constexpr int kColumns = 25;
constexpr int kSteps = 600;
constexpr int kFps = 60;
constexpr int kSpeed = 120;  // two sub-steps a game step
constexpr float kScale = 0.1f;
constexpr float kHalf = 0.4f;  // metres: 8 px boxes on a 10 px grid

b2Vec2 BoxPosition(int i) {
  return b2Vec2(10.0f + float(i % kColumns) * 1.0f + 0.05f * float((i / kColumns) % 2),
                40.0f - float(i / kColumns) * 1.0f);
}
const b2Vec2 kGroundPosition(22.0f, 42.0f);
const b2Vec2 kGroundHalf(20.0f, 1.0f);

void PileSteady(benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->Iterations(3); }

void PileBaseline(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto world = std::make_unique<b2World>(b2Vec2(0, 10));
    world->SetAutoClearForces(false);
    b2PolygonShape shape;
    b2FixtureDef fixture;
    fixture.shape = &shape;
    fixture.friction = 0.2f;
    b2BodyDef body;
    body.position = kGroundPosition;
    shape.SetAsBox(kGroundHalf.x, kGroundHalf.y);
    world->CreateBody(&body)->CreateFixture(&fixture);
    body.type = b2_dynamicBody;
    shape.SetAsBox(kHalf, kHalf);
    fixture.density = 1;
    for (int i = 0; i < kBoxes; ++i) {
      body.position = BoxPosition(i);
      world->CreateBody(&body)->CreateFixture(&fixture);
    }
    state.ResumeTiming();
    for (int step = 0; step < kSteps; ++step) {
      Physics_ForEachSubStep(kSpeed, kFps, [&](float dt) { world->Step(dt, 10, 10); });
      world->ClearForces();
    }
    state.PauseTiming();
    benchmark::DoNotOptimize(world->GetBodyList()->GetPosition());
    world.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(PileBaseline)->Name("physics_pile/baseline")->Apply(PileSteady);

long g_events = 0;
void CountEvent(CInstance*, CInstance*) { ++g_events; }

// A box and a ground object with collision events between them and among
// the boxes.
gamedata::ObjectListSpec Objects() {
  gamedata::ObjectListSpec objects;
  for (int self = 0; self < 2; ++self) {
    gamedata::ObjectSpec spec;
    spec.name = self == 0 ? "obj_box" : "obj_ground";
    gamedata::EventSpec event;
    event.type = 4;
    event.codeIndex = 0;
    event.subtype = 0;
    spec.events.push_back(event);
    objects.objects.push_back(spec);
  }
  objects.objects[0].usesPhysics = true;
  return objects;
}

void PileUpdate(benchmark::State& state) {
  QJCompiledFunction functions[1] = {{"kzl_Object_obj_box_Collision",
                                      reinterpret_cast<PFUNC_QJC>(reinterpret_cast<void*>(CountEvent)),
                                      nullptr}};
  BenchRoom room(functions, 1, Objects(), 8, kFirstInstanceId);
  Physics_Install();
  CPhysicsFixture* ground = CPhysicsFixtureFactory::CreateFixture();
  ground->SetBoxShape(kGroundHalf.x, kGroundHalf.y);
  CPhysicsFixture* box = CPhysicsFixtureFactory::CreateFixture();
  box->SetBoxShape(kHalf, kHalf);
  box->m_density = 1;
  g_events = 0;
  for (auto _ : state) {
    state.PauseTiming();
    CRoom& r = room.Room();
    r.m_pPhysicsWorld = new CPhysicsWorld(kScale, kSpeed);
    CPhysicsWorld* world = r.m_pPhysicsWorld;
    world->CreateBody(ground, r.AddInstance(kGroundPosition.x / kScale, kGroundPosition.y / kScale, 1), 0, 0,
                      false);
    for (int i = 0; i < kBoxes; ++i) {
      const b2Vec2 at = BoxPosition(i);
      world->CreateBody(box, r.AddInstance(at.x / kScale, at.y / kScale, 0), 0, 0, false);
    }
    state.ResumeTiming();
    for (int step = 0; step < kSteps; ++step) world->Update(kFps, false);
    state.PauseTiming();
    r.ClearInstances();
    delete r.m_pPhysicsWorld;
    r.m_pPhysicsWorld = nullptr;
    state.ResumeTiming();
  }
  if (g_events == 0) state.SkipWithError("no collision events");
  state.counters["events_per_step"] = double(g_events) / double(state.iterations() * kSteps);
  room.CloseRoom();
}
BENCHMARK(PileUpdate)->Name("physics_pile/update")->Apply(PileSteady);

const bool g_pileBenchMemoryReady = (MemoryManager::Init(), true);

}  // namespace
