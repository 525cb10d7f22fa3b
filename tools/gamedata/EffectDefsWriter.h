#pragma once

#include <string>
#include <vector>

#include "tools/gamedata/GameDataWriter.h"

namespace gamedata {

// One filter or effect definition: its name and its JSON text (an empty
// text gives the offset 0).
struct EffectDefSpec {
  std::string name;
  std::string json;
};

// Adds the "FEDS" chunk: a zero word, the definition count, one offset per
// definition, then the records: the offsets of the name and of the JSON text.
ChunkBuilder& WriteEffectDefinitions(GameDataWriter& writer, const std::vector<EffectDefSpec>& definitions);

}  // namespace gamedata
