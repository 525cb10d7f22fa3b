// The collision pass of a busy room against a broad phase on Box2D's
// b2DynamicTree over the same boxes: 2000 instances that all move every
// step, a fifth of them overlapping a partner. Both sides refile every moved
// box (Box2D only when it leaves its fattened box), search it for partners,
// keep each pair once, test the exact boxes and make two calls per colliding
// pair (our side dispatches both collision events to a compiled handler that
// does nothing).
#include <benchmark/benchmark.h>
#include <box2d/b2_collision.h>
#include <box2d/b2_dynamic_tree.h>

#include <vector>

#include "Files/Base/MemoryManager.h"
#include "Files/Code/HandleValidation.h"
#include "Files/Collision/CollisionInit.h"
#include "Files/Collision/CollisionTrees.h"
#include "Files/Collision/HandleCollision.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/Script/CodeBinding.h"
#include "bench/common/BenchRoom.h"
#include "tools/gamedata/ObjectWriter.h"

namespace {

constexpr int kInstances = 2000;
constexpr int kPairs = kInstances / 10;  // 400 instances, a fifth, overlap a partner
constexpr int kSingles = kInstances - 2 * kPairs;
constexpr float kSize = 16;  // sprite box 0..15
constexpr float kCell = 40;  // one single or one pair per cell
constexpr int kColumns = 50;

struct PassBox {
  float x0, y0, x1, y1;
};

// Where each instance stands before the step's jitter: pairs first (the
// partner 8 pixels down and right), then singles, one per cell.
std::vector<PassBox> Layout() {
  std::vector<PassBox> boxes;
  int cell = 0;
  auto place = [&](float dx) {
    const float x = (cell % kColumns) * kCell + dx, y = (cell / kColumns) * kCell + dx;
    boxes.push_back({x, y, x + kSize, y + kSize});
  };
  for (int p = 0; p < kPairs; ++p, ++cell) {
    place(0);
    place(8);
  }
  for (int s = 0; s < kSingles; ++s, ++cell) place(0);
  return boxes;
}

// Every instance moves one pixel right on odd steps and back on even ones.
float Jitter(int step) { return (step & 1) ? 1.0f : 0.0f; }

int g_events = 0;
void CountEvent(CInstance*, CInstance*) { ++g_events; }

void PassSteady(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMicrosecond)->MinWarmUpTime(0.5)->MinTime(2.0);
}

// Each moved box is searched for in the tree; a pair is kept from its lower
// index's search only, so each is seen once.
struct TreePartners {
  const std::vector<b2AABB>* boxes;
  void (*event)(CInstance*, CInstance*);
  const b2DynamicTree* tree;
  intptr_t tested;
  bool QueryCallback(int32 proxy) {
    const auto found = reinterpret_cast<intptr_t>(tree->GetUserData(proxy));
    if (found <= tested) return true;
    if (!b2TestOverlap((*boxes)[size_t(tested)], (*boxes)[size_t(found)])) return true;
    event(nullptr, nullptr);
    event(nullptr, nullptr);
    return true;
  }
};

void PassBaseline(benchmark::State& state) {
  const std::vector<PassBox> layout = Layout();
  std::vector<b2AABB> boxes(layout.size());
  b2DynamicTree tree;
  std::vector<int32> proxies;
  for (size_t i = 0; i < layout.size(); ++i) {
    boxes[i].lowerBound.Set(layout[i].x0, layout[i].y0);
    // Exclusive right and bottom edges, as in the room.
    boxes[i].upperBound.Set(layout[i].x1 - 1e-4f, layout[i].y1 - 1e-4f);
    proxies.push_back(tree.CreateProxy(boxes[i], reinterpret_cast<void*>(intptr_t(i))));
  }
  TreePartners partners{&boxes, CountEvent, &tree, 0};
  int step = 0;
  g_events = 0;
  for (auto _ : state) {
    ++step;
    const float dx = Jitter(step) - Jitter(step - 1);
    for (size_t i = 0; i < boxes.size(); ++i) {
      boxes[i].lowerBound.x += dx;
      boxes[i].upperBound.x += dx;
      tree.MoveProxy(proxies[i], boxes[i], b2Vec2(dx, 0));
    }
    for (size_t i = 0; i < boxes.size(); ++i) {
      partners.tested = intptr_t(i);
      tree.Query(&partners, boxes[i]);
    }
  }
  if (g_events != 2 * kPairs * step) state.SkipWithError("wrong number of pairs");
  benchmark::DoNotOptimize(g_events);
}
BENCHMARK(PassBaseline)->Name("collision_pass/baseline")->Apply(PassSteady);

// Two objects with collision events for each other; instances alternate.
gamedata::ObjectListSpec Objects() {
  gamedata::ObjectListSpec objects;
  for (int self = 0; self < 2; ++self) {
    gamedata::ObjectSpec spec;
    spec.name = self == 0 ? "obj_a" : "obj_b";
    spec.spriteIndex = 0;
    gamedata::EventSpec event;
    event.type = 4;
    event.subtype = 1 - self;
    event.codeIndex = 0;
    spec.events.push_back(event);
    objects.objects.push_back(spec);
  }
  return objects;
}

class CollisionRoom {
 public:
  CollisionRoom() : m_room(m_functions, 1, Objects(), int(kSize), kFirstInstanceId) {
    Collision_Init();
    const std::vector<PassBox> layout = Layout();
    for (size_t i = 0; i < layout.size(); ++i)
      m_instances.push_back(m_room.Room().AddInstance(layout[i].x0, layout[i].y0, int(i % 2)));
    m_base = layout;
  }
  ~CollisionRoom() {
    m_room.CloseRoom();
    CleanCollisions();
  }

  void Step(int step) {
    for (size_t i = 0; i < m_instances.size(); ++i) {
      CInstance* instance = m_instances[i];
      instance->i_xprevious = instance->i_x;
      instance->i_yprevious = instance->i_y;
      instance->SetPosition(m_base[i].x0 + Jitter(step), m_base[i].y0);
    }
    HandleCollision();
  }

 private:
  QJCompiledFunction m_functions[1] = {{"kzl_Object_obj_a_Collision",
                                        reinterpret_cast<PFUNC_QJC>(reinterpret_cast<void*>(CountEvent)),
                                        nullptr}};
  BenchRoom m_room;
  std::vector<CInstance*> m_instances;
  std::vector<PassBox> m_base;
};

void PassHandleCollision(benchmark::State& state) {
  CollisionRoom room;
  int step = 0;
  room.Step(step);
  g_events = 0;
  for (auto _ : state) room.Step(++step);
  // Every pair collides in every step: two events each.
  if (g_events != 2 * kPairs * step) state.SkipWithError("wrong number of collision events");
  benchmark::DoNotOptimize(g_events);
}
BENCHMARK(PassHandleCollision)->Name("collision_pass/handle_collision")->Apply(PassSteady);

const bool g_passBenchMemoryReady = (MemoryManager::Init(), true);

}  // namespace
