#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/gamedata/GameDataWriter.h"

namespace gamedata {

// One moment of a timeline: its step and the code entry its event runs
// (-1 none; noAction writes an event record without actions).
struct MomentSpec {
  int32_t step = 0;
  int32_t codeIndex = -1;
  bool noAction = false;
};

struct TimelineSpec {
  std::string name;
  std::vector<MomentSpec> moments;  // written in this order
};

// The chunk's slots: an absent entry writes the offset 0 (an empty slot).
struct TimelineListSpec {
  std::vector<TimelineSpec> timelines;
  std::vector<bool> absent;  // same length as timelines or empty
};

// Adds the "TMLN" chunk: the slot count and offsets, then each timeline's
// record (name offset, moment count, step and event-record offset per
// moment), then the event records and their action records.
ChunkBuilder& WriteTimelines(GameDataWriter& writer, const TimelineListSpec& spec);

}  // namespace gamedata
