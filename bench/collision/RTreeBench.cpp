// One step of a busy room against Boost.Geometry's quadratic R-tree with the
// same node sizes: 10k boxes, a tenth of them moved (removed and filed
// again), then 10k small rectangle searches. Both see the same boxes, moves
// and queries.
#include <benchmark/benchmark.h>

#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <random>
#include <utility>
#include <vector>

#include "Files/Base/MemoryManager.h"
#include "Files/Collision/RTree.h"

namespace {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

// Initialised before main, so the memory manager is up before a benchmark builds its tree.
const bool g_memoryReady = (MemoryManager::Init(), true);

constexpr int kBoxes = 10000;
constexpr int kMovedPerStep = kBoxes / 10;
constexpr int kSearches = 10000;
constexpr float kRoom = 4000.0f;

// Field order matters: StepRTree passes &x0 and &x1 as the low and high corners, so each y must
// directly follow its x.
struct Box {
  float x0, y0, x1, y1;
};

struct Scene {
  std::vector<Box> boxes;
  std::vector<Box> queries;
  // The fixed seed gives both benchmarks the same boxes and queries, and the same moves as long as
  // both call Moved in the same order.
  std::mt19937 random{99};

  Scene() {
    for (int i = 0; i < kBoxes; ++i) boxes.push_back(RandomBox(32));
    for (int i = 0; i < kSearches; ++i) queries.push_back(RandomBox(48));
  }
  // Only the low corner is bounded by kRoom; with size 32 a box can reach about 4032.
  Box RandomBox(float size) {
    std::uniform_real_distribution<float> at(0, kRoom), extent(4, size);
    const float x = at(random), y = at(random);
    return {x, y, x + extent(random), y + extent(random)};
  }
  // The next position of a moved box: a short step in any direction.
  Box Moved(const Box& box) {
    // One offset shifts both corners, so the box keeps its size apart from rounding; nothing
    // clamps it to the room.
    std::uniform_real_distribution<float> step(-6, 6);
    const float dx = step(random), dy = step(random);
    return {box.x0 + dx, box.y0 + dy, box.x1 + dx, box.y1 + dy};
  }
};

using BoostBox = bg::model::box<bg::model::point<float, 2, bg::cs::cartesian>>;
using BoostValue = std::pair<BoostBox, int>;

BoostBox ToBoost(const Box& box) { return BoostBox({box.x0, box.y0}, {box.x1, box.y1}); }

// Output iterator that stores nothing: only assigning a result adds to the count. The count sits
// behind a pointer so that copies of the sink share it.
struct CountingSink {
  int* count;
  CountingSink& operator*() { return *this; }
  CountingSink& operator++() { return *this; }
  CountingSink& operator++(int) { return *this; }
  CountingSink& operator=(const BoostValue&) {
    ++*count;
    return *this;
  }
};

void Steady(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5)->MinTime(2.0);
}

void StepBaseline(benchmark::State& state) {
  Scene scene;
  bgi::rtree<BoostValue, bgi::quadratic<6, 2>> tree;
  for (int i = 0; i < kBoxes; ++i) tree.insert(BoostValue(ToBoost(scene.boxes[i]), i));
  int hits = 0, next = 0;
  for (auto _ : state) {
    // 7 shares no factor with 10000, so the walk (0, 7, ... 9996, 3, ...) reaches every box once
    // in ten steps; next carries over between steps.
    for (int m = 0; m < kMovedPerStep; ++m, next = (next + 7) % kBoxes) {
      // Removal looks the value up by its box and index, so it has to come before the box changes.
      tree.remove(BoostValue(ToBoost(scene.boxes[next]), next));
      scene.boxes[next] = scene.Moved(scene.boxes[next]);
      tree.insert(BoostValue(ToBoost(scene.boxes[next]), next));
    }
    for (const Box& query : scene.queries) tree.query(bgi::intersects(ToBoost(query)), CountingSink{&hits});
  }
  benchmark::DoNotOptimize(hits);
}
BENCHMARK(StepBaseline)->Name("rtree_step/baseline")->Apply(Steady);

void StepRTree(benchmark::State& state) {
  Scene scene;
  RTree<int*, float, float, 6, 2> tree;
  // The address of ids[i] identifies box i in the tree, so this vector must not reallocate while
  // the tree is in use.
  std::vector<int> ids(kBoxes);
  for (int i = 0; i < kBoxes; ++i) tree.Insert(&scene.boxes[i].x0, &scene.boxes[i].x1, &ids[i]);
  int hits = 0, next = 0;
  for (auto _ : state) {
    for (int m = 0; m < kMovedPerStep; ++m, next = (next + 7) % kBoxes) {
      // Takes the old corners, hence before Moved overwrites them in place.
      tree.Remove(&scene.boxes[next].x0, &scene.boxes[next].x1, &ids[next], false);
      scene.boxes[next] = scene.Moved(scene.boxes[next]);
      tree.Insert(&scene.boxes[next].x0, &scene.boxes[next].x1, &ids[next]);
    }
    for (const Box& query : scene.queries) hits += tree.Search(&query.x0, &query.x1, nullptr, nullptr);
  }
  benchmark::DoNotOptimize(hits);
}
BENCHMARK(StepRTree)->Name("rtree_step/rtree")->Apply(Steady);

}  // namespace
