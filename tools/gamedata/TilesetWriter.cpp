/*
 * Writes tilesets as a table of offset words followed by records of varying length. Each word
 * starts as 0 and is patched when its record begins, so an empty slot simply keeps its 0 and the
 * later slots keep their positions.
 */
#include "tools/gamedata/TilesetWriter.h"

namespace gamedata {

namespace {

void Record(ChunkBuilder& chunk, const TilesetSpec& t, const std::vector<Label>& entries) {
  chunk.OffsetToString(t.name).U32(t.transparent).U32(t.smooth).U32(t.preload);
  // An index past the end of the labels is treated like -1 and gives offset 0.
  if (t.entry >= 0 && size_t(t.entry) < entries.size())
    chunk.OffsetTo(entries[size_t(t.entry)]);
  else
    chunk.NullOffset();
  chunk.I32(t.format);
  if (t.format < 2) return;
  chunk.I32(t.tileWidth).I32(t.tileHeight).I32(t.separatorX).I32(t.separatorY).I32(t.columns);
  chunk.I32(t.frameCount).I32(t.overrideTileCount ? t.tileCountWord : t.tileCount).I32(t.collisionSprite);
  chunk.U64(uint64_t(t.frameLengthUs));
  for (uint32_t tile : t.tiles) chunk.U32(tile);
}

}  // namespace

ChunkBuilder& WriteTilesets(GameDataWriter& writer, const std::vector<TilesetSpec>& tilesets,
                            const std::vector<Label>& entries) {
  ChunkBuilder& chunk = writer.AddChunk("BGND");
  chunk.U32(uint32_t(tilesets.size()));
  std::vector<uint32_t> slotWords;
  for (size_t i = 0; i < tilesets.size(); ++i) {
    // One word per slot, empty ones included, so slotWords[i] belongs to tilesets[i].
    slotWords.push_back(chunk.Size());
    chunk.NullOffset();
  }
  for (size_t i = 0; i < tilesets.size(); ++i) {
    if (tilesets[i].empty) continue;
    chunk.PatchOffset(slotWords[i], chunk.Here());
    Record(chunk, tilesets[i], entries);
  }
  return chunk;
}

}  // namespace gamedata
