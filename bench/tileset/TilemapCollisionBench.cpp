// An instance placed over 10k precise tiles: a 100 x 100 tilemap of 16-pixel
// tiles whose tileset sprite has a checkerboard mask, against the same tiles
// placed as 10k instances of an object with that mask, found with the
// room's placement test (instance_place's command). The asking instance is a
// 3 x 3 box; 2000 placements over the map, most of them hitting (counter).
//
// "baseline" runs Command_InstancePlace against the tile object;
// "tilemap" runs Tilemap_InstancePlace against the tilemap.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "Files/Base/MemoryManager.h"
#include "Files/Code/Collector.h"
#include "Files/Code/NewRoom.h"
#include "Files/Collision/CollisionInit.h"
#include "Files/Collision/CollisionTrees.h"
#include "Files/Event/ObjectLists.h"
#include "Files/Function/Game/TilemapCollision.h"
#include "Files/GameFlow/InstanceQueries.h"
#include "Files/GameReader/FileLayout.h"
#include "Files/GameReader/GameImage.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Room/LayerManager.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteTable.h"
#include "Files/Tileset/TilesetTable.h"
#include "tools/gamedata/ChunkFind.h"
#include "tools/gamedata/ObjectWriter.h"
#include "tools/gamedata/TextureWriter.h"
#include "tools/gamedata/TilesetWriter.h"

namespace {

// The map is kCells * kTile = 100 * 16 = 1600 pixels on a side and holds 100 * 100 = 10,000 tiles.
// One timed iteration runs all kPlacements queries, so a reported time covers 2000 of them.
constexpr int kCells = 100, kTile = 16, kPlacements = 2000;
// These indices follow the order in which Room() pushes the names: obj_self first, then obj_tile.
constexpr int kSelfObject = 0, kTileObject = 1;
// Each index needs a slot from the Sprite_AddEmpty loop in Room(); another sprite here means
// raising that loop's count of 3.
constexpr int kBoxSprite = 0, kTileSprite = 1, kTilesetSprite = 2;

// The world both benchmarks query. Sprites keep raw pointers into the two mask vectors and
// Run_Room points at the owned room, so the struct has to stay in place, with the vectors
// unresized, for as long as queries run.
struct Room {
  std::vector<uint8_t> objectImage, tilesetImage;
  // One bit per pixel: 16 columns take 2 bytes, and 16 rows make 32 bytes.
  std::vector<uint8_t> mask = std::vector<uint8_t>(kTile * 2, 0);         // 16 columns
  std::vector<uint8_t> tilesetMask = std::vector<uint8_t>(kTile * 4, 0);  // 32: two tiles
  std::unique_ptr<CRoom> room;
  std::vector<std::pair<float, float>> placements;
  CInstance* self = nullptr;
  int tilemapId = -1;

  Room() {
    MemoryManager::Init();
    g_fGarbageCollection = false;
    gamedata::ObjectListSpec objects;
    for (const char* name : {"obj_self", "obj_tile"}) {
      gamedata::ObjectSpec spec;
      spec.name = name;
      // The list is empty only on the first pass, so obj_self gets the box and obj_tile the
      // checkerboard.
      spec.spriteIndex = objects.objects.empty() ? kBoxSprite : kTileSprite;
      objects.objects.push_back(spec);
    }
    gamedata::GameDataWriter writer;
    gamedata::WriteObjects(writer, objects, 15);
    objectImage = writer.Finish();
    // Has to agree with the 15 given to WriteObjects, as the loader reads the layout that the
    // writer chose.
    g_wadVersion = 15;
    Wad_SetImage(objectImage.data(), uint32_t(objectImage.size()));
    Object_Init();
    // The first chunk follows the 8-byte file header. Its length is at objt + 4 and its body at
    // objt + 8, byte 16 of the image. This relies on the objects being the first chunk written.
    uint8_t* objt = objectImage.data() + 8;
    Object_Load(objt + 8, ReadU32LE(objt + 4), objectImage.data());
    Create_Object_Lists();
    Sprite_Init();
    for (int i = 0; i < 3; ++i) Sprite_AddEmpty();
    CSprite* box = Sprite_Data(kBoxSprite);
    box->i_numFrames = 1;
    // The right and bottom edges are inclusive: 0 to 2 is three pixels.
    box->i_bbox = {0, 0, 2, 2};
    box->i_collisionKind = 0;
    // A 16 x 16 checkerboard of 4-pixel squares: rows of two bytes.
    for (int row = 0; row < kTile; ++row) {
      // Row 5 gives 5 / 4 = 1, which is odd, so its bytes are 0x0F; rows 0 to 3 get 0xF0. The
      // pattern repeats every 8 pixels, so the same byte fills every column of both masks, and
      // either tile of the tileset has the shape of the object's mask.
      const uint8_t bits = (row / 4) % 2 == 0 ? 0xF0 : 0x0F;
      for (int b = 0; b < 2; ++b) mask[size_t(row) * 2 + size_t(b)] = bits;
      for (int b = 0; b < 4; ++b) tilesetMask[size_t(row) * 4 + size_t(b)] = bits;
    }
    CSprite* tile = Sprite_Data(kTileSprite);
    tile->i_numFrames = 1;
    tile->i_bbox = {0, 0, kTile - 1, kTile - 1};
    tile->i_width = tile->i_height = kTile;
    tile->i_collisionKind = COLLISION_KIND_PRECISE;
    tile->i_maskData = mask.data();
    tile->i_numMasks = 1;
    tile->i_maskPerFrame = false;
    // This makes the tileset image the current one, so it comes after Object_Load has read the
    // object image.
    LoadTileset();
    Collision_Init();
    CLayerManager::Init();
    New_Room = ROOM_CHANGE_NONE;
    room = std::make_unique<CRoom>();
    Run_Room = room.get();
    CLayer* layer = CLayerManager::AddLayer(room.get(), 0, "Tiles");
    CLayerTilemapElement* tilemap = CLayerManager::GetNewTilemapElement();
    tilemap->m_backgroundIndex = 0;
    tilemap->m_mapWidth = tilemap->m_mapHeight = kCells;
    tilemap->m_pTiles = static_cast<uint32_t*>(QJ_MEM_ALLOC(size_t(kCells) * kCells * 4));
    // Every cell holds tile 1, the right half of the two-column tileset image.
    for (int i = 0; i < kCells * kCells; ++i) tilemap->m_pTiles[i] = 1;
    // The returned id is what the tilemap benchmark passes to its query.
    tilemapId = CLayerManager::AddNewElement(room.get(), layer, tilemap, false);
    for (int row = 0; row < kCells; ++row)
      for (int column = 0; column < kCells; ++column)
        room->AddInstance(float(column * kTile), float(row * kTile), kTileObject);
    // Parked well outside the map; the queries take the position to test as arguments.
    self = room->AddInstance(-1000, -1000, kSelfObject);
    // The fixed seed gives the same placements on every run with the same standard library, and
    // both benchmarks read the one list.
    std::mt19937 random(9);
    // Starting at -40 lets some boxes miss the map altogether: at x = -10 the box covers -10 to
    // -8, left of the first tile.
    std::uniform_real_distribution<float> at(-40, kCells * kTile);
    for (int i = 0; i < kPlacements; ++i) placements.push_back({at(random), at(random)});
    // Comes after the last AddInstance, so that the tree work for 10,001 new instances is not left
    // to the first timed query.
    UpdateTree();
  }

