#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/gamedata/GameDataWriter.h"

namespace gamedata {

// One event of an object: (type, subtype) and the code entry its first
// action runs (-1 none; noAction writes an event without actions).
struct EventSpec {
  int32_t type = 0;
  int32_t subtype = 0;
  int32_t codeIndex = -1;
  bool noAction = false;
};

// The fields of one object record of the "OBJT" chunk.
struct ObjectSpec {
  std::string name;  // empty: offset 0
  int32_t spriteIndex = -1;
  bool visible = true;
  bool managed = false;
  bool solid = false;
  int32_t depth = 0;
  bool persistent = false;
  int32_t parentIndex = -1;
  int32_t maskIndex = -1;
  // Written from format version 6 on.
  bool usesPhysics = false;
  bool isSensor = false;
  int32_t shape = 1;
  float density = 0.5f;
  float restitution = 0.1f;
  int32_t group = 0;
  float linearDamping = 0.1f;
  float angularDamping = 0.1f;
  // Written from format version 9 on.
  float friction = 0.2f;
  bool awake = true;
  bool kinematic = false;
  std::vector<std::pair<float, float>> points;
  std::vector<EventSpec> events;
};

// The chunk's list: an absent entry writes the offset 0 (no object there).
struct ObjectListSpec {
  std::vector<ObjectSpec> objects;
  std::vector<bool> absent;  // same length as objects or empty
};

// Adds the "OBJT" chunk for the given format version.
ChunkBuilder& WriteObjects(GameDataWriter& writer, const ObjectListSpec& spec, int version);

}  // namespace gamedata
