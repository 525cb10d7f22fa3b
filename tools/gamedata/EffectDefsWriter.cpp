/*
 * Writes the effect definitions as a chunk with an offset table and fixed-size records, so each
 * record's position is known before its name and JSON offsets are written.
 */
#include "tools/gamedata/EffectDefsWriter.h"

namespace gamedata {

ChunkBuilder& WriteEffectDefinitions(GameDataWriter& writer, const std::vector<EffectDefSpec>& definitions) {
  ChunkBuilder& chunk = writer.AddChunk("FEDS");
  const size_t chunkIndex = chunk.Here().chunk;
  chunk.U32(0).U32(uint32_t(definitions.size()));
  uint32_t recordAt = chunk.Size() + uint32_t(4 * definitions.size());
  for (size_t i = 0; i < definitions.size(); ++i) {
    chunk.OffsetTo(Label{chunkIndex, recordAt});
    // Two 4-byte offsets per record, also when one is null.
    recordAt += 8;
  }
  for (const EffectDefSpec& definition : definitions)
    chunk.OffsetToStringOrNull(definition.name).OffsetToStringOrNull(definition.json);
  return chunk;
}

}  // namespace gamedata
