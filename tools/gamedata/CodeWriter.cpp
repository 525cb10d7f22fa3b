/*
 * Writes the code chunk, then the variable and function chunks that index it. CodeChunkWriter lays
 * down the records and remembers where each stream starts; WriteVariables and WriteFunctions use
 * those positions to link the uses of a name by distances stored in the code words. The code chunk
 * must therefore be built first, and writing the other two changes it.
 */
#include "tools/gamedata/CodeWriter.h"

#include "Files/Base/ByteOrder.h"

namespace gamedata {

namespace {

enum class Chain { OldVariable, NewVariable, OldFunction, NewFunction };

// Writes the distances of one chain into the code and answers the position
// of its first occurrence (the value the chunk record points at).
uint32_t ThreadChain(CodeChunkWriter& code, Chain kind, const std::vector<Occurrence>& uses) {
  std::vector<uint32_t> positions;
  for (const Occurrence& use : uses) {
    // Newer function chains count from the operand word, the others from the instruction word;
    // either way the distance lands in the word after the instruction.
    const size_t word = kind == Chain::NewFunction ? use.word + 1 : use.word;
    positions.push_back(code.WordPosition(use.record, word));
  }
  // Bits outside the mask keep what the stream held: the top 3 for older variables, the top 4 for
  // newer ones, none for functions.
  uint32_t lowMask = 0xFFFFFFFFu;
  if (kind == Chain::OldVariable) lowMask = 0x1FFFFFFFu;
  if (kind == Chain::NewVariable) lowMask = 0x0FFFFFFFu;
  for (size_t k = 0; k < positions.size(); ++k) {
    // Uses must come in rising position, as the subtraction is unsigned; the last gets 0. Uses at
    // words 2 and 7 of one record store 20 at the first.
    const uint32_t distance = k + 1 < positions.size() ? positions[k + 1] - positions[k] : 0;
    const uint32_t at = positions[k] + (kind == Chain::NewFunction ? 0 : 4);
    const uint32_t old = ReadU32LE(code.Chunk().Data().data() + at);
    code.Chunk().PatchU32(at, (old & ~lowMask) | (distance & lowMask));
  }
  return positions.empty() ? 0 : positions[0];
}

void FirstOccurrence(ChunkBuilder& out, CodeChunkWriter& code, const std::vector<Occurrence>& uses,
                     uint32_t first) {
  // A label made from position 0 would point at the start of the code chunk, so a name without
  // uses gets a plain 0.
  if (uses.empty())
    out.U32(0);
  else
    out.OffsetTo(Label{code.Chunk().Here().chunk, first});
}

void Name(ChunkBuilder& out, const std::string& name) {
  if (name.empty())
    out.NullOffset();
  else
    out.OffsetToString(name);
}

}  // namespace

CodeChunkWriter::CodeChunkWriter(GameDataWriter& writer, bool newLayout,
                                 const std::vector<CodeRecordSpec>& records)
    : m_chunk(writer.AddChunk("CODE")), m_newLayout(newLayout) {
  const uint32_t n = uint32_t(records.size());
  m_chunk.U32(n);
  // Record positions follow from the layout, so the offset list is written first.
  std::vector<uint32_t> recordAt(n);
  // The count and offset list end at 12 for 2 records; if record 0 has 5 words, record 1 starts at
  // 40 in the older layout and at 32 in the newer.
  uint32_t at = 4 + 4 * n;
  for (uint32_t i = 0; i < n; ++i) {
    recordAt[i] = at;
    at += newLayout ? 20 : 8 + uint32_t(records[i].words.size() * 4);
  }
  const size_t self = m_chunk.Here().chunk;
  for (uint32_t i = 0; i < n; ++i) m_chunk.OffsetTo(Label{self, recordAt[i]});
  m_streamStart.assign(n, 0);
  if (!newLayout) {
    for (uint32_t i = 0; i < n; ++i) {
      Name(m_chunk, records[i].name);
      m_chunk.U32(uint32_t(records[i].words.size() * 4));
      m_streamStart[i] = m_chunk.Size();
      for (uint32_t w : records[i].words) m_chunk.U32(w);
    }
    return;
  }
  for (uint32_t i = 0; i < n; ++i) {
    Name(m_chunk, records[i].name);
    m_chunk.U32(uint32_t(records[i].words.size() * 4));
    m_chunk.U32(uint32_t(records[i].locals) | uint32_t(records[i].arguments) << 16);
    m_chunk.U32(0);  // distance to the stream, set below
    m_chunk.U32(records[i].subFunction ? 1u : 0u);
  }
  for (uint32_t i = 0; i < n; ++i) {
    // Of a sub-function's own words only the count is written, as its length; record 0 has no
    // stream to share and gets its own.
    if (records[i].subFunction && i > 0) {
      m_streamStart[i] = m_streamStart[i - 1];
    } else {
      m_streamStart[i] = m_chunk.Size();
      for (uint32_t w : records[i].words) m_chunk.U32(w);
    }
    const uint32_t word3 = recordAt[i] + 12;
    // Measured from word 3 itself: a single record starts at 8, its word 3 is at 20 and its stream
    // at 28, so 8 is stored.
    m_chunk.PatchU32(word3, m_streamStart[i] - word3);
  }
}

uint32_t CodeChunkWriter::WordPosition(size_t record, size_t word) const {
  return m_streamStart[record] + uint32_t(word * 4);
}

ChunkBuilder& WriteVariables(GameDataWriter& writer, CodeChunkWriter& code, const VariableHead& head,
                             const std::vector<VariableSpec>& variables) {
  ChunkBuilder& out = writer.AddChunk("VARI");
  if (code.NewLayout()) out.I32(head.globals).I32(head.instances).I32(head.locals);
  for (const VariableSpec& v : variables) {
    // Threaded before the record is written, because the record ends with the chain's first
    // position.
    const uint32_t first =
        ThreadChain(code, code.NewLayout() ? Chain::NewVariable : Chain::OldVariable, v.uses);
    Name(out, v.name);
    if (code.NewLayout()) out.I32(v.ownerKind).I32(v.idWord);
    if (!code.NewLayout()) out.U32(uint32_t(v.uses.size()));
    if (code.NewLayout()) out.U32(uint32_t(v.uses.size()));
    FirstOccurrence(out, code, v.uses, first);
  }
  return out;
}

ChunkBuilder& WriteFunctions(GameDataWriter& writer, CodeChunkWriter& code,
                             const std::vector<FunctionSpec>& functions) {
  ChunkBuilder& out = writer.AddChunk("FUNC");
  if (code.NewLayout()) out.U32(uint32_t(functions.size()));
  for (const FunctionSpec& f : functions) {
    const uint32_t first =
        ThreadChain(code, code.NewLayout() ? Chain::NewFunction : Chain::OldFunction, f.uses);
    Name(out, f.name);
    out.U32(uint32_t(f.uses.size()));
    FirstOccurrence(out, code, f.uses, first);
  }
  return out;
}

}  // namespace gamedata
