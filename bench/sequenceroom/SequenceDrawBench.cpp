// One frame of 200 sequence elements, each playing a sequence of one graphic
// track, drawn on Mesa's software renderer through the headless harness,
// against "baseline": 200 layer sprite elements of the same sprite at the
// same places. Both are drawn through the layer drawers and flushed, and the
// frame is read back so the driver has drawn it. Warmed up: the sequence
// elements are stepped once before, so their nodes exist.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Files/Base/GameTimer.h"
#include "Files/GameReader/FileLayout.h"
#include "Files/GameReader/GameImage.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Instance/Room.h"
#include "Files/Room/LayerManager.h"
#include "Files/Room/LayerRecords.h"
#include "Files/RoomDraw/LayerDraw.h"
#include "Files/Sequence/KeyframeStore.h"
#include "Files/Sequence/Sequence.h"
#include "Files/Sequence/SequenceManager.h"
#include "Files/Sequence/SequenceTrackKinds.h"
#include "Files/Sequence/TrackKeys.h"
#include "Files/SequenceRoom/SequenceRoom.h"
#include "Files/Sprite/SpriteTable.h"
#include "bench/opengl/BenchContext.h"
#include "tools/gamedata/SpriteWriter.h"
#include "tools/gamedata/TextureWriter.h"

namespace {

constexpr int kElements = 200;
constexpr int kFrame = 16;

class DrawScene {
 public:
  explicit DrawScene(benchmark::State& state) {
    if (!OpenBenchContext(state)) return;
    GR_Texture_Init();
    Sprite_Init();
    LoadSprite();
    CLayerManager::Init();
    LayerDraw_Reset();
    SequenceRoom_Init();
    g_GameTimer.SetFrameRate(60);
    m_room = std::make_unique<CRoom>();
    m_room->m_width = GLHarness_Width();
    m_room->m_height = GLHarness_Height();
    Run_Room = m_room.get();
    m_sprites = CLayerManager::AddLayer(m_room.get(), 0, "sprites");
    m_sequences = CLayerManager::AddLayer(m_room.get(), 10, "sequences");
    CSequence* sequence = g_SequenceManager.GetNewSequence();
    sequence->length = 60;
    auto* track = new CSequenceGraphicTrack();
    auto* map = new ChannelMap<CGraphicTrackKey>();
    auto* key = new CGraphicTrackKey();
    key->channel = 0;
    key->spriteIndex = 0;
    map->Insert(0, key);
    track->keyframeStore->AddKeyframeCommon(0, 60, false, false, map);
    sequence->AddTrack(track);
    for (int i = 0; i < kElements; ++i) {
      const float x = float((i * 7) % (GLHarness_Width() - kFrame));
      const float y = float((i * 5) % (GLHarness_Height() - kFrame));
      CLayerSpriteElement* sprite = CLayerManager::GetNewSpriteElement();
      sprite->m_spriteIndex = 0;
      sprite->m_x = x, sprite->m_y = y;
      CLayerManager::AddNewElement(m_room.get(), m_sprites, sprite, false);
      CLayerSequenceElement* element = CLayerManager::GetNewSequenceElement();
      element->m_sequenceIndex = sequence->id;
      element->m_x = x, element->m_y = y;
      CLayerManager::AddNewElement(m_room.get(), m_sequences, element, true);
    }
    UpdateInstancesForRoom(m_room.get());
    ready = true;
  }

  void Draw(CLayer* layer) {
    const float rect[4] = {0, 0, float(GLHarness_Width()), float(GLHarness_Height())};
    for (CLayerElementBase* e = layer->m_elements.m_pFirst; e != nullptr; e = e->m_pNext)
      LayerDraw_Drawer(e->m_type)(rect, layer, e);
    Graphics::Flush();
    benchmark::DoNotOptimize(GLHarness_Pixel(0, 0));
  }

  bool ready = false;
  CLayer* m_sprites = nullptr;
  CLayer* m_sequences = nullptr;

 private:
  void LoadSprite() {
    const int page = GR_Texture_Create_Empty(64, 64, false, false, eTextureFormat_RGBA8);
    gamedata::SpriteSpec spec;
    spec.name = "spr_bench";
    spec.frames = {0};
    spec.width = spec.height = kFrame;
    gamedata::GameDataWriter writer;
    std::vector<gamedata::Label> labels;
    const auto size = int16_t(kFrame);
    gamedata::WritePageEntries(writer, {{0, 0, size, size, 0, 0, size, size, size, size, int16_t(page)}},
                               &labels);
    gamedata::WriteSprites(writer, {spec}, labels);
    m_image = writer.Finish();
    Wad_SetImage(m_image.data(), uint32_t(m_image.size()));
    for (uint32_t at = 8; at + 8 <= m_image.size(); at += 8 + ReadU32LE(m_image.data() + at + 4)) {
      if (ReadU32LE(m_image.data() + at) != ChunkTag("SPRT")) continue;
      Sprite_Load(m_image.data() + at + 8, ReadU32LE(m_image.data() + at + 4), m_image.data());
    }
  }

  std::vector<uint8_t> m_image;
  std::unique_ptr<CRoom> m_room;
};

DrawScene& Scene(benchmark::State& state) {
  static DrawScene scene(state);
  return scene;
}

void Baseline(benchmark::State& state) {
  DrawScene& scene = Scene(state);
  if (!scene.ready) return;
  scene.Draw(scene.m_sprites);  // warm-up
  for (auto _ : state) scene.Draw(scene.m_sprites);
}

void SequenceElements(benchmark::State& state) {
  DrawScene& scene = Scene(state);
  if (!scene.ready) return;
  scene.Draw(scene.m_sequences);  // warm-up
  for (auto _ : state) scene.Draw(scene.m_sequences);
}

}  // namespace

BENCHMARK(Baseline)->Name("sequence_draw/baseline")->Unit(benchmark::kMicrosecond);
BENCHMARK(SequenceElements)->Name("sequence_draw/sequence_elements")->Unit(benchmark::kMicrosecond);
