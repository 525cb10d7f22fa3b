#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/gamedata/GameDataWriter.h"

namespace gamedata {

struct ScriptSpec {
  std::string name;
  uint32_t codeIndex = 0;  // bit 31: a constructor
  bool present = true;     // false: the list holds offset 0 for this entry
};

// "SCPT": a count, the record offsets, then {name, code index} records.
ChunkBuilder& WriteScripts(GameDataWriter& writer, const std::vector<ScriptSpec>& scripts);
// "GLOB": a count and the code indexes of the global initialisation scripts.
ChunkBuilder& WriteGlobalScripts(GameDataWriter& writer, const std::vector<uint32_t>& codeIndexes);

}  // namespace gamedata
