// One tilemap drawn per iteration: 256 x 256 cells of 16-pixel tiles (random
// tiles of a 16 x 16-tile image, some mirrored, flipped or turned, one in
// eight empty) seen through a 1920 x 1080 view: 121 x 68 cells visible.
// Only CPU work: the back end hands out one reused block of vertex memory.
//
// "baseline" fills an sf::VertexArray (SFML 2.5) with the visible cells'
// textured quads, reading the same words: the vertex work of a plain tilemap
// renderer. "direct" runs DrawLayerTilemapElement on the untrimmed path.
// Counters give nanoseconds per visible tile.
#include <benchmark/benchmark.h>

#include <SFML/Graphics/VertexArray.hpp>
#include <cstdint>
#include <random>
#include <vector>

#include "Files/GameReader/FileLayout.h"
#include "Files/GameReader/GameImage.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/NullGraphicsBackEnd.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Room/LayerRecords.h"
#include "Files/Room/TileData.h"
#include "Files/RoomDraw/TilemapDraw.h"
#include "Files/Tileset/TilesetTable.h"
#include "tools/gamedata/ChunkFind.h"
#include "tools/gamedata/TextureWriter.h"
#include "tools/gamedata/TilesetWriter.h"

namespace {

constexpr int kCells = 256, kTile = 16, kImageTiles = 16;
// Left, top, right and bottom in pixels. The view lies inside the 4096-pixel map, so the baseline
// can index the words without clamping rows or columns.
constexpr float kView[4] = {1000, 1200, 2920, 2280};
// Written out by hand: it has to be worked out again when the view or the tile size changes, or
// both counters are scaled wrongly.
constexpr int kVisible = 121 * 68;

class VertexSinkBackEnd : public NullGraphicsBackEnd {
 public:
  // The pixels are ignored; only the size and format are kept, in the record and in the caller's
  // info.
  Texture* CreateTextureFromData(const void*, int, int w, int h, ImageInfo* info, eTextureFormat format,
                                 int) override {
    info->width = w, info->height = h, info->format = format;
    Texture* texture = Texture_NewRecord();
    texture->m_Width = w, texture->m_Height = h, texture->m_Format = format;
    return texture;
  }
  // Takes format as the bytes per vertex. Each call returns the start of the same block, so
  // vertices last only until the next call, which overwrites them or may move the block as it
  // grows.
  void* AllocVerts(int, void*, int format, int count) override {
    const size_t bytes = size_t(format) * size_t(count);
    if (m_block.size() < bytes) m_block.resize(bytes);
    return m_block.data();
  }

