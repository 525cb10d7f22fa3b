#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/gamedata/GameDataWriter.h"

namespace gamedata {

struct PathPointSpec {
  float x = 0.0f;
  float y = 0.0f;
  float speed = 100.0f;
};

struct PathSpec {
  std::string name;  // empty: no name offset
  int32_t kind = 0;  // 0 straight, 1 smooth
  bool closed = false;
  int32_t precision = 4;
  std::vector<PathPointSpec> points;
};

struct PathListSpec {
  std::vector<PathSpec> paths;
  std::vector<bool> absent;  // absent[i]: slot i has offset 0
};

// Adds the "PATH" chunk: the slot count, an offset per slot (0 for an absent
// one), then each record: name offset, kind, closed, precision, point count
// and the points as three floats (x, y, speed).
ChunkBuilder& WritePaths(GameDataWriter& writer, const PathListSpec& spec);

}  // namespace gamedata
