/*
 * Serialises the tag list and the tagged assets into one chunk, working out where each asset
 * record will start before any record is written.
 */
#include "tools/gamedata/TagsWriter.h"

namespace gamedata {

ChunkBuilder& WriteTags(GameDataWriter& writer, const TagsSpec& spec) {
  ChunkBuilder& chunk = writer.AddChunk("TAGS");
  const size_t chunkIndex = chunk.Here().chunk;
  chunk.U32(spec.version).U32(uint32_t(spec.tags.size()));
  for (const std::string& tag : spec.tags) chunk.OffsetToString(tag);
  chunk.U32(uint32_t(spec.assets.size()));
  uint32_t recordAt = chunk.Size() + uint32_t(4 * spec.assets.size());
  for (const TaggedAssetSpec& asset : spec.assets) {
    chunk.OffsetTo(Label{chunkIndex, recordAt});
    // A record is two words plus one per tag: two tags take 8 + 8 = 16 bytes.
    recordAt += uint32_t(8 + 4 * asset.tags.size());
  }
  for (const TaggedAssetSpec& asset : spec.assets) {
    chunk.I32(asset.key).U32(uint32_t(asset.tags.size()));
    for (int tag : asset.tags) chunk.OffsetToString(spec.tags[size_t(tag)]);
  }
  return chunk;
}

}  // namespace gamedata