 private:
  std::vector<uint8_t> m_block;
};

// Built once from a fixed seed, so both benchmarks read the same map in every run.
const std::vector<uint32_t>& Words() {
  static const std::vector<uint32_t> words = [] {
    std::mt19937 random(7);
    std::vector<uint32_t> w(size_t(kCells) * kCells);
    for (uint32_t& word : w) {
      const uint32_t r = random();
      // The index is 1 + (0 to 254), so it never becomes 0, which stands for an empty cell; the
      // three orientation bits land in bits 28 to 30.
      word = (r & 7) == 0 ? 0 : (1 + (r >> 3) % (kImageTiles * kImageTiles - 1)) | ((r >> 16) & 7) << 28;
    }
    return w;
  }();
  return words;
}

void Baseline(benchmark::State& state) {
  sf::VertexArray array(sf::Quads);
  // The end is exclusive, and adding a tile before dividing takes in a partly visible last cell:
  // columns 1000/16 = 62 up to 2936/16 = 183 make 121, rows 75 up to 143 make 68.
  const int c0 = int(kView[0]) / kTile, c1 = int(kView[2] + kTile) / kTile;
  const int r0 = int(kView[1]) / kTile, r1 = int(kView[3] + kTile) / kTile;
  for (auto _ : state) {
    // Keeps the allocated memory, so later iterations append without growing the array.
    array.clear();
    for (int row = r0; row < r1; ++row)
      for (int column = c0; column < c1; ++column) {
        const uint32_t word = Words()[size_t(row) * kCells + size_t(column)];
        const uint32_t index = word & kTileIndexMask;
        if (index == 0) continue;
        // Texture coordinates are in pixels: index 18 is column 2, row 1, so its corner is at (32,
        // 16).
        float uL = float(index % kImageTiles * kTile), vT = float(index / kImageTiles * kTile);
        float uR = uL + kTile, vB = vT + kTile;
        if ((word & kTileMirror) != 0) std::swap(uL, uR);
        if ((word & kTileFlip) != 0) std::swap(vT, vB);
        // Corners run clockwise from the top left, the same order as the vertices appended below.
        sf::Vector2f tex[4] = {{uL, vT}, {uR, vT}, {uR, vB}, {uL, vB}};
        if ((word & kTileRotate) != 0) {
          const sf::Vector2f t0 = tex[0];
          // Each corner takes the coordinates of the one before it, a quarter turn clockwise: the
          // bottom-left texel moves to the top left. It comes after the swaps, so an already
          // mirrored or flipped tile is turned.
          tex[0] = tex[3], tex[3] = tex[2], tex[2] = tex[1], tex[1] = t0;
        }
        const float x = float(column * kTile), y = float(row * kTile);
        array.append(sf::Vertex({x, y}, sf::Color::White, tex[0]));
        array.append(sf::Vertex({x + kTile, y}, sf::Color::White, tex[1]));
        array.append(sf::Vertex({x + kTile, y + kTile}, sf::Color::White, tex[2]));
        array.append(sf::Vertex({x, y + kTile}, sf::Color::White, tex[3]));
      }
    benchmark::DoNotOptimize(array[0]);
  }
  // The inverted rate is time divided by cells, held in seconds. Empty cells count too, here and
  // in the direct run, so the two figures compare.
  state.counters["ns/tile"] = benchmark::Counter(double(kVisible) * double(state.iterations()),
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void Direct(benchmark::State& state) {
  VertexSinkBackEnd backEnd;
  Graphics_SetBackEnd(&backEnd);
  GR_Texture_Init();
  // One 256 x 256 page holds exactly the 16 x 16 tiles of 16 pixels.
  std::vector<uint32_t> pixels(256 * 256, 0xFFFFFFFFu);
  GR_Texture_Create_And_Fill(256, 256, reinterpret_cast<const uint8_t*>(pixels.data()),
                             unsigned(pixels.size() * 4), eTextureFormat_RGBA8, 0);
  Tileset_Init();
  gamedata::GameDataWriter writer;
  std::vector<gamedata::Label> labels;
  // Fills the labels that WriteTilesets needs below, so the page entry is written first.
  gamedata::WritePageEntries(writer, {{0, 0, 256, 256, 0, 0, 256, 256, 256, 256, 0}}, &labels);
  gamedata::TilesetSpec spec;
  spec.name = "ts_bench";
  spec.entry = 0;
  spec.tileWidth = spec.tileHeight = kTile;
  spec.columns = kImageTiles;
  spec.tileCount = kImageTiles * kImageTiles;
  for (int i = 0; i < spec.tileCount; ++i) spec.tiles.push_back(uint32_t(i));
  gamedata::WriteTilesets(writer, {spec}, labels);
  std::vector<uint8_t> image = writer.Finish();
  // The image is passed as a bare pointer, so the vector has to stay alive and unresized until it
  // is unset at the end.
  Wad_SetImage(image.data(), uint32_t(image.size()));
  uint32_t length = 0;
  uint8_t* chunk = gamedata::FindChunk(image, "BGND", &length);
  if (chunk != nullptr) Tileset_Load(chunk, length, image.data());
  // A copy, because the shared words are const and the element is given a writable pointer.
  std::vector<uint32_t> cells = Words();
  CLayerTilemapElement tilemap;
  tilemap.m_backgroundIndex = 0;
  tilemap.m_mapWidth = tilemap.m_mapHeight = kCells;
  tilemap.m_pTiles = cells.data();
  for (auto _ : state) DrawLayerTilemapElement(kView, nullptr, &tilemap, 0, 0, 0);
  state.counters["ns/tile"] = benchmark::Counter(double(kVisible) * double(state.iterations()),
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  // The words belong to the vector, so the element lets go of them before either is destroyed.
  tilemap.m_pTiles = nullptr;
  FINALIZE_Tileset();
  Wad_SetImage(nullptr, 0);
  GR_Texture_End();
  // The back end is a local object, so it is unset last, after the texture teardown and before it
  // goes out of scope.
  Graphics_SetBackEnd(nullptr);
}

}  // namespace

// An iteration covers the whole view, so the reported time is per map; only the counter is per
// tile.
BENCHMARK(Baseline)->Name("tilemap_draw/baseline")->Unit(benchmark::kMicrosecond);
BENCHMARK(Direct)->Name("tilemap_draw/direct")->Unit(benchmark::kMicrosecond);