  // Tile 1 of a 32 x 16 image of two tiles.
  void LoadTileset() {
    Tileset_Init();
    gamedata::GameDataWriter writer;
    std::vector<gamedata::Label> labels;
    // Fills labels, which WriteTilesets needs to refer to the page entry, so the entries are
    // written first.
    gamedata::WritePageEntries(writer, {{0, 0, 32, 16, 0, 0, 32, 16, 32, 16, 0}}, &labels);
    gamedata::TilesetSpec spec;
    spec.name = "ts_bench";
    spec.entry = 0;
    spec.tileWidth = spec.tileHeight = kTile;
    spec.columns = 2;
    spec.tileCount = 2;
    spec.tiles = {0, 1};
    spec.collisionSprite = kTilesetSprite;
    gamedata::WriteTilesets(writer, {spec}, labels);
    tilesetImage = writer.Finish();
    Wad_SetImage(tilesetImage.data(), uint32_t(tilesetImage.size()));
    uint32_t length = 0;
    uint8_t* chunk = gamedata::FindChunk(tilesetImage, "BGND", &length);
    if (chunk != nullptr) Tileset_Load(chunk, length, tilesetImage.data());
    // The tileset sprite's mask spans the 32 x 16 image, both tiles.
    CSprite* sprite = Sprite_Data(kTilesetSprite);
    sprite->i_numFrames = 1;
    // Inclusive edges again: 0 to 31 across and 0 to 15 down.
    sprite->i_bbox = {0, 0, 2 * kTile - 1, kTile - 1};
    sprite->i_width = 2 * kTile;
    sprite->i_height = kTile;
    sprite->i_collisionKind = COLLISION_KIND_PRECISE;
    sprite->i_maskData = tilesetMask.data();
    sprite->i_numMasks = 1;
    sprite->i_maskPerFrame = false;
  }
};

// Built on the first call and then shared, so the setup runs once, before a timed loop starts,
// however often the library calls the benchmark functions.
Room& TheRoom() {
  static Room room;
  return room;
}

void Baseline(benchmark::State& state) {
  Room& r = TheRoom();
  int64_t hits = 0;
  for (auto _ : state)
    for (const auto& [x, y] : r.placements)
      hits += Command_InstancePlace(r.self, x, y, kTileObject, nullptr) != nullptr;
  // Each iteration repeats the same placements, so the average is the number of hits among the
  // 2000.
  state.counters["hits"] = double(hits) / double(state.iterations());
}

void Tilemap(benchmark::State& state) {
  Room& r = TheRoom();
  int64_t hits = 0;
  for (auto _ : state)
    for (const auto& [x, y] : r.placements)
      hits += Tilemap_InstancePlace(r.self, x, y, r.tilemapId, nullptr, true);
  // Comparable with the baseline's counter, since the tiles have the same mask and grid.
  state.counters["hits"] = double(hits) / double(state.iterations());
}

}  // namespace

BENCHMARK(Baseline)->Name("instance_over_tiles/baseline")->Unit(benchmark::kMicrosecond);
BENCHMARK(Tilemap)->Name("instance_over_tiles/tilemap")->Unit(benchmark::kMicrosecond);
