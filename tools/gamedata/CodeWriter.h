#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/gamedata/GameDataWriter.h"

namespace gamedata {

// One record of the code chunk.
struct CodeRecordSpec {
  std::string name;             // empty: offset 0
  std::vector<uint32_t> words;  // the instruction stream
  uint16_t locals = 0;          // newer layout only
  uint16_t arguments = 0;       // newer layout only
  bool subFunction = false;     // newer layout: word 4 set, stream shared with the record before
};

// The code chunk ("CODE"). The older layout puts each stream right after
// {name, length}; the newer one writes all 5-word records first and the
// streams after them, reached through word 3's distance. A sub-function
// record points into the stream of the record before it.
class CodeChunkWriter {
 public:
  CodeChunkWriter(GameDataWriter& writer, bool newLayout, const std::vector<CodeRecordSpec>& records);

  // Chunk position of instruction word `word` of record `record`.
  uint32_t WordPosition(size_t record, size_t word) const;
  Label WordLabel(size_t record, size_t word) const {
    return Label{m_chunk.Here().chunk, WordPosition(record, word)};
  }
  ChunkBuilder& Chunk() { return m_chunk; }
  bool NewLayout() const { return m_newLayout; }

 private:
  ChunkBuilder& m_chunk;
  bool m_newLayout;
  std::vector<uint32_t> m_streamStart;
};

// A use of a name: the instruction word index within a record. Variable and
// older function uses patch the word after it; newer function uses patch the
// word after it too, with the instruction word itself holding the 0xFFF5
// marker when the reference is marked.
struct Occurrence {
  size_t record = 0;
  size_t word = 0;
};

struct VariableSpec {
  std::string name;
  int32_t ownerKind = -1;  // newer layout
  int32_t idWord = -1;     // newer layout
  std::vector<Occurrence> uses;
};

struct VariableHead {
  int32_t globals = 0;
  int32_t instances = 0;
  int32_t locals = 0;
};

struct FunctionSpec {
  std::string name;
  std::vector<Occurrence> uses;
};

// "VARI": threads each variable's uses into an occurrence chain through the
// code chunk. The newer layout writes the head, then 5-word records ended by
// a zero name word; the older one writes 3-word records only.
ChunkBuilder& WriteVariables(GameDataWriter& writer, CodeChunkWriter& code, const VariableHead& head,
                             const std::vector<VariableSpec>& variables);
// "FUNC": the newer layout starts with the count.
ChunkBuilder& WriteFunctions(GameDataWriter& writer, CodeChunkWriter& code,
                             const std::vector<FunctionSpec>& functions);

}  // namespace gamedata
