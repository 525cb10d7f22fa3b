#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/gamedata/GameDataWriter.h"

namespace gamedata {

// The current layout of the game options chunk.
struct OptionsSpec {
  int32_t marker = -1;  // word 0: negative for this layout
  uint32_t version = 2;
  uint64_t flags = 0;
  uint32_t windowColour = 0xFFFFFF;
  std::vector<std::pair<std::string, std::string>> constants;  // name, value
};

// "OPTN": words 4 and 6 to 14 are written as 0.
ChunkBuilder& WriteOptions(GameDataWriter& writer, const OptionsSpec& spec);

struct LanguageSpec {
  std::string name;
  std::string region;
  std::vector<std::string> texts;  // one per entry id
};

// "LANG": word 0 (unused, 1), the language and entry counts, the entry ids,
// then per language its name, region and texts (missing texts are empty).
ChunkBuilder& WriteLanguages(GameDataWriter& writer, const std::vector<std::string>& ids,
                             const std::vector<LanguageSpec>& languages);

}  // namespace gamedata
