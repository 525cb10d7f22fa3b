// Typed references (VALUE_REF): ref type in the high 32 bits of the payload,
// index in the low 32 bits.
#pragma once

#include <cstdint>

struct RValue;

enum : uint32_t {
  REFTYPE_INSTANCE = 0x4000001,
  REFTYPE_DS_LIST = 0x2000001,
  REFTYPE_DS_MAP = 0x2000002,
  REFTYPE_DS_GRID = 0x2000004,
  REFTYPE_DS_QUEUE = 0x2000008,
  REFTYPE_DS_STACK = 0x2000010,
  REFTYPE_DS_PRIORITY = 0x2000020,
  REFTYPE_OBJECT = 0x1000000,  // assets: 0x1000000 + asset kind
  REFTYPE_SPRITE = 0x1000001,
  REFTYPE_SOUND = 0x1000002,
  REFTYPE_ROOM = 0x1000003,
  REFTYPE_PATH = 0x1000004,
  REFTYPE_SCRIPT = 0x1000005,
  REFTYPE_FONT = 0x1000006,
  REFTYPE_TIMELINE = 0x1000007,
  REFTYPE_SHADER = 0x1000008,
  REFTYPE_SEQUENCE = 0x1000009,
  REFTYPE_ANIMCURVE = 0x100000A,
  REFTYPE_PARTICLE_SYSTEM_RESOURCE = 0x100000B,
  REFTYPE_DBGREF = 0x4000002,
  REFTYPE_PARTICLE_SYSTEM_INSTANCE = 0x4000004,
  REFTYPE_PARTICLE_EMITTER = 0x4000008,
  REFTYPE_PARTICLE_TYPE = 0x4000010,
  REFTYPE_BUFFER = 0x8000001,
  REFTYPE_VERTEX_BUFFER = 0x8000002,
  REFTYPE_VERTEX_FORMAT = 0x8000003,
  REFTYPE_SURFACE = 0x8000004,
  REFTYPE_TIME_SOURCE = 0x8000005,
  REFTYPE_LAYER = 0x8000006,
  REFTYPE_FLEXPANEL = 0x8000007,
  REFTYPE_TILEMAP = 0x100000C,
  REFTYPE_TILESET = 0x100000D,
};

constexpr uint32_t REFTYPE_ASSET_GROUP = 0x01000000;

struct RefTypeName {
  const char* name;
  uint32_t refType;
};
extern const RefTypeName g_name2ref[32];

// The name of a ref type, "unknown" when it is not in the table.
const char* RefName(uint32_t refType);
// The ref type of a name (case matters), 0xFFFFFFFF when it is not in the table.
uint32_t Name2Ref(const char* name);
// True and out = the asset's reference when name names an asset, else false
// and out = the number -1.
bool Code_Constant_Find(const char* name, RValue* out);

inline uint32_t RefTypeOf(int64_t payload) {
  return static_cast<uint32_t>(static_cast<uint64_t>(payload) >> 32);
}
inline int32_t RefIndexOf(int64_t payload) { return static_cast<int32_t>(static_cast<uint32_t>(payload)); }
inline int64_t MakeRefPayload(uint32_t refType, int32_t index) {
  return static_cast<int64_t>(static_cast<uint64_t>(refType) << 32 | static_cast<uint32_t>(index));
}
