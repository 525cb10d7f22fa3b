// Where an image sits on a texture page: the record sprites, tilesets, fonts
// and embedded images share. Stored in the game data file (eleven
// little-endian 16-bit fields, 22 bytes) and used in place there; the loader
// rewrites only `tp`, from the file's page index to the texture id.
#pragma once

#include <cstdint>

#pragma pack(push, 1)
struct QJTPageEntry {
  int16_t x;  // source rectangle on the page, in texture pixels
  int16_t y;
  int16_t w;
  int16_t h;
  int16_t XOffset;  // where the cropped image lands inside the untrimmed one
  int16_t YOffset;
  int16_t CropWidth;  // the cropped image as drawn, in image pixels
  int16_t CropHeight;
  int16_t ow;  // the untrimmed image (one frame, one tile step)
  int16_t oh;
  int16_t tp;  // texture id (page index inside the data file)
};
#pragma pack(pop)
static_assert(sizeof(QJTPageEntry) == 22, "page entries are read in place from the data file");
