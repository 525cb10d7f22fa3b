// The font records of the game data file's "FONT" chunk: the count, one
// offset per font (0: an empty slot), each record in the current layout
// (format version above 16) or the older one. Every offset, text, page
// entry, glyph record and kerning list is checked against the file before
// the table stores anything.
#pragma once

#include <cstdint>
#include <vector>

struct QJGlyph2;
struct QJTPageEntry;

struct FontChunkRecord {
  const char* resourceName = nullptr;
  const char* faceName = nullptr;
  float size = 0;  // its absolute value
  bool bold = false;
  bool italic = false;
  uint32_t rangeWord = 0;
  int32_t last = 0;
  QJTPageEntry* entry = nullptr;
  float scaleX = 1;
  float scaleY = 1;
  // Current layout only.
  int32_t ascenderOffset = 0;
  int32_t ascender = 0;
  int32_t sdfSpread = 0;
  int32_t lineHeight = 0;
  std::vector<QJGlyph2*> glyphs;  // in the file
};

// Whether the record at a file offset lies whole in the game data, with
// every glyph and kerning list; false after noting why (Wad_Problem).
bool FontChunk_Check(uint32_t offset, bool olderLayout);
// Reads a checked record.
void FontChunk_Read(const uint8_t* record, bool olderLayout, FontChunkRecord& out);
