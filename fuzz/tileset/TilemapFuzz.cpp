// A tileset and a tilemap made from the input: tile size, separators,
// columns (0 included), frame count (0 included), tile table, collision
// mask, the map's size, words, masks and animation frame. Draws the map
// (culled and not) and single tiles, and runs the point, rectangle, ellipse
// and line tests at points from the input, so no word, frame or geometry
// reads past the tile table or divides by zero.
#include <cstdint>
#include <cstring>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Base/MemoryManager.h"
#include "Files/Code/ScriptError.h"
#include "Files/Function/Game/TilemapCollision.h"
#include "Files/GameReader/FileLayout.h"
#include "Files/GameReader/GameImage.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/NullGraphicsBackEnd.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Instance/Room.h"
#include "Files/Room/LayerManager.h"
#include "Files/RoomDraw/TilemapDraw.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteTable.h"
#include "Files/Tileset/TilesetTable.h"
#include "tools/gamedata/ChunkFind.h"
#include "tools/gamedata/TextureWriter.h"
#include "tools/gamedata/TilesetWriter.h"

namespace {

// Turns the fuzz bytes into the numbers of one run. After the last byte each read gives 0, so a
// short input still builds and draws something. The order of the reads is the input's layout: a
// read added in the middle shifts the meaning of the bytes after it.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  // The first byte is the lowest: 01 02 00 00 reads as 0x0201, 513.
  uint32_t U32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(Byte()) << (8 * i);
    return v;
  }
  uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
  // Takes five bytes, two of them dropped by the mask. Low bits 0xFFFF with a fraction byte of 128
  // give -1 + 0.5 = -0.5.
  float Coordinate() { return float(int16_t(U32() & 0xFFFF)) + float(Byte()) / 256.0f; }

 private:
  const uint8_t* m_data;
  size_t m_size, m_at = 0;
};

// Stands in for a graphics device: textures become records without pixels, and vertices land in
// memory that is not drawn.
class SinkBackEnd : public NullGraphicsBackEnd {
 public:
  Texture* CreateTextureFromData(const void*, int, int w, int h, ImageInfo* info, eTextureFormat format,
                                 int) override {
    info->width = w, info->height = h, info->format = format;
    Texture* texture = Texture_NewRecord();
    texture->m_Width = w, texture->m_Height = h, texture->m_Format = format;
    return texture;
  }
  // Takes format as the bytes per vertex. The one block is refilled on each call and may move, so
  // vertices from an earlier call must not be used after the next.
  void* AllocVerts(int, void*, int format, int count) override {
    m_block.assign(size_t(format) * size_t(count), 0);
    return m_block.data();
  }

 private:
  std::vector<uint8_t> m_block;
};

