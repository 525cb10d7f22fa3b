/*
 * Writes a script table, whose first pass assigns record offsets and whose second writes the
 * records, skipping absent entries alike in both, and a flat list of code indexes.
 */
#include "tools/gamedata/ScriptWriter.h"

namespace gamedata {

ChunkBuilder& WriteScripts(GameDataWriter& writer, const std::vector<ScriptSpec>& scripts) {
  ChunkBuilder& out = writer.AddChunk("SCPT");
  const uint32_t n = uint32_t(scripts.size());
  out.U32(n);
  const size_t self = out.Here().chunk;
  uint32_t at = 4 + 4 * n;
  for (const ScriptSpec& s : scripts) {
    if (!s.present) {
      out.NullOffset();
      continue;
    }
    out.OffsetTo(Label{self, at});
    // Records are two words: with 3 scripts and the second absent, the offsets are 16, 0 and 24.
    at += 8;
  }
  for (const ScriptSpec& s : scripts) {
    if (!s.present) continue;
    if (s.name.empty())
      out.NullOffset();
    else
      out.OffsetToString(s.name);
    out.U32(s.codeIndex);
  }
  return out;
}

ChunkBuilder& WriteGlobalScripts(GameDataWriter& writer, const std::vector<uint32_t>& codeIndexes) {
  ChunkBuilder& out = writer.AddChunk("GLOB");
  out.U32(uint32_t(codeIndexes.size()));
  for (uint32_t index : codeIndexes) out.U32(index);
  return out;
}

}  // namespace gamedata
