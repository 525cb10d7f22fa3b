// One room drawn per iteration: 20 layers (10 of sprite elements, 10 of
// instances), 3000 sprite elements and 2000 instances without draw events,
// scaled and rotated, over a 1280 x 960 room seen through two 320 x 240
// views; about a fifth of the sprites fall in each view. Only CPU work: the
// back end hands out one reused block of vertex memory and draws nothing.
//
// "baseline" fills an sf::VertexArray (SFML 2.5) per view with the same
// sprites that touch the view, as textured quads built through
// sf::Transform: the vertex work without events, layers or batching.
// "draw_room" runs Draw_Room: pre-draw, both views layer by layer (culling
// each sprite against the view), post-draw and the GUI pass.
#include <benchmark/benchmark.h>

#include <SFML/Graphics/Transform.hpp>
#include <SFML/Graphics/VertexArray.hpp>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "Files/Camera/Camera.h"
#include "Files/Camera/CameraManager.h"
#include "Files/Camera/ViewCameras.h"
#include "Files/Code/Collector.h"
#include "Files/Event/ObjectLists.h"
#include "Files/GameReader/FileLayout.h"
#include "Files/GameReader/GameImage.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/NullGraphicsBackEnd.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/Object/ObjectKZ.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Room/LayerManager.h"
#include "Files/RoomDraw/RoomDraw.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteTable.h"
#include "tools/gamedata/SpriteWriter.h"
#include "tools/gamedata/TextureWriter.h"

namespace {

constexpr int kSpriteElements = 3000;
constexpr int kInstances = 2000;
constexpr int kLayersEach = 10;
constexpr float kRoomW = 1280, kRoomH = 960, kViewW = 320, kViewH = 240;
constexpr int kFrame = 16;

// Hands out one block of vertex memory again and again; otherwise the null
// back end: keeps the matrices and the state contract, draws nothing.
class VertexSinkBackEnd : public NullGraphicsBackEnd {
 public:
  // The base call's result is not used: the flag is set here and the open reports success even for
  // the null window handle that BenchRoom passes.
  bool OpenWindow(void* window, int width, int height, int flags) override {
    NullGraphicsBackEnd::OpenWindow(window, width, height, flags);
    g_GraphicsInitialised = true;
    return true;
  }
  // The record carries only size and format. No pixels are stored here, so a texture page exists
  // just as numbers to compute coordinates from.
  Texture* CreateTexture(int width, int height, int, int, eTextureFormat format) override {
    Texture* texture = Texture_NewRecord();
    texture->m_Width = width;
    texture->m_Height = height;
    texture->m_Format = format;
    return texture;
  }
  // The format is taken as the size of one vertex in bytes: 6 vertices of format 24 need 144
  // bytes. The block grows but does not shrink, and each call returns its start, so a new batch
  // overwrites the previous one and a larger request may move the block.
  void* AllocVerts(int, void*, int format, int count) override {
    const size_t bytes = size_t(format) * size_t(count);
    if (m_block.size() < bytes) m_block.resize(bytes);
    vertices += count;
    return m_block.data();
  }

  // Running total that is not reset, so a reader must subtract an earlier value.
  int64_t vertices = 0;

