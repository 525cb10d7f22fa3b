// The room's collision queries over 5k instances of ten objects: 10k
// rectangle queries and 10k placement tests against one object, through the
// collision tree and through the object's instance list, against
// Boost.Geometry's quadratic R-tree holding the same boxes with the same
// object filter and the same per-instance tests.
#include <benchmark/benchmark.h>

#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <memory>
#include <random>
#include <vector>

#include "Files/Base/MemoryManager.h"
#include "Files/Code/Collector.h"
#include "Files/Code/NewRoom.h"
#include "Files/Collision/CollisionInit.h"
#include "Files/Collision/CollisionTrees.h"
#include "Files/Event/ObjectLists.h"
#include "Files/GameFlow/InstanceQueries.h"
#include "Files/GameReader/GameImage.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/Object/ObjectKZ.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteTable.h"
#include "Files/Variable/VariableAccess.h"
#include "tools/gamedata/ObjectWriter.h"

namespace {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

constexpr int kObjects = 10;
constexpr int kInstances = 5000;
constexpr int kQueries = 10000;
constexpr int kTarget = 3;
constexpr float kRoom = 3000.0f;

using BoostBox = bg::model::box<bg::model::point<float, 2, bg::cs::cartesian>>;
using BoostValue = std::pair<BoostBox, CInstance*>;
using BoostTree = bgi::rtree<BoostValue, bgi::quadratic<6, 2>>;

struct Query {
  float x0, y0, x1, y1;
};

// The room, made once: objects, a 16x16 box sprite, the instances and the
// queries, and the asking instance of another object.
struct Room {
  std::vector<uint8_t> image;
  std::unique_ptr<CRoom> room;
  std::vector<Query> queries;
  CInstance* self = nullptr;

  Room() {
    MemoryManager::Init();
    g_fGarbageCollection = false;
    gamedata::ObjectListSpec objects;
    for (int i = 0; i < kObjects; ++i) {
      gamedata::ObjectSpec spec;
      spec.name = "obj_" + std::to_string(i);
      spec.spriteIndex = 0;
      objects.objects.push_back(spec);
    }
    gamedata::GameDataWriter writer;
    gamedata::WriteObjects(writer, objects, 15);
    image = writer.Finish();
    g_wadVersion = 15;
    Wad_SetImage(image.data(), uint32_t(image.size()));
    Object_Init();
    uint8_t* objt = image.data() + 8;
    Object_Load(objt + 8, ReadU32LE(objt + 4), image.data());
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
    std::mt19937 random(5);
    std::uniform_real_distribution<float> at(0, kRoom), extent(8, 64);
    for (int i = 0; i < kInstances; ++i) room->AddInstance(at(random), at(random), i % kObjects);
    for (int i = 0; i < kQueries; ++i) {
      const float x = at(random), y = at(random);
      queries.push_back({x, y, x + extent(random), y + extent(random)});
    }
    self = room->AddInstance(0, 0, kObjects - 1);
    UpdateTree();
  }
};

Room& TheRoom() {
  static Room room;
  return room;
}

// Queries over the target go through its instance list while this lives.
class ListsPath {
 public:
  ListsPath() {
    Object_Data(kTarget)->m_Flags |= OBJECT_MANAGED;
    g_enableManagedObjects = true;
  }
  ~ListsPath() {
    Object_Data(kTarget)->m_Flags &= ~OBJECT_MANAGED;
    g_enableManagedObjects = false;
  }
};

bool OfTarget(const CInstance* instance) {
  return instance->i_objindex == kTarget || instance->m_pObject->IsDecendentOf(kTarget);
}

// The Boost tree holding what the collision tree holds: the target's
// instances after its first query, or every instance once a query named all.
BoostTree FillBoost(bool all) {
  BoostTree filled;
  for (CInstance* instance = TheRoom().room->m_Active.first(); instance != nullptr;
       instance = instance->m_pRoomNext) {
    if (!all && !OfTarget(instance)) continue;
    instance->Compute_BoundingBox(false);
    const InstanceBox& b = instance->i_bbox;
    filled.insert(BoostValue(BoostBox({b.left, b.top}, {b.right, b.bottom}), instance));
  }
  return filled;
}

BoostTree& BoostRoom(bool all) {
  static BoostTree target = FillBoost(false);
  static BoostTree every = FillBoost(true);
  return all ? every : target;
}

// From here on every object's instances stay in the trees.
void FillTreesWithEverything() {
  CObjectKZ* object = nullptr;
  ShouldUseFastCollision(kTargetAll, &object);
}

void Steady(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.3)->MinTime(1.0);
}

