/*
 * Decodes one sprite record into a SpriteRecordView, checking ranges against the file image as it
 * goes. ReadSpriteRecord resolves the offset and ReadRecord takes the fixed header, whose last
 * word selects between a plain frame list and the extended layout, where the kind decides what
 * follows. A RecordCursor carries the position through the variable part, so the helpers must run
 * in file order. Entry, mask and kind data are not copied: the view points into the image.
 */
#include "Files/Sprite/SpriteRecordReader.h"

#include <cstring>

#include "Files/Base/ByteOrder.h"
#include "Files/Base/Console.h"
#include "Files/GameReader/GameImage.h"
#include "Files/Sprite/Sprite.h"

namespace {

constexpr uint32_t kRecordHeaderBytes = 60;    // name ... frame count or -1
constexpr uint32_t kExtendedHeaderBytes = 16;  // version, kind, speed, speed type
constexpr uint32_t kNineSliceBytes = 40;
constexpr int32_t kExtendedLayout = -1;
constexpr int32_t kFirstSWFVersionWithEntries = 8;

// A reader over the record that refuses to step outside the file.
class RecordCursor {
 public:
  explicit RecordCursor(uint8_t* at) : m_at(at) {}
  // On failure neither the position nor `out` changes.
  bool Word(int32_t& out) {
    if (!Wad_InImage(m_at, 4)) return false;
    out = int32_t(ReadU32LE(m_at));
    m_at += 4;
    return true;
  }
  bool Offset(uint32_t& out) {
    int32_t word = 0;
    if (!Word(word)) return false;
    out = uint32_t(word);
    return true;
  }
  bool Skip(uint64_t bytes) {
    if (!Wad_InImage(m_at, bytes)) return false;
    m_at += bytes;
    return true;
  }
  uint8_t* Here() const { return m_at; }