// Writes a game image with one page entry and one tileset, then reads it back through the real
// loader. The caller owns image because Wad_SetImage gets a pointer into it, so it must outlive
// that registration.
bool LoadTileset(Input& in, std::vector<uint8_t>& image) {
  gamedata::TilesetSpec spec;
  spec.name = "ts";
  spec.entry = 0;
  // Runs from -2 to 37, so zero and negative tile sizes reach the loader too.
  spec.tileWidth = in.Byte() % 40 - 2;
  spec.tileHeight = in.Byte() % 40 - 2;
  spec.separatorX = in.Byte() % 4;
  spec.separatorY = in.Byte() % 4;
  spec.columns = in.Byte() % 6;
  spec.frameCount = in.Byte() % 4;
  spec.tileCount = in.Byte() % 12;
  spec.collisionSprite = 0;
  // Entries go up to 15 while tileCount stops at 11, so some name tiles past the count. With no
  // tiles or no frames the table is empty.
  for (int i = 0; i < spec.tileCount * spec.frameCount; ++i) spec.tiles.push_back(in.U32() % 16);
  const int16_t w = int16_t(in.Byte()), h = int16_t(in.Byte());
  const bool trimmed = (in.Byte() & 1) != 0;
  gamedata::GameDataWriter writer;
  std::vector<gamedata::Label> labels;
  // Fills labels, which WriteTilesets reads, so the page entries are written first.
  gamedata::WritePageEntries(writer, {{0, 0, w, h, int16_t(trimmed), 0, w, h, w, h, 0}}, &labels);
  gamedata::WriteTilesets(writer, {spec}, labels);
  image = writer.Finish();
  Wad_SetImage(image.data(), uint32_t(image.size()));
  uint32_t length = 0;
  uint8_t* chunk = gamedata::FindChunk(image, "BGND", &length);
  return chunk != nullptr && Tileset_Load(chunk, length, image.data());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  g_fInhibitDefaultOutput = true;
  g_fSuppressErrors = true;
  Input in(data, size);
  SinkBackEnd backEnd;
  Graphics_SetBackEnd(&backEnd);
  GR_Texture_Init();
  std::vector<uint32_t> pixels(64 * 64, 0xFFFFFFFFu);
  GR_Texture_Create_And_Fill(64, 64, reinterpret_cast<const uint8_t*>(pixels.data()),
                             unsigned(pixels.size() * 4), eTextureFormat_RGBA8, 0);
  Tileset_Init();
  Sprite_Init();
  CLayerManager::Init();
  CLayerManager::m_TiledataMask = in.U32();
  std::vector<uint8_t> image;
  std::vector<uint8_t> mask;
  // A refused tileset skips to the teardown below, which both paths share.
  if (LoadTileset(in, image)) {
    Sprite_AddEmpty();
    CSprite* sprite = Sprite_Data(0);
    sprite->i_numFrames = 1;
    // The sides are independent, so the box can be inverted, such as left 7 with right 3.
    sprite->i_bbox = {float(in.Byte() % 8), float(in.Byte() % 8), float(in.Byte() % 64),
                      float(in.Byte() % 64)};
    sprite->i_collisionKind = in.Byte() & 1;
    // Sized by the sprite's own row figures, so a mask lookup past them leaves the buffer.
    mask.resize(size_t(sprite->MaskRowBytes()) * size_t(sprite->MaskRows()));
    for (uint8_t& b : mask) b = in.Byte();
    sprite->i_maskData = (in.Byte() & 1) != 0 && !mask.empty() ? mask.data() : nullptr;
    sprite->i_numMasks = 1;
    sprite->i_maskPerFrame = false;

    CRoom room;
    Run_Room = &room;
    CLayer* layer = CLayerManager::AddLayer(&room, 0, "Tiles");
    CLayerTilemapElement* tilemap = CLayerManager::GetNewTilemapElement();
    tilemap->m_backgroundIndex = 0;
    tilemap->m_x = in.Coordinate(), tilemap->m_y = in.Coordinate();
    tilemap->m_mapWidth = in.Byte() % 9, tilemap->m_mapHeight = in.Byte() % 9;
    tilemap->m_animationFrame = float(int8_t(in.Byte()));
    // The low 19 bits stay set whatever the input holds; only the bits above them vary.
    tilemap->m_tiledataMask = in.U32() | 0x7FFFF;
    // Each side is 0 to 8, so at most 64 words; an empty map has a null table.
    const size_t cells = size_t(tilemap->m_mapWidth) * size_t(tilemap->m_mapHeight);
    tilemap->m_pTiles = cells > 0 ? static_cast<uint32_t*>(QJ_MEM_ALLOC(cells * 4)) : nullptr;
    for (size_t i = 0; i < cells; ++i) tilemap->m_pTiles[i] = in.U32();
    const int id = CLayerManager::AddNewElement(&room, layer, tilemap, false);

    const float rect[4] = {in.Coordinate(), in.Coordinate(), in.Coordinate(), in.Coordinate()};
    DrawLayerTilemapElement(rect, layer, tilemap);
    // A static flag, put back after the draw so that later draws and runs cull again.
    CSprite::ms_ignoreCull = true;
    DrawLayerTilemapElement(rect, nullptr, tilemap, in.Coordinate(), in.Coordinate(), 0);
    CSprite::ms_ignoreCull = false;
    DrawTile(rect, Tileset_Data(0), in.U32(), int(int8_t(in.Byte())), in.Coordinate(), in.Coordinate(), 0);
    for (int i = 0; i < 4; ++i) {
      const float x1 = in.Coordinate(), y1 = in.Coordinate(), x2 = in.Coordinate(), y2 = in.Coordinate();
      const bool precise = (in.Byte() & 1) != 0;
      (void)Tilemap_PointPlace(x1, y1, id, nullptr);
      (void)Tilemap_CollisionRect(x1, y1, x2, y2, id, nullptr, precise);
      (void)Tilemap_CollisionEllipse(x1, y1, x2, y2, id, nullptr, precise);
      (void)Tilemap_CollisionLine(x1, y1, x2, y2, id, nullptr, precise);
    }
    // The layers go while the room still exists, and Run_Room is cleared before this local room
    // leaves scope.
    CLayerManager::CleanRoomLayers(&room);
    Run_Room = nullptr;
    // The mask belongs to the vector, so the sprite lets go of it before the sprite table is torn
    // down.
    sprite->i_maskData = nullptr;
  }
  FINALIZE_Sprite_Main();
  FINALIZE_Tileset();
  Wad_SetImage(nullptr, 0);
  GR_Texture_End();
  // backEnd is a local, so the global pointer to it is dropped before returning.
  Graphics_SetBackEnd(nullptr);
  ScriptErrors_Reset();
  return 0;
}
