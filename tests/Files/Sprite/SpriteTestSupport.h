// Sprites for tests: a sprite chunk written by the game data writer and read
// by the real loader into the real table, and plain sprites appended to it.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "Files/Base/ByteOrder.h"
#include "Files/GameReader/FileLayout.h"
#include "Files/GameReader/GameImage.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteTable.h"
#include "tools/gamedata/SkeletonWriter.h"
#include "tools/gamedata/SpriteWriter.h"
#include "tools/gamedata/TextureWriter.h"

namespace sprite_test {

// The data and length of the first chunk with this tag; null when none.
inline uint8_t* FindChunk(std::vector<uint8_t>& image, const char (&tag)[5], uint32_t* length) {
  for (uint32_t at = 8; at + 8 <= image.size(); at += 8 + ReadU32LE(image.data() + at + 4)) {
    if (ReadU32LE(image.data() + at) != ChunkTag(tag)) continue;
    *length = ReadU32LE(image.data() + at + 4);
    return image.data() + at + 8;
  }
  return nullptr;
}

// Writes the page entries (TPAG) and sprites (SPRT) into `image` and reads
// the sprites into the table. The image stays the game image (page entries
// and masks point into it) unless `restoreImage`, for fixtures that load
// other chunks from their own file.
inline bool LoadSprites(const std::vector<gamedata::SpriteSpec>& sprites,
                        const std::vector<gamedata::PageEntrySpec>& entries, std::vector<uint8_t>& image,
                        bool restoreImage = false) {
  gamedata::GameDataWriter writer;
  std::vector<gamedata::Label> labels;
  gamedata::WritePageEntries(writer, entries, &labels);
  gamedata::WriteSprites(writer, sprites, labels);
  image = writer.Finish();
  uint8_t* const oldBase = g_pWADBaseAddress;
  const uint32_t oldLength = uint32_t(g_pWADEndAddress - g_pWADBaseAddress);
  Wad_SetImage(image.data(), uint32_t(image.size()));
  uint32_t length = 0;
  uint8_t* chunk = FindChunk(image, "SPRT", &length);
  const bool loaded = chunk != nullptr && Sprite_Load(chunk, length, image.data());
  if (restoreImage) Wad_SetImage(oldBase, oldLength);
  return loaded;
}

// A format-2 skeleton payload: one width x height region on the root, its
// one atlas page on the sprite's first atlas entry.
inline std::vector<uint8_t> OneRegionSkeletonPayload(int width = 40, int height = 20) {
  const gamedata::SkeletonFileSpec files = gamedata::OneRegionSkeleton("hero", width, height);
  gamedata::SkeletonPayloadSpec payload;
  payload.json = gamedata::SkeletonJsonText(files);
  payload.atlas = gamedata::SkeletonAtlasText(files);
  payload.pages = {{uint32_t(width), uint32_t(height), uint32_t(width * height * 4)}};
  return gamedata::SkeletonPayload(payload);
}

// Reads a version-2 sprite record carrying `sequence` into `sprite` with
// the real loader (outside the table; the game image is restored after).
inline bool LoadSequenceSprite(CSprite& sprite, const gamedata::SequenceSpec& sequence,
                               std::vector<uint8_t>& image) {
  gamedata::SpriteSpec spec;
  spec.name = "sequence_sprite";
  spec.frames = {-1};
  spec.version = 2;
  spec.sequence = sequence;
  gamedata::GameDataWriter writer;
  gamedata::WriteSprites(writer, {spec}, {});
  image = writer.Finish();
  uint8_t* const oldBase = g_pWADBaseAddress;
  const uint32_t oldLength = uint32_t(g_pWADEndAddress - g_pWADBaseAddress);
  Wad_SetImage(image.data(), uint32_t(image.size()));
  uint32_t length = 0;
  uint8_t* chunk = FindChunk(image, "SPRT", &length);
  const bool loaded =
      chunk != nullptr && sprite.LoadFromChunk(image.data() + ReadU32LE(chunk + 4), image.data());
  Wad_SetImage(oldBase, oldLength);
  return loaded;
}

// A sequence whose first track is a sprite-frames track: keyframe k at key
// 2k, length 2, showing image k.
inline gamedata::SequenceSpec SpriteFramesSequence(int keyframes) {
  gamedata::SequenceTrackSpec frames;
  frames.kind = "GMSpriteFramesTrack";
  for (int k = 0; k < keyframes; ++k) {
    gamedata::SequenceKeyframeSpec keyframe;
    keyframe.key = float(2 * k);
    keyframe.length = 2;
    gamedata::SequenceKeySpec key;
    key.index = k;
    keyframe.channels = {key};
    frames.keyframes.push_back(keyframe);
  }
  gamedata::SequenceSpec sequence;
  sequence.tracks = {frames};
  return sequence;
}

inline gamedata::SpriteSpec Named(const char* name, int frames = 1) {
  gamedata::SpriteSpec spec;
  spec.name = name;
  spec.frames.assign(size_t(frames), -1);
  return spec;
}

// What instance-level fixtures set on a sprite: by default one frame, an
// empty box at the origin, a rectangle mask and one frame per game step.
struct SpriteShape {
  int frames = 1;
  tagQJRECT bbox = {0, 0, 0, 0};
  int xorigin = 0, yorigin = 0;
  int collisionKind = 0;
  float playbackSpeed = 1.0f;
  int playbackSpeedType = 1;
  int kind = SPRITE_KIND_BITMAP;
};

// A sprite of that shape (no page entries) in slot `index`; the table grows
// with empty sprites up to it.
inline CSprite* PutSprite(int index, const SpriteShape& shape = {}) {
  while (Sprite_Number() <= index) Sprite_AddEmpty();
  CSprite* sprite = Sprite_Data(index);
  EXPECT_NE(sprite, nullptr) << "slot " << index << " was deleted";
  sprite->i_numFrames = shape.frames;
  sprite->i_bbox = shape.bbox;
  sprite->i_xorigin = shape.xorigin;
  sprite->i_yorigin = shape.yorigin;
  sprite->i_collisionKind = shape.collisionKind;
  sprite->i_playbackSpeed = shape.playbackSpeed;
  sprite->i_playbackSpeedType = shape.playbackSpeedType;
  sprite->i_kind = shape.kind;
  return sprite;
}

}  // namespace sprite_test
