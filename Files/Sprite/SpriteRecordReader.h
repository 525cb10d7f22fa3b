// One record of the sprite chunk, read and checked against the game data
// file before anything is stored: every offset, count and length it holds
// must stay inside the file.
#pragma once

#include <cstdint>

struct SpriteRecordView {
  const char* name = nullptr;
  int32_t width = 0, height = 0;
  int32_t bboxLeft = 0, bboxRight = 0, bboxBottom = 0, bboxTop = 0;
  bool transparent = false, smooth = false, preload = false;
  int32_t bboxMode = 0, collisionKind = 0;
  int32_t xorigin = 0, yorigin = 0;
  bool extended = false;
  int32_t version = 0;  // extended layout only
  int32_t kind = 0;
  float playbackSpeed = 30.0f;
  int32_t playbackSpeedType = 0;
  uint8_t* sequence = nullptr;   // the sequence record (past its skipped word); null: none
  uint8_t* nineSlice = nullptr;  // ten words; null: none
  // Page entries: of the frames (bitmap sprites) or of the atlas pages
  // (SWF, skeleton and vector sprites); `entryOffsets` are u32 file offsets.
  int32_t entryCount = 0;
  const uint8_t* entryOffsets = nullptr;
  bool hasFrameList = false;  // a bitmap sprite's frame list with masks
  int32_t maskCount = 0;
  uint8_t* maskData = nullptr;
  const uint8_t* kindData = nullptr;  // what follows the entries of kinds 1-3
};

// Reads the record at a file offset into `view`. False, after a message on
// the release console, when any part of it leaves the file.
bool ReadSpriteRecord(uint32_t offset, SpriteRecordView& view);
// The bytes one packed mask takes for a bounding box (left, top, right, bottom).
uint64_t SpriteMaskBytes(float left, float top, float right, float bottom);