 private:
  std::vector<uint8_t> m_block;
};

struct Placed {
  float x, y, scale, angle;
  int depthSlot;
};

// Built on first use from a fixed seed, so both benchmarks work on the same sprites. The first
// 3000 entries become sprite elements and the other 2000 instances; the slot i % 10 gives each
// layer 300 elements or 200 instances.
const std::vector<Placed>& Placements() {
  static const std::vector<Placed> placed = [] {
    std::mt19937 random(2024);
    std::uniform_real_distribution<float> x(0, kRoomW), y(0, kRoomH), scale(0.5f, 2.0f), angle(0, 360);
    std::vector<Placed> p;
    for (int i = 0; i < kSpriteElements + kInstances; ++i)
      p.push_back({x(random), y(random), scale(random), angle(random), i % kLayersEach});
    return p;
  }();
  return placed;
}

// The two views: the room's top-left quarter of a quarter, and one to its right.
const float kViews[2][2] = {{200, 200}, {700, 500}};

// The radius is half the diagonal of the square frame, rounded up, so it covers the corners at any
// angle. With the view's left edge at 200, a sprite at x = 180 touches at scale 2 (180 + 22.6) but
// not at scale 1 (180 + 11.3).
bool Touches(const Placed& p, float viewX, float viewY) {
  const float radius = kFrame * 0.7072f * p.scale;
  return p.x + radius >= viewX && p.x - radius <= viewX + kViewW && p.y + radius >= viewY &&
         p.y - radius <= viewY + kViewH;
}

void Baseline(benchmark::State& state) {
  sf::VertexArray array(sf::Quads);
  int64_t vertices = 0;
  for (auto _ : state) {
    for (const auto& view : kViews) {
      // Clearing keeps the array's memory, so later frames append without growing it again.
      array.clear();
      for (const Placed& p : Placements()) {
        if (!Touches(p, view[0], view[1])) continue;
        sf::Transform transform;
        // The step written last applies to a point first: centre the frame on its origin, scale,
        // rotate, then move into place. sf::Transform turns clockwise for positive angles with y
        // pointing down, so the minus turns the sprite counter-clockwise.
        transform.translate(p.x, p.y)
            .rotate(-p.angle)
            .scale(p.scale, p.scale)
            .translate(-kFrame / 2.0f, -kFrame / 2.0f);
        // The corners run around the outline, as sf::Quads expects, and serve as both positions
        // and texture coordinates.
        const sf::Vector2f corners[4] = {{0, 0}, {kFrame, 0}, {kFrame, kFrame}, {0, kFrame}};
        for (const sf::Vector2f& corner : corners)
          array.append(sf::Vertex(transform.transformPoint(corner), sf::Color::White, corner));
      }
      vertices += array.getVertexCount();
      // Reading the first vertex needs at least one sprite touching each view.
      benchmark::DoNotOptimize(array[0]);
    }
  }
  state.counters["vertices/frame"] = double(vertices) / double(state.iterations());
}

// Run_Room and the installed back end are global pointers into this object, so one instance at a
// time can exist and it must outlive the drawing.
class BenchRoom {
 public:
  BenchRoom() {
    Graphics_SetBackEnd(&m_backEnd);
    m_backEnd.OpenWindow(nullptr, 640, 480, 0);
    GR_Texture_Init();
    Sprite_Init();
    LoadSprite();
    g_fGarbageCollection = false;
    Object_Init();
    CreateDummyObject();
    const int object = Object_Add();
    // Index 0 is the single sprite that LoadSprite wrote; the sprite elements below use it too.
    Object_Data(object)->m_SpriteIndex = 0;
    Create_Object_Lists();
    room_maxid = 100000;
    CreateDefaultCamera();
    CLayerManager::Init();
    RoomDraw_Init();
    m_room = std::make_unique<CRoom>();
    m_room->m_width = int(kRoomW);
    m_room->m_height = int(kRoomH);
    Run_Room = m_room.get();
    for (int v = 0; v < 2; ++v) ShowView(v, kViews[v][0], kViews[v][1]);
    // The sprite layers get 100, 120 and so on up to 280, the instances 110, 130 up to 290, so the
    // two kinds alternate in depth.
    CLayer* spriteLayers[kLayersEach];
    for (int i = 0; i < kLayersEach; ++i)
      spriteLayers[i] = CLayerManager::AddLayer(m_room.get(), 100 + 20 * i, nullptr);
    const std::vector<Placed>& placed = Placements();
    for (int i = 0; i < kSpriteElements; ++i) {
      const Placed& p = placed[size_t(i)];
      CLayerSpriteElement* element = CLayerManager::GetNewSpriteElement();
      element->m_spriteIndex = 0;
      element->m_x = p.x, element->m_y = p.y;
      element->m_scaleX = element->m_scaleY = p.scale;
      element->m_angle = p.angle;
      CLayerManager::AddNewElement(m_room.get(), spriteLayers[p.depthSlot], element, false);
    }
    // Continues in the placement list where the sprite elements stopped.
    for (int i = kSpriteElements; i < kSpriteElements + kInstances; ++i) {
      const Placed& p = placed[size_t(i)];
      CInstance* instance = m_room->AddInstance(p.x, p.y, 110 + 20 * p.depthSlot, object);
      instance->i_imagescalex = instance->i_imagescaley = p.scale;
      instance->i_imageangle = p.angle;
    }
  }
  // The layers are cleaned while their room still exists, and the back end is uninstalled before
  // the member it points to is destroyed.
  ~BenchRoom() {
    CLayerManager::CleanRoomLayers(m_room.get());
    m_room.reset();
    Run_Room = nullptr;
    Graphics_SetBackEnd(nullptr);
  }
  int64_t Vertices() const { return m_backEnd.vertices; }

