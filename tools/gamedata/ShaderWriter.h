#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/gamedata/GameDataWriter.h"

namespace gamedata {

struct ShaderSpec {
  std::string name;
  int32_t type = 1;
  // Four vertex/fragment pairs; the second is desktop GLSL. Empty: offset 0.
  std::string sources[8];
  std::vector<std::string> attributes;  // an empty name is written as offset 0
  // A versioned record carries a version word, and with a version above 0
  // four blobs (an empty blob: offset 0, size 0).
  bool versioned = false;
  uint32_t version = 0;
  std::vector<uint8_t> blobs[4];
};

struct ShaderListSpec {
  std::vector<ShaderSpec> shaders;
  std::vector<bool> absent;  // absent[i]: slot i has offset 0
};

// Adds the "SHDR" chunk: the slot count, an offset per slot (0 for an absent
// one), then each record: name, type (bit 31 set when versioned), the eight
// source offsets, the attribute count and name offsets, and for a versioned
// record its version and, above version 0, four (blob offset, size) pairs;
// the blob bytes follow the records.
ChunkBuilder& WriteShaders(GameDataWriter& writer, const ShaderListSpec& spec);

}  // namespace gamedata
