// A GUI layer of 200 text leaves, each in a panel of its own, five rows of
// 40 in a wrapping row, laid out as the GUI pass lays it out every frame.
//
// "baseline" lays out the same tree with a fixed-size measure function on
// every leaf panel (what a layout costs when measuring is free): the leaf
// panels marked dirty, YGNodeCalculateLayout on the root. "texts" is
// UILayers_Layout on the layer: every text measured through the font code,
// the same calculation, then every panel and text given its place.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Files/Font/TextLayout.h"
#include "Files/GameReader/GameImage.h"
#include "Files/Instance/Room.h"
#include "Files/Room/LayerManager.h"
#include "Files/UILayer/UILayerTree.h"
#include "tools/gamedata/ChunkFind.h"
#include "tools/gamedata/UILayerWriter.h"

namespace {

using kz::uilayer::Rect;

constexpr Rect kGui{0, 0, 1280, 720};

struct Scene {
  std::vector<uint8_t> image;
  CRoom room;
  std::vector<YGNodeRef> leafPanels;
  YGNodeRef uiRoot = nullptr;
  YGNodeRef plainRoot = nullptr;  // the same tree with fixed measures
};

YGSize FixedSize(YGNodeConstRef, float, YGMeasureMode, float, YGMeasureMode) { return YGSize{28.0f, 12.0f}; }

Scene& Prepare() {
  static Scene* scene = [] {
    auto* s = new Scene;
    gamedata::UILayerSpec layer;
    layer.name = "hud";
    layer.container.flexDirection = 2;  // row
    layer.container.flexWrap = 1;
    for (int i = 0; i < 200; ++i) {
      gamedata::UITextSpec text;
      text.font = -1;
      text.text = "score " + std::to_string(i * 37);
      text.wrap = (i % 4) == 0;
      text.frameWidth = 40;
      gamedata::UINodeSpec leaf = gamedata::UIText(text);
      gamedata::UINodeSpec panel = gamedata::UIPanel("", {leaf});
      panel.container.padding[0] = gamedata::UIPoints(2);
      layer.children.push_back(panel);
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
    s->uiRoot = ui->get_flexpanel_node();
    // The plain copy: the same styles, leaves measured at a fixed size.
    s->plainRoot = YGNodeNew();
    YGNodeCopyStyle(s->plainRoot, s->uiRoot);
    for (size_t i = 0; i < YGNodeGetChildCount(s->uiRoot); ++i) {
      YGNodeRef leaf = YGNodeNew();
      YGNodeCopyStyle(leaf, YGNodeGetChild(s->uiRoot, i));
      YGNodeSetMeasureFunc(leaf, FixedSize);
      YGNodeInsertChild(s->plainRoot, leaf, i);
      s->leafPanels.push_back(leaf);
    }
    UILayers_Layout(kGui, kLayerTypeUIGui);
    // The texts must have been measured: wider than the panel's padding.
    if (!(YGNodeLayoutGetWidth(YGNodeGetChild(s->uiRoot, 1)) > 10.0f)) std::abort();
    return s;
  }();
  return *scene;
}

template <class Fn>
void Run(benchmark::State& state, Fn&& layout) {
  Prepare();
  for (int i = 0; i < 10; ++i) layout();  // warm-up
  for (auto _ : state) layout();
}

void Baseline(benchmark::State& state) {
  Scene& s = Prepare();
  Run(state, [&] {
    for (YGNodeRef panel : s.leafPanels) YGNodeMarkDirty(panel);
    YGNodeCalculateLayout(s.plainRoot, kGui.right - kGui.left, kGui.bottom - kGui.top, YGDirectionLTR);
  });
}

void Texts(benchmark::State& state) {
  Run(state, [] { UILayers_Layout(kGui, kLayerTypeUIGui); });
}

BENCHMARK(Baseline)->Name("text_layout/baseline")->Unit(benchmark::kMicrosecond);
BENCHMARK(Texts)->Name("text_layout/texts")->Unit(benchmark::kMicrosecond);

}  // namespace
