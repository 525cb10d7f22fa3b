/*
 * Translates between the numeric type of a reference and its script-visible name, and turns an
 * asset name into a typed reference. Both directions scan one constant table from the top, so a
 * type or name added there is known to RefName and Name2Ref alike. Asset names take another path:
 * the resource layer supplies kind and index, which Code_Constant_Find combines into a reference.
 */
#include "Files/Code/RefTypes.h"

#include <cstring>

#include "Files/Code/AssetLookup.h"
#include "Files/Code/RValue.h"

// Order matters: lookups stop at the first match.
const RefTypeName g_name2ref[32] = {
    {"instance", REFTYPE_INSTANCE},
    {"ds_list", REFTYPE_DS_LIST},
    {"ds_map", REFTYPE_DS_MAP},
    {"ds_grid", REFTYPE_DS_GRID},
    {"ds_queue", REFTYPE_DS_QUEUE},
    {"ds_stack", REFTYPE_DS_STACK},
    {"ds_priority", REFTYPE_DS_PRIORITY},
    {"object", REFTYPE_OBJECT},
    {"sprite", REFTYPE_SPRITE},
    {"sound", REFTYPE_SOUND},
    {"room", REFTYPE_ROOM},
    {"path", REFTYPE_PATH},
    {"script", REFTYPE_SCRIPT},
    {"font", REFTYPE_FONT},
    {"timeline", REFTYPE_TIMELINE},
    {"shader", REFTYPE_SHADER},
    {"sequence", REFTYPE_SEQUENCE},
    {"animcurve", REFTYPE_ANIMCURVE},
    {"particle_system_resource", REFTYPE_PARTICLE_SYSTEM_RESOURCE},
    {"dbgref", REFTYPE_DBGREF},
    {"particle_system_instance", REFTYPE_PARTICLE_SYSTEM_INSTANCE},
    {"particle_emitter", REFTYPE_PARTICLE_EMITTER},
    {"particle_type", REFTYPE_PARTICLE_TYPE},
    {"buffer", REFTYPE_BUFFER},
    {"vertex_buffer", REFTYPE_VERTEX_BUFFER},
    {"vertex_format", REFTYPE_VERTEX_FORMAT},
    {"surface", REFTYPE_SURFACE},
    {"time_source", REFTYPE_TIME_SOURCE},
    {"layer", REFTYPE_LAYER},
    {"flexpanel", REFTYPE_FLEXPANEL},
    {"tilemap", REFTYPE_TILEMAP},
    {"tileset", REFTYPE_TILESET},
};

// The result points at constant text that callers must not free. For example, 0x2000002 stops at
// the third row and gives "ds_map".
const char* RefName(uint32_t refType) {
  for (const RefTypeName& row : g_name2ref) {
    if (row.refType == refType) return row.name;
  }
  return "unknown";
}

uint32_t Name2Ref(const char* name) {
  if (name == nullptr) return 0xFFFFFFFFu;
  for (const RefTypeName& row : g_name2ref) {
    if (std::strcmp(row.name, name) == 0) return row.refType;
  }
  // No row has this value, so a caller can tell a miss from every real type.
  return 0xFFFFFFFFu;
}

bool Code_Constant_Find(const char* name, RValue* out) {
  // Set before the lookup so that the failing return already leaves -1 in out.
  RValue_SetReal(out, -1.0);
  int assetKind = -1;
  int index = ResourceGetTypeIndex(name, &assetKind);
  if (index < 0) return false;
  // Asset types are the group base plus the asset kind: kind 1 gives 0x1000001, the sprite type. A
  // failed lookup has returned by now, so its kind of -1 never enters the sum.
  RValue_SetRef(out, REFTYPE_ASSET_GROUP + static_cast<uint32_t>(assetKind), index);
  return true;
}
