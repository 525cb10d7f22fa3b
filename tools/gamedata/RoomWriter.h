#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/gamedata/GameDataWriter.h"

namespace gamedata {

// One 56-byte view record.
struct RoomViewSpec {
  bool visible = false;
  int32_t xview = 0, yview = 0, wview = 640, hview = 480;
  int32_t xport = 0, yport = 0, wport = 640, hport = 480;
  int32_t hborder = 32, vborder = 32, hspeed = -1, vspeed = -1;
  int32_t object = -1;
};

// One 48-byte stored-instance record; the code fields hold code indices.
struct RoomInstanceSpec {
  int32_t x = 0, y = 0;
  int32_t objectIndex = 0;
  int32_t id = 0;
  int32_t creationCode = -1;
  float xscale = 1, yscale = 1;
  float imageSpeed = 1;
  int32_t imageIndex = 0;
  uint32_t colour = 0xFFFFFFFF;
  float angle = 0;
  int32_t preCreationCode = -1;
  bool absent = false;  // a null entry in the instance list
};

// One effect parameter triple: type 0 float, 1 colour, 2 sampler.
struct EffectParamSpec {
  int32_t type = 0;
  std::string name;
  std::string value;
  bool hasValue = true;  // false: the value offset is 0
};

struct LayerBackgroundSpec {
  bool visible = true, foreground = false;
  int32_t spriteIndex = -1;
  bool htiled = false, vtiled = false, stretch = false;
  uint32_t colour = 0xFFFFFFFF;
  float imageIndex = 0, imageSpeed = 1;
  int32_t speedType = 0;
};

struct LayerTileSpec {
  int32_t x = 0, y = 0, spriteIndex = -1, left = 0, top = 0, width = 0, height = 0;
  float xscale = 1, yscale = 1;
  uint32_t colour = 0xFFFFFFFF;
};

struct LayerSpriteSpec {
  std::string name;
  int32_t spriteIndex = -1, x = 0, y = 0;
  float xscale = 1, yscale = 1;
  uint32_t colour = 0xFFFFFFFF;
  float imageSpeed = 1;
  int32_t speedType = 0;
  float imageIndex = 0, angle = 0;
};

struct LayerSequenceSpec {
  std::string name;
  int32_t sequenceIndex = -1, x = 0, y = 0;
  float xscale = 1, yscale = 1;
  uint32_t colour = 0xFFFFFFFF;
  float playbackSpeed = 1;
  int32_t speedType = 0;
  float headPosition = 0, angle = 0;
};

struct LayerParticleSpec {
  std::string name;
  int32_t systemIndex = -1, x = 0, y = 0;
  float xscale = 1, yscale = 1;
  uint32_t colour = 0xFFFFFFFF;
  float angle = 0;
};

struct LayerTextSpec {
  std::string name;
  int32_t x = 0, y = 0, fontIndex = -1;
  float xscale = 1, yscale = 1, angle = 0;
  uint32_t colour = 0xFFFFFFFF;
  float xorigin = 0, yorigin = 0;
  std::string text;
  int32_t alignment = 0;
  float charSpacing = 0, lineSpacing = 0, frameWidth = -1, frameHeight = -1;
  bool wrap = false;
};

// LayerSpec::kind values.
inline constexpr int32_t kBackgroundLayer = 1;
inline constexpr int32_t kInstanceLayer = 2;
inline constexpr int32_t kAssetLayer = 3;
inline constexpr int32_t kPlainLayer = 5;   // no payload
inline constexpr int32_t kEffectLayer = 6;  // no payload; draws through its effect

// One layer record: the common words, the effect parameters and the payload
// of its kind (1 background, 2 instances, 3 assets, 4 tilemap, 5 and 6 none).
struct LayerSpec {
  std::string name;
  int32_t id = 0;
  int32_t kind = 5;
  int32_t depth = 0;
  float xoffset = 0, yoffset = 0, hspeed = 0, vspeed = 0;
  bool visible = true;
  bool effectOn = false;
  std::string effectType;  // empty: offset 0
  std::vector<EffectParamSpec> params;
  LayerBackgroundSpec background;
  std::vector<int32_t> instanceIds;
  std::vector<LayerTileSpec> tiles;
  std::vector<LayerSpriteSpec> sprites;
  std::vector<LayerSequenceSpec> sequences;
  std::vector<LayerParticleSpec> particles;
  std::vector<LayerTextSpec> texts;
  int32_t tileset = -1;
  int32_t mapWidth = 0, mapHeight = 0;
  std::vector<uint32_t> cells;  // run-length encoded when written
  // When set, written as the tile data instead of the encoded cells.
  std::vector<uint8_t> encodedCells;
  bool useEncodedCells = false;
};

// One room record (the loader reads its first 100 bytes).
struct RoomSpec {
  std::string name;
  std::string caption;  // empty: offset 0
  int32_t width = 640, height = 480, speed = 30;
  bool persistent = false;
  int32_t creationCode = -1;
  uint32_t flags = 0x40000;
  // Non-zero counts make the old lists the loader refuses.
  int32_t oldBackgroundCount = 0;
  int32_t oldTileCount = 0;
  std::vector<RoomViewSpec> views;
  std::vector<RoomInstanceSpec> instances;
  std::vector<int32_t> creationOrder;
  bool physics = false;
  float gravityX = 0, gravityY = 10, pixToMeters = 0.1f;
  std::vector<LayerSpec> layers;
  // The room's sequence list (a count and the sequence ids): each listed
  // sequence plays on the room's "Sequence" layer.
  std::vector<int32_t> sequences;
};

// The chunk's list: an absent entry writes the offset 0 (no room there).
struct RoomListSpec {
  std::vector<RoomSpec> rooms;
  std::vector<bool> absent;  // same length as rooms or empty
};

// Adds the "ROOM" chunk.
ChunkBuilder& WriteRooms(GameDataWriter& writer, const RoomListSpec& spec);

// The run-length form of tile data: runs of equal words (2 to 128) as a
// control byte 0x80 | (n - 1) and the word; other words in literal runs of
// up to 127 after a control byte holding their number.
std::vector<uint8_t> EncodeTileRuns(const std::vector<uint32_t>& words);

}  // namespace gamedata