 private:
  uint8_t* m_at;
};

// A count and that many page-entry offsets, each naming a whole entry (or 0).
bool ReadEntryList(RecordCursor& cursor, int32_t count, SpriteRecordView& view) {
  // Must come before the widening below, where -1 would turn into a huge unsigned count.
  if (count < 0) return false;
  view.entryCount = count;
  view.entryOffsets = cursor.Here();
  // Multiplied in 64 bits: 0x40000000 entries take 4 GiB, which 32 bits would wrap to 0.
  if (!cursor.Skip(uint64_t(count) * 4)) return false;
  for (int32_t i = 0; i < count; ++i) {
    // Only the check matters here; the resolved pointer is dropped and the view keeps the raw
    // offsets.
    uint8_t* entry = nullptr;
    if (!Wad_Pointer(ReadU32LE(view.entryOffsets + size_t(i) * 4), sizeof(QJTPageEntry), entry)) return false;
  }
  return true;
}

bool ReadCountedEntries(RecordCursor& cursor, SpriteRecordView& view) {
  int32_t count = 0;
  return cursor.Word(count) && ReadEntryList(cursor, count, view);
}

// Needs the bounding box already in the view, since the mask size is computed from it.
bool ReadFrameList(RecordCursor& cursor, int32_t frames, SpriteRecordView& view) {
  if (!ReadEntryList(cursor, frames, view) || !cursor.Word(view.maskCount)) return false;
  view.hasFrameList = true;
  if (view.maskCount <= 0) return true;
  view.maskData = cursor.Here();
  const uint64_t each = SpriteMaskBytes(float(view.bboxLeft), float(view.bboxTop), float(view.bboxRight),
                                        float(view.bboxBottom));
  // An empty box gives masks of no bytes, so zero is tested before dividing; the total must also
  // fit 32 bits.
  if (each != 0 && uint64_t(view.maskCount) > UINT32_MAX / each) return false;
  return Wad_InImage(view.maskData, uint64_t(view.maskCount) * each);
}

bool ReadKindData(RecordCursor& cursor, SpriteRecordView& view) {
  switch (view.kind) {
    case SPRITE_KIND_BITMAP: {
      int32_t frames = 0;
      return cursor.Word(frames) && ReadFrameList(cursor, frames, view);
    }
    case SPRITE_KIND_SWF:
    case SPRITE_KIND_VECTOR: {
      int32_t format = 0;
      if (!cursor.Word(format)) return false;
      // An SWF record of format 7 goes straight to its kind data, one of format 8 lists entries
      // first; a vector record lists them for any positive format.
      const bool withEntries =
          view.kind == SPRITE_KIND_SWF ? format >= kFirstSWFVersionWithEntries : format > 0;
      if (withEntries && !ReadCountedEntries(cursor, view)) return false;
      view.kindData = cursor.Here();
      return true;
    }
    case SPRITE_KIND_SKELETON:
      if (!ReadCountedEntries(cursor, view)) return false;
      view.kindData = cursor.Here();
      return true;
    default:
      return true;
  }
}

// The version decides how many words precede the kind data: none extra for 1, the sequence offset
// from 2, the nine-slice offset as well from 3. Reading the wrong number would shift all that
// follows.
bool ReadExtended(RecordCursor& cursor, SpriteRecordView& view) {
  int32_t speedBits = 0;
  uint32_t sequenceOffset = 0, nineSliceOffset = 0;
  if (!cursor.Word(view.version) || !cursor.Word(view.kind) || !cursor.Word(speedBits) ||
      !cursor.Word(view.playbackSpeedType))
    return false;
  // The word holds the float's bits, so they are copied, not converted: 0x41F00000 becomes 30.0.
  std::memcpy(&view.playbackSpeed, &speedBits, 4);
  if (view.version >= 2 && !cursor.Offset(sequenceOffset)) return false;
  if (view.version >= 3 && !cursor.Offset(nineSliceOffset)) return false;
  // Offset 0 means no sequence and leaves the pointer null.
  if (sequenceOffset != 0) {
    // A word precedes the sequence record.
    if (sequenceOffset > UINT32_MAX - 4 || !Wad_Pointer(sequenceOffset + 4, 4, view.sequence)) return false;
  }
  if (nineSliceOffset != 0 && !Wad_Pointer(nineSliceOffset, kNineSliceBytes, view.nineSlice)) return false;
  return ReadKindData(cursor, view);
}

bool ReadRecord(uint8_t* record, SpriteRecordView& view) {
  // This one check covers the words up to offset 56, which are then read without further tests.
  if (!Wad_InImage(record, kRecordHeaderBytes) || !Wad_Text(ReadU32LE(record), view.name)) return false;
  auto word = [record](int at) { return int32_t(ReadU32LE(record + at)); };
  view.width = word(4);
  view.height = word(8);
  view.bboxLeft = word(12);
  view.bboxRight = word(16);
  view.bboxBottom = word(20);
  view.bboxTop = word(24);
  view.transparent = word(28) != 0;
  view.smooth = word(32) != 0;
  view.preload = word(36) != 0;
  view.bboxMode = word(40);
  view.collisionKind = word(44);
  view.xorigin = word(48);
  view.yorigin = word(52);
  const int32_t frames = word(56);
  RecordCursor cursor(record + kRecordHeaderBytes);
  view.extended = frames == kExtendedLayout;
  if (view.extended)
    return Wad_InImage(record, kRecordHeaderBytes + kExtendedHeaderBytes) && ReadExtended(cursor, view);
  view.kind = SPRITE_KIND_BITMAP;
  // A nonzero word is itself the frame count; zero means the count is in the next word. Negative
  // values other than -1 fail in ReadEntryList.
  if (frames != 0) return ReadFrameList(cursor, frames, view);
  int32_t count = 0;
  return cursor.Word(count) && ReadFrameList(cursor, count, view);
}

}  // namespace

// Edges are inclusive and rows are padded to whole bytes: left 0, right 9, top 0, bottom 4 gives
// 10 columns in 2 bytes, times 5 rows, so 10 bytes. An inverted box gives 0.
uint64_t SpriteMaskBytes(float left, float top, float right, float bottom) {
  // The box comes from 32-bit words, so these differences fit a 64-bit integer.
  const int64_t columns = int64_t(double(right) - double(left) + 1.0);
  const int64_t rows = int64_t(double(bottom) - double(top) + 1.0);
  if (columns <= 0 || rows <= 0) return 0;
  return uint64_t((columns + 7) >> 3) * uint64_t(rows);
}

bool ReadSpriteRecord(uint32_t offset, SpriteRecordView& view) {
  // Clears what an earlier record left in a reused view; after a failure the view may be partly
  // filled.
  view = SpriteRecordView{};
  uint8_t* record = nullptr;
  if (Wad_Pointer(offset, kRecordHeaderBytes, record) && record != nullptr && ReadRecord(record, view))
    return true;
  rel_csol->Output("SPRT chunk: the sprite record at %u does not fit the file\n", offset);
  return false;
}
