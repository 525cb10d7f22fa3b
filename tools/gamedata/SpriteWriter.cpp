/*
 * Writes the sprite chunk by reserving offset words as null and patching them once the target's
 * position is known, because record sizes vary too much to add up beforehand. For each sprite,
 * Record writes the fixed fields and the frame or kind data and hands back where the sequence and
 * nine-slice words lie. WriteSprites then appends those two parts behind the record and patches
 * the words. The labels of the page entries must exist by then, since frames refer to them by
 * index.
 */
#include "tools/gamedata/SpriteWriter.h"

#include <cstring>

namespace gamedata {

namespace {

// Stands where the plain layout has its frame count; no count is negative, so it marks the
// extended record.
constexpr int32_t kExtendedLayout = -1;

// An index outside the list, such as -1, gives a null offset, so a frame without a picture still
// keeps its place.
void EntryOffset(ChunkBuilder& chunk, const std::vector<Label>& entries, int index) {
  if (index < 0 || size_t(index) >= entries.size()) {
    chunk.NullOffset();
    return;
  }
  chunk.OffsetTo(entries[size_t(index)]);
}

void EntryList(ChunkBuilder& chunk, const std::vector<Label>& entries, const std::vector<int>& list) {
  chunk.I32(int32_t(list.size()));
  for (int index : list) EntryOffset(chunk, entries, index);
}

void FrameList(ChunkBuilder& chunk, const SpriteSpec& s, const std::vector<Label>& entries, bool withCount) {
  if (withCount) chunk.I32(int32_t(s.frames.size()));
  for (int index : s.frames) EntryOffset(chunk, entries, index);
  // This counts masks, not bytes. The masks follow each other without gaps, and only the end of
  // the last is padded.
  chunk.I32(int32_t(s.masks.size()));
  for (const std::vector<uint8_t>& mask : s.masks) chunk.Bytes(mask.data(), mask.size());
  chunk.Align4();
}

void KindData(ChunkBuilder& chunk, const SpriteSpec& s, const std::vector<Label>& entries) {
  switch (s.kind) {
    case 0:
      FrameList(chunk, s, entries, true);
      return;
    case 1:
    case 3: {
      chunk.I32(s.formatVersion);
      // Kind 1 has the entry list from format version 8 on, kind 3 for any version above 0.
      // Otherwise the payload follows the version word directly.
      const bool withEntries = s.kind == 1 ? s.formatVersion >= 8 : s.formatVersion > 0;
      if (withEntries) EntryList(chunk, entries, s.atlasEntries);
      break;
    }
    // No version word here: the payload, as SkeletonPayload builds it, starts with its own format.
    case 2:
      EntryList(chunk, entries, s.atlasEntries);
      break;
    default:
      return;
  }
  chunk.Bytes(s.kindData.data(), s.kindData.size()).Align4();
}

// Returns the positions of the sequence and nine-slice offset words (0: none).
std::pair<uint32_t, uint32_t> Record(ChunkBuilder& chunk, const SpriteSpec& s,
                                     const std::vector<Label>& entries) {
  chunk.OffsetToString(s.name);
  chunk.I32(s.width).I32(s.height);
  chunk.I32(s.bboxLeft).I32(s.bboxRight).I32(s.bboxBottom).I32(s.bboxTop);
  chunk.I32(s.transparent).I32(s.smooth).I32(s.preload);
  chunk.I32(s.bboxMode).I32(s.collisionKind).I32(s.xorigin).I32(s.yorigin);
  // The plain layout has no place for a sequence or nine-slice, so the zeros returned make
  // WriteSprites skip both.
  if (s.version == 0) {
    // A count word of 0 means the count follows, so no frames are written that way too.
    if (s.countInNextWord || s.frames.empty()) chunk.I32(0);
    FrameList(chunk, s, entries, true);
    return {0, 0};
  }
  uint32_t speedBits = 0;
  // Copies the float's bits unchanged; a speed of 1.0 is written as 0x3F800000.
  std::memcpy(&speedBits, &s.playbackSpeed, 4);
  chunk.I32(kExtendedLayout).I32(s.version).I32(s.kind).U32(speedBits).I32(s.playbackSpeedType);
  // Zero can mean "no such word" because the chunk's count already occupies position 0.
  uint32_t sequenceWord = 0, nineSliceWord = 0;
  if (s.version >= 2) {
    sequenceWord = chunk.Size();
    chunk.NullOffset();
  }
  if (s.version >= 3) {
    nineSliceWord = chunk.Size();
    chunk.NullOffset();
  }
  KindData(chunk, s, entries);
  return {sequenceWord, nineSliceWord};
}

}  // namespace

ChunkBuilder& WriteSprites(GameDataWriter& writer, const std::vector<SpriteSpec>& sprites,
                           const std::vector<Label>& entries) {
  ChunkBuilder& chunk = writer.AddChunk("SPRT");
  chunk.U32(uint32_t(sprites.size()));
  std::vector<uint32_t> slotWords;
  for (size_t i = 0; i < sprites.size(); ++i) {
    // Sprites marked empty keep this null offset, so the indices of those after them do not shift.
    slotWords.push_back(chunk.Size());
    chunk.NullOffset();
  }
  for (size_t i = 0; i < sprites.size(); ++i) {
    const SpriteSpec& s = sprites[i];
    if (s.empty) continue;
    chunk.PatchOffset(slotWords[i], chunk.Here());
    const auto [sequenceWord, nineSliceWord] = Record(chunk, s, entries);
    // Both conditions matter: a sequence given for a version below 2 has no word to point at it
    // and is left out.
    if (sequenceWord != 0 && s.sequence.has_value()) {
      chunk.PatchOffset(sequenceWord, chunk.Here());
      chunk.U32(0);
      // Numbers this sprite's tracks alone, so a link by name finds only tracks of the same
      // sequence. The caller sets firstTrackId to allow for tracks loaded earlier.
      AppendSequenceRecord(chunk, *s.sequence, NumberTracks({*s.sequence}, s.firstTrackId));
    }
    if (nineSliceWord != 0 && s.nineSlice.has_value()) {
      const NineSliceSpec& n = *s.nineSlice;
      chunk.PatchOffset(nineSliceWord, chunk.Here());
      chunk.I32(n.left).I32(n.top).I32(n.right).I32(n.bottom).I32(n.enabled);
      for (int32_t mode : n.tileModes) chunk.I32(mode);
    }
  }
  return chunk;
}

}  // namespace gamedata
