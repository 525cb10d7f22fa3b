// A GUI layer laid out as the GUI pass lays it out every frame: 20 panels in
// a wrapping row, each holding 4 panels of 5 leaves (100 panels, 400 leaves,
// half of them texts), inside 640 x 360.
//
// "baseline" is the yoga work a full layout cannot skip: the 80 leaf-only
// panels marked dirty (their elements are measured again every frame) and
// YGNodeCalculateLayout on the root. "full_layout" is UILayers_Layout: the
// measure functions installed, the same calculation, then every panel and
// leaf given its rectangle. Counter "allocations" is the number of heap
// allocations per layout after the warm-up.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "Files/GameReader/GameImage.h"
#include "Files/Instance/Room.h"
#include "Files/Room/LayerManager.h"
#include "Files/UILayer/UILayerTree.h"
#include "tools/gamedata/ChunkFind.h"
#include "tools/gamedata/UILayerWriter.h"

namespace {

std::atomic<long> g_allocations{0};

}  // namespace

// Every allocation counted; the pair stays malloc and free, which GCC cannot
// tell from the replaced operators it pairs them with.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpragmas"
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size != 0 ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

using kz::uilayer::Rect;

constexpr Rect kGui{0, 0, 640, 360};

struct Scene {
  std::vector<uint8_t> image;
  CRoom room;
  std::vector<YGNodeRef> leafPanels;
  YGNodeRef root = nullptr;
};

gamedata::UINodeSpec Leaf(int i) {
  if (i % 2 == 0) return gamedata::UIText({});
  return gamedata::UISprite({});
}

Scene& Prepare() {
  static Scene* scene = [] {
    auto* s = new Scene;
    gamedata::UILayerSpec layer;
    layer.name = "hud";
    layer.container.flexDirection = 2;  // row
    layer.container.flexWrap = 1;
    for (int outer = 0; outer < 20; ++outer) {
      gamedata::UINodeSpec group = gamedata::UIPanel("group");
      group.item.width = gamedata::UIPoints(150);
      group.container.flexDirection = 2;
      group.container.flexWrap = 1;
      group.container.columnGap = 2;
      for (int inner = 0; inner < 4; ++inner) {
        gamedata::UINodeSpec panel = gamedata::UIPanel("");
        panel.item.flexGrow = 1;
        panel.container.padding[0] = gamedata::UIPoints(3);
        for (int leaf = 0; leaf < 5; ++leaf) panel.children.push_back(Leaf(leaf));
        group.children.push_back(panel);
      }
      layer.children.push_back(group);
    }
    gamedata::GameDataWriter writer;
    gamedata::WriteUILayers(writer, {layer});
    s->image = writer.Finish();
    Wad_SetImage(s->image.data(), uint32_t(s->image.size()));
    uint32_t length = 0;
    uint8_t* body = gamedata::FindChunk(s->image, "UILR", &length);
    CLayerManager::Init();
    Run_Room = &s->room;
    if (!UILayers_Load(body, length, s->image.data())) std::abort();
    UILayers_Create();
    kz::uilayer::UILayer* ui = UILayers_Get_By_Name("hud");
    if (ui == nullptr || ui->get_layer() == nullptr) std::abort();
    s->root = ui->get_flexpanel_node();
    for (size_t g = 0; g < YGNodeGetChildCount(s->root); ++g) {
      YGNodeRef group = YGNodeGetChild(s->root, g);
      for (size_t p = 0; p < YGNodeGetChildCount(group); ++p)
        s->leafPanels.push_back(YGNodeGetChild(group, p));
    }
    UILayers_Layout(kGui, kLayerTypeUIGui);  // measure functions in place
    return s;
  }();
  return *scene;
}

template <class Fn>
void Run(benchmark::State& state, Fn&& layout) {
  Prepare();
  for (int i = 0; i < 10; ++i) layout();  // warm-up
  const long before = g_allocations.load();
  long layouts = 0;
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) layout();
    layouts += 1000;
  }
  state.counters["allocations"] = double(g_allocations.load() - before) / double(layouts);
}

void Baseline(benchmark::State& state) {
  Scene& s = Prepare();
  Run(state, [&] {
    for (YGNodeRef panel : s.leafPanels) YGNodeMarkDirty(panel);
    YGNodeCalculateLayout(s.root, kGui.right - kGui.left, kGui.bottom - kGui.top, YGDirectionLTR);
  });
}

void FullLayout(benchmark::State& state) {
  Run(state, [] { UILayers_Layout(kGui, kLayerTypeUIGui); });
}

BENCHMARK(Baseline)->Name("layout/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(FullLayout)->Name("layout/full_layout")->Unit(benchmark::kMillisecond);

}  // namespace
