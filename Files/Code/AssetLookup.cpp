#include "Files/Code/AssetLookup.h"

#include "Files/Base/NameKey.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefTypes.h"
#include "Files/Script/Script.h"

namespace {

AssetKindEntry g_kinds[ASSET_KIND_COUNT];

// The name is hashed once for every table that takes a NameKey.
int FindIn(int kind, const NameKey& key) {
  const AssetKindEntry& entry = g_kinds[kind];
  if (entry.findKey != nullptr) return entry.findKey(key);
  return entry.find != nullptr ? entry.find(key.text) : -1;
}

bool ScriptKindHolds(int index) {
  if (index >= 0 && index < the_numb && index < FUNCTION_ID_SCRIPT_BASE) return true;
  return index >= FUNCTION_ID_SCRIPT_BASE && Script_Exists(index);
}

}  // namespace

void AssetLookup_Install(int kind, const AssetKindEntry& entry) {
  if (kind < 0 || kind >= ASSET_KIND_COUNT || kind == ASSET_SCRIPT || kind == ASSET_NONE) return;
  g_kinds[kind] = entry;
}

int ResourceGetTypeIndex(const char* name, int* kind) {
  if (name == nullptr) return -1;
  // The fixed order of the tables; scripts and built-ins sit between
  // timelines and rooms.
  static constexpr int kBeforeScripts[] = {ASSET_OBJECT, ASSET_SPRITE, ASSET_SOUND,   ASSET_TILESET,
                                           ASSET_PATH,   ASSET_FONT,   ASSET_TIMELINE};
  static constexpr int kAfterScripts[] = {ASSET_ROOM, ASSET_SHADER, ASSET_SEQUENCE, ASSET_ANIMCURVE,
                                          ASSET_PARTICLE_SYSTEM};
  auto hit = [&](int index, int found) {
    *kind = found;
    return index;
  };
  const NameKey key(name);
  for (int candidate : kBeforeScripts) {
    const int index = FindIn(candidate, key);
    if (index >= 0) return hit(index, candidate);
  }
  int index = Script_Find_Id(key);
  if (index >= 0) return hit(index, ASSET_SCRIPT);
  index = Function_FindBuiltin(key);
  if (index >= 0) return hit(index, ASSET_SCRIPT);
  for (int candidate : kAfterScripts) {
    index = FindIn(candidate, key);
    if (index >= 0) return hit(index, candidate);
  }
  return -1;
}

int ResourceGetTypeIndex(const RValue& value, int* kind) {
  if (value.Kind() != VALUE_REF) return -1;
  const uint32_t tag = RefTypeOf(value.v64);
  if (tag < REFTYPE_ASSET_GROUP || tag - REFTYPE_ASSET_GROUP >= uint32_t(ASSET_KIND_COUNT)) return -1;
  *kind = int(tag - REFTYPE_ASSET_GROUP);
  return RefIndexOf(value.v64);
}

const char* ResourceGetName(int index, int kind) {
  if (kind == ASSET_SCRIPT) {
    if (!ScriptKindHolds(index)) return nullptr;
    return index < FUNCTION_ID_SCRIPT_BASE ? the_functions[index].f_name : Script_Id_Name(index);
  }
  if (kind < 0 || kind >= ASSET_KIND_COUNT) return nullptr;
  const AssetKindEntry& entry = g_kinds[kind];
  if (entry.exists == nullptr || entry.name == nullptr || !entry.exists(index)) return nullptr;
  return entry.name(index);
}

const char* ResourceGetTypeName(int kind) {
  static constexpr const char* kNames[ASSET_KIND_COUNT] = {"object",
                                                           "sprite",
                                                           "sound",
                                                           "room",
                                                           "path",
                                                           "script",
                                                           "font",
                                                           "timeline",
                                                           "shader",
                                                           "sequence",
                                                           "animation curve",
                                                           "particle system",
                                                           "unknown",
                                                           "tile set"};
  return kind >= 0 && kind < ASSET_KIND_COUNT ? kNames[kind] : "unknown";
}

void ResourceListIds(int kind, std::vector<int>& indices) {
  if (kind == ASSET_SCRIPT) {
    Script_List(indices);
    return;
  }
  if (kind < 0 || kind >= ASSET_KIND_COUNT || g_kinds[kind].list == nullptr) return;
  g_kinds[kind].list(indices);
}

int BuiltInScriptFind(const char* name) { return Function_FindBuiltin(name); }

const char* BuiltInScriptIdName(int index) {
  return index >= 0 && index < the_numb && index < FUNCTION_ID_SCRIPT_BASE ? the_functions[index].f_name
                                                                           : nullptr;
}
