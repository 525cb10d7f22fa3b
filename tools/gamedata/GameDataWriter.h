#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "Files/GameReader/FileLayout.h"

namespace gamedata {

// A place inside a chunk that an offset may point at.
struct Label {
  size_t chunk = 0;
  uint32_t position = 0;
};

class GameDataWriter;

// The data of one chunk. Offsets are written as placeholders and fixed up to
// file offsets when the writer lays the file out.
class ChunkBuilder {
 public:
  ChunkBuilder(GameDataWriter& owner, size_t index, uint32_t tag)
      : m_owner(owner), m_index(index), m_tag(tag) {}

  uint32_t Tag() const { return m_tag; }
  uint32_t Size() const { return uint32_t(m_data.size()); }
  const std::vector<uint8_t>& Data() const { return m_data; }

  ChunkBuilder& U8(uint8_t v);
  ChunkBuilder& U16(uint16_t v);
  ChunkBuilder& U32(uint32_t v);
  ChunkBuilder& I32(int32_t v) { return U32(uint32_t(v)); }
  ChunkBuilder& U64(uint64_t v);
  ChunkBuilder& F32(float v);
  ChunkBuilder& Bytes(const void* data, size_t length);
  ChunkBuilder& Zeros(size_t count);
  ChunkBuilder& Align4();
  // A zero-terminated text written in place (no length word, not in the string table).
  ChunkBuilder& CString(const std::string& text);

  // The current position, for offsets that point here.
  Label Here() const { return Label{m_index, Size()}; }
  // An offset word that will hold the file offset of label (0 written now).
  ChunkBuilder& OffsetTo(const Label& label);
  // An offset word that will hold the file offset of text in the string table.
  ChunkBuilder& OffsetToString(const std::string& text);
  // The same, or the offset 0 for an empty text.
  ChunkBuilder& OffsetToStringOrNull(const std::string& text) {
    return text.empty() ? NullOffset() : OffsetToString(text);
  }
  // The offset 0: none.
  ChunkBuilder& NullOffset() { return U32(0); }
  void PatchU32(uint32_t position, uint32_t value);
  // Makes the placeholder word written earlier at position an offset to
  // label (for records laid out after the lists that point at them).
  void PatchOffset(uint32_t position, const Label& label);

  // Test seams for broken files: a length word other than the data size, and
  // data left unpadded so that the next chunk starts misaligned.
  void OverrideLength(uint32_t length) {
    m_lengthOverride = length;
    m_hasLengthOverride = true;
  }
  void LeaveUnpadded() { m_unpadded = true; }

 private:
  friend class GameDataWriter;
  struct Fixup {
    uint32_t position;
    bool toString;
    Label label;
    std::string text;
  };

  GameDataWriter& m_owner;
  size_t m_index;
  uint32_t m_tag;
  std::vector<uint8_t> m_data;
  std::vector<Fixup> m_fixups;
  uint32_t m_lengthOverride = 0;
  bool m_hasLengthOverride = false;
  bool m_unpadded = false;
};

// Builds a game data file: 8 container bytes ("FORM" and the length of what
// follows), then chunks of tag, 32-bit length and data, each starting on a
// multiple of 4. Every offset counts from the start of the file; 0 is none.
class GameDataWriter {
 public:
  ChunkBuilder& AddChunk(uint32_t tag);
  ChunkBuilder& AddChunk(const char (&tag)[5]) { return AddChunk(ChunkTag(tag)); }

  // Places the string table chunk "STRG" here in the chunk order; without this
  // call it goes last when any text was referenced.
  void PlaceStringTable();
  // Adds text to the string table (once per distinct text); returns its index.
  uint32_t InternString(const std::string& text);

  // Lays the file out, fixes every offset and returns the bytes.
  std::vector<uint8_t> Finish();

 private:
  friend class ChunkBuilder;
  ChunkBuilder& Chunk(size_t index) { return m_chunks[index]; }

  std::deque<ChunkBuilder> m_chunks;
  std::vector<std::string> m_strings;
  std::map<std::string, uint32_t> m_stringIndex;
  bool m_stringTablePlaced = false;
  size_t m_stringTableChunk = 0;
};

// Writes a whole file; false when it cannot be written.
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace gamedata