void RectangleBaseline(benchmark::State& state, bool all) {
  BoostTree& tree = BoostRoom(all);
  int hits = 0;
  for (auto _ : state) {
    for (const Query& q : TheRoom().queries) {
      const BoostBox box({q.x0, q.y0}, {q.x1, q.y1});
      for (auto it = tree.qbegin(bgi::intersects(box)); it != tree.qend(); ++it) {
        CInstance* candidate = it->second;
        if (!Instance_IsLive(candidate) || !OfTarget(candidate)) continue;
        if (candidate->Collision_Rectangle(q.x0, q.y0, q.x1, q.y1, false)) {
          ++hits;
          break;
        }
      }
    }
  }
  benchmark::DoNotOptimize(hits);
}

void Rectangles(benchmark::State& state, bool lists, bool all) {
  TheRoom();
  if (all) FillTreesWithEverything();
  std::unique_ptr<ListsPath> walk(lists ? new ListsPath() : nullptr);
  int hits = 0;
  for (auto _ : state) {
    for (const Query& q : TheRoom().queries) {
      hits += Command_CollisionRectangle(nullptr, q.x0, q.y0, q.x1, q.y1, CollisionDomain::Room, kTarget,
                                         false, false, nullptr) != nullptr;
    }
  }
  benchmark::DoNotOptimize(hits);
}

void MeetingBaseline(benchmark::State& state, bool all) {
  BoostTree& tree = BoostRoom(all);
  CInstance* self = TheRoom().self;
  int hits = 0;
  for (auto _ : state) {
    for (const Query& q : TheRoom().queries) {
      // Self moved to the place and back, its box computed there, as the command does.
      const float x = self->i_x, y = self->i_y;
      self->SetPosition(q.x0, q.y0);
      self->Compute_BoundingBox(false);
      const InstanceBox& b = self->i_bbox;
      const BoostBox box({b.left, b.top}, {b.right, b.bottom});
      for (auto it = tree.qbegin(bgi::intersects(box)); it != tree.qend(); ++it) {
        CInstance* candidate = it->second;
        if (candidate == self || !Instance_IsLive(candidate) || !OfTarget(candidate)) continue;
        if (candidate->Collision_Instance(self, false)) {
          ++hits;
          break;
        }
      }
      self->SetPosition(x, y);
      self->Compute_BoundingBox(false);
    }
  }
  benchmark::DoNotOptimize(hits);
}

void Meetings(benchmark::State& state, bool lists, bool all) {
  CInstance* self = TheRoom().self;
  if (all) FillTreesWithEverything();
  std::unique_ptr<ListsPath> walk(lists ? new ListsPath() : nullptr);
  int hits = 0;
  for (auto _ : state) {
    for (const Query& q : TheRoom().queries) hits += Command_IsMeeting(self, kTarget, q.x0, q.y0);
  }
  benchmark::DoNotOptimize(hits);
}

// The trees hold only the target's instances (its first query filed them).
BENCHMARK_CAPTURE(RectangleBaseline, target, false)->Name("collision_rectangle/baseline")->Apply(Steady);
BENCHMARK_CAPTURE(Rectangles, tree, false, false)->Name("collision_rectangle/tree")->Apply(Steady);
BENCHMARK_CAPTURE(Rectangles, lists, true, false)->Name("collision_rectangle/lists")->Apply(Steady);
BENCHMARK_CAPTURE(MeetingBaseline, target, false)->Name("is_meeting/baseline")->Apply(Steady);
BENCHMARK_CAPTURE(Meetings, tree, false, false)->Name("is_meeting/tree")->Apply(Steady);
BENCHMARK_CAPTURE(Meetings, lists, true, false)->Name("is_meeting/lists")->Apply(Steady);
// Every instance in the trees (a query over all ran): the filter does the work.
BENCHMARK_CAPTURE(RectangleBaseline, all, true)->Name("collision_rectangle_all/baseline")->Apply(Steady);
BENCHMARK_CAPTURE(Rectangles, all, false, true)->Name("collision_rectangle_all/tree")->Apply(Steady);
BENCHMARK_CAPTURE(MeetingBaseline, all, true)->Name("is_meeting_all/baseline")->Apply(Steady);
BENCHMARK_CAPTURE(Meetings, all, false, true)->Name("is_meeting_all/tree")->Apply(Steady);

}  // namespace
