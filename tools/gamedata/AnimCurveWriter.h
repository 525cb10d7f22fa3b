#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/gamedata/GameDataWriter.h"

namespace gamedata {

struct CurvePointSpec {
  float x = 0;
  float value = 0;
  float inX = 0;  // Bezier handles, as offsets from the point
  float inValue = 0;
  float outX = 0;
  float outValue = 0;
};

struct CurveChannelSpec {
  std::string name;
  int32_t type = 0;  // 0 linear, 1 smooth (Catmull-Rom), 2 Bezier
  int32_t iterations = 16;
  std::vector<CurvePointSpec> points;
};

struct CurveSpec {
  bool hasRecord = true;  // false: the entry's offset is 0
  std::string name;
  std::vector<CurveChannelSpec> channels;
};

// Adds the "ACRV" chunk: a zero word, the entry count, one offset per entry
// (0 for an entry without a record), then the curve records: name offset, a
// zero word, channel count and the channel records.
ChunkBuilder& WriteAnimCurves(GameDataWriter& writer, const std::vector<CurveSpec>& curves);
// Appends an embedded curve record (a zero word, the channel count, the
// channel records; no name) where a sequence track record carries one.
ChunkBuilder& AppendEmbeddedCurve(ChunkBuilder& chunk, const CurveSpec& curve);

}  // namespace gamedata
