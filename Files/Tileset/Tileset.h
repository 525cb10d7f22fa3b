// One tileset: a picture cut into equal tiles with separators, an optional
// animation per tile (a row of tile indices shown in turn) and an optional
// sprite whose mask holds the tiles' masks. Tilesets of the game data file
// draw straight from their page entry and point into the file for their tile
// table; one made from an image owns a CPU copy, a texture and a page entry
// of its own. Main thread only (textures need the context).
#pragma once

#include <cstdint>

#include "Files/Graphics/TexturePageEntry.h"

class CBitmap32;
class IBitmap;

class CTileset {
 public:
  CTileset() = default;
  ~CTileset();
  CTileset(const CTileset&) = delete;
  CTileset& operator=(const CTileset&) = delete;

  // Reads a record the table has checked against the file; format 2 and
  // later carry the tile geometry, animation and collision sprite.
  bool LoadFromChunk(const uint8_t* record);
  // From an image file in the save area, else the bundle. False when the
  // file cannot be read or does not decode.
  bool LoadFromFile(const char* path, bool transparent, bool smooth, bool preload, bool frameConstructor);
  // Encoded PNG, JPEG or GIF bytes, told apart by their first bytes; anything
  // else logs "Failed to decode background data in <path>" and is false.
  bool LoadFromFileData(const char* path, const void* data, int size, bool transparent, bool smooth,
                        bool preload, bool frameConstructor);
  bool LoadFromPNGData(const void* data, int size, bool transparent, bool smooth, bool preload,
                       bool frameConstructor);
  bool LoadFromJPEGData(const void* data, int size, bool transparent, bool smooth, bool preload,
                        bool frameConstructor);
  bool LoadFromGIFData(const void* data, int size, bool transparent, bool smooth, bool preload,
                       bool frameConstructor);
  // From 32-bit pixels (RGBA bytes) of width x height.
  bool LoadFromData(const uint32_t* pixels, int width, int height, bool transparent, bool smooth,
                    bool preload);
  bool CreateFromBitmap(IBitmap* image, bool transparent, bool smooth, bool preload, bool frameConstructor);
  // Takes another tileset's image (not its tiles, animation or collision sprite).
  void Assign(const CTileset& other);
  // A CPU copy of a data-file tileset read back from its page, after which
  // it draws from a texture and entry of its own. False when it already has
  // one, the page cannot be read back, or the page's storage scale (crop
  // width over page width) is below 1; script errors for a missing, unloaded
  // or non-RGBA8 page.
  bool GenerateBitmapData();
  // The CPU bitmap, the local entry and the own texture freed; sizes zeroed.
  void Clear();
  void InitTexture();
  void InitLocalTPE();
  void FreeTexture();
  // A texture handle: the page entry's when there is one, else the own id.
  int64_t GetTexture() const;
  // Draws a part of the image; the angle is in degrees.
  bool DrawGeneral(float left, float top, float width, float height, float x, float y, float xscale,
                   float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                   float alpha) const;
  // The tile drawn for `index` at animation frame `frame`; 0 (nothing) for an
  // index outside the table, a frame outside the row or a tileset without
  // frames, so bad words never read past the file.
  uint32_t TileAt(uint32_t index, int frame) const;

  int GetWidth() const { return width; }
  int GetHeight() const { return height; }
  bool GetTransparent() const { return transparent; }
  bool Smooth() const { return smooth; }
  bool GetPreload() const { return preload; }

  int32_t width = 0, height = 0;
  bool transparent = false, smooth = false, preload = false;
  int32_t texture = -1;           // own texture, -1 none
  CBitmap32* bitmap = nullptr;    // owned; null for data-file tilesets
  QJTPageEntry* entry = nullptr;  // in the data file, or owned when localEntry
  bool localEntry = false;
  int32_t tileWidth = 0, tileHeight = 0;
  int32_t separatorX = 0, separatorY = 0;  // output border on each side of a tile
  int32_t columns = 0;
  int32_t frameCount = 0;  // frames of each tile's animation
  int32_t tileCount = 0;
  int32_t collisionSprite = -1;
  int64_t frameLengthUs = 0;
  // tileCount x frameCount little-endian words in the data file (not
  // owned, maybe unaligned); row i holds tile i's frames.
  const uint8_t* tiles = nullptr;
};

// Bytes of a record before its tile table; format 0 and 1 records end at 24.
constexpr uint32_t kTilesetRecordSize = 64;
constexpr uint32_t kTilesetOldRecordSize = 24;
constexpr int32_t kTilesetGeometryFormat = 2;