 private:
  // Writes a game data image with one sprite in memory and loads it from there, so no file is
  // needed. The centred origin matches the half-frame offset in Baseline.
  void LoadSprite() {
    const int page = GR_Texture_Create_Empty(64, 64, false, false, eTextureFormat_RGBA8);
    gamedata::SpriteSpec spec;
    spec.name = "spr_bench";
    spec.frames = {0};
    spec.width = spec.height = kFrame;
    spec.xorigin = spec.yorigin = kFrame / 2;
    gamedata::GameDataWriter writer;
    std::vector<gamedata::Label> labels;
    const auto size = int16_t(kFrame);
    gamedata::WritePageEntries(writer, {{0, 0, size, size, 0, 0, size, size, size, size, int16_t(page)}},
                               &labels);
    gamedata::WriteSprites(writer, {spec}, labels);
    // Kept in a member because the loader is handed bare pointers into these bytes.
    m_image = writer.Finish();
    Wad_SetImage(m_image.data(), uint32_t(m_image.size()));
    // Starts after the 8-byte outer header. Each chunk is a tag, a length and that many bytes, so
    // a chunk at 8 with length 100 is followed by one at 116.
    for (uint32_t at = 8; at + 8 <= m_image.size(); at += 8 + ReadU32LE(m_image.data() + at + 4)) {
      if (ReadU32LE(m_image.data() + at) != ChunkTag("SPRT")) continue;
      Sprite_Load(m_image.data() + at + 8, ReadU32LE(m_image.data() + at + 4), m_image.data());
    }
  }
  // The ports lie side by side, at x = 0 and x = 320, filling the 640-wide window. The camera gets
  // the same rectangle as the view, is built once all four values are set, and is tied to the view
  // by its id.
  void ShowView(int index, float x, float y) {
    CViewKZ& view = m_room->m_Views[index];
    view.visible = true;
    view.xport = index * 320, view.yport = 0, view.wport = 320, view.hport = 240;
    view.xview = x, view.yview = y, view.wview = kViewW, view.hview = kViewH;
    CCamera* camera = g_CM.CreateCamera();
    camera->SetViewX(x);
    camera->SetViewY(y);
    camera->SetViewWidth(kViewW);
    camera->SetViewHeight(kViewH);
    camera->BuildView();
    view.cameraID = camera->GetID();
    m_room->m_enableViews = true;
  }

  VertexSinkBackEnd m_backEnd;
  std::vector<uint8_t> m_image;
  std::unique_ptr<CRoom> m_room;
};

void DrawRoom(benchmark::State& state) {
  // The library may call this function several times while it settles the iteration count. The
  // static room is set up once for all of those calls, which is why the vertex count is taken as a
  // difference.
  static BenchRoom room;
  const int64_t before = room.Vertices();
  for (auto _ : state) Draw_Room();
  state.counters["vertices/frame"] = double(room.Vertices() - before) / double(state.iterations());
}

}  // namespace

BENCHMARK(Baseline)->Name("draw_room/baseline")->Unit(benchmark::kMicrosecond);
BENCHMARK(DrawRoom)->Name("draw_room/draw_room")->Unit(benchmark::kMicrosecond);
