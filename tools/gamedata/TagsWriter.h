#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/gamedata/GameDataWriter.h"

namespace gamedata {

// One tagged asset: its key ((kind << 24) | index) and its tags by position
// in TagsSpec::tags.
struct TaggedAssetSpec {
  int32_t key = 0;
  std::vector<int> tags;
};

struct TagsSpec {
  uint32_t version = 1;
  std::vector<std::string> tags;
  std::vector<TaggedAssetSpec> assets;
};

// Adds the "TAGS" chunk: the version, the known tags (offsets of their texts
// in the string table), then the asset records (key, tag count, the offsets
// of their tags' texts, the same offsets as in the tag list).
ChunkBuilder& WriteTags(GameDataWriter& writer, const TagsSpec& spec);

}  // namespace gamedata
