#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/gamedata/GameDataWriter.h"
#include "tools/gamedata/SequenceWriter.h"

namespace gamedata {

// Nine-slice settings: insets, the enabled flag and the tile modes of the
// left, top, right, bottom and centre slices.
struct NineSliceSpec {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool enabled = true;
  std::array<int32_t, 5> tileModes = {0, 0, 0, 0, 0};
};

// One sprite record. `version` 0 writes the plain layout (a bitmap sprite),
// 1 to 3 the extended layout of that version: 2 adds the sequence offset, 3
// the nine-slice offset.
struct SpriteSpec {
  bool empty = false;  // the slot's offset is 0
  std::string name;
  int32_t width = 1, height = 1;
  int32_t bboxLeft = 0, bboxTop = 0, bboxRight = 0, bboxBottom = 0;
  bool transparent = false, smooth = false, preload = true;
  int32_t bboxMode = 0, collisionKind = 1;
  int32_t xorigin = 0, yorigin = 0;
  int32_t version = 0;
  // Plain layout: the frame-count word is 0 and the count follows it.
  bool countInNextWord = false;
  int32_t kind = 0;  // extended layout only
  float playbackSpeed = 30.0f;
  int32_t playbackSpeedType = 0;
  // Bitmap sprites: the page entry of each frame as an index into the
  // entry labels (-1: offset 0), and the packed masks (bytes each).
  std::vector<int> frames;
  std::vector<std::vector<uint8_t>> masks;
  // SWF (1), skeleton (2) and vector (3) sprites: the format version word
  // (SWF and vector), the atlas entries and the payload written after them.
  int32_t formatVersion = 0;
  std::vector<int> atlasEntries;
  std::vector<uint8_t> kindData;
  // The embedded sequence record (written after the word the reader skips)
  // and the nine-slice settings; version 2 and 3 only. Link tags by name
  // count track ids from `firstTrackId` (the tracks read before it).
  std::optional<SequenceSpec> sequence;
  int32_t firstTrackId = 0;
  std::optional<NineSliceSpec> nineSlice;
};

// Adds the "SPRT" chunk: the count, an offset per sprite (0 for an empty
// slot), then each record with its sequence and nine-slice blocks. Frame and
// atlas entries name `entries` (the labels WritePageEntries hands out).
ChunkBuilder& WriteSprites(GameDataWriter& writer, const std::vector<SpriteSpec>& sprites,
                           const std::vector<Label>& entries);

}  // namespace gamedata
