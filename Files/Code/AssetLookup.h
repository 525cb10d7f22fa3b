// Assets by name and by (index, kind) across every asset table. The runtime
// sits below the tables' owners, so each owner installs an entry for its
// kind from its init routine; a kind without an entry knows no asset.
// Scripts and built-in functions (kind 5) live in the runtime and need none.
#pragma once

#include <cstdint>
#include <vector>

struct RValue;
struct NameKey;

enum eAssetType : int32_t {
  ASSET_OBJECT = 0,
  ASSET_SPRITE = 1,
  ASSET_SOUND = 2,
  ASSET_ROOM = 3,
  ASSET_PATH = 4,
  ASSET_SCRIPT = 5,  // built-ins below 100000, scripts 100000 + index
  ASSET_FONT = 6,
  ASSET_TIMELINE = 7,
  ASSET_SHADER = 8,
  ASSET_SEQUENCE = 9,
  ASSET_ANIMCURVE = 10,
  ASSET_PARTICLE_SYSTEM = 11,
  ASSET_NONE = 12,  // no table: nothing is found or listed under it
  ASSET_TILESET = 13,
  ASSET_KIND_COUNT = 14,
};

// One kind's table as the lookup sees it. find answers a negative number on
// a miss; name may be asked only for an index that exists.
struct AssetKindEntry {
  int (*find)(const char* name) = nullptr;
  const char* (*name)(int index) = nullptr;
  bool (*exists)(int index) = nullptr;
  void (*list)(std::vector<int>& indices) = nullptr;
  // find with the name hashed already; when set, the lookup asks it instead.
  int (*findKey)(const NameKey& key) = nullptr;
  // A count that rises whenever a name may have appeared in the table. A
  // kind that has one takes part in the lookup's remembered misses: a name
  // none of those kinds holds is then answered without asking them again
  // until a count moves. A kind without one is asked on every lookup.
  uint64_t (*namesVersion)() = nullptr;
};

// Installs (or, with an empty entry, removes) the table of a kind other than
// 5 and 12.
void AssetLookup_Install(int kind, const AssetKindEntry& entry);

// The index of the asset of exactly that name, its kind in *kind; -1 with
// *kind untouched on a miss. Earlier kinds shadow later ones: objects,
// sprites, sounds, tilesets, paths, fonts, timelines, scripts, built-ins,
// rooms, shaders, sequences, animation curves, particle systems. Names that
// no counted kind (nor a script or built-in) holds are remembered, so asking
// for one again costs one probe and the kinds without a count.
int ResourceGetTypeIndex(const char* name, int* kind);
// For an asset reference (kind 0..13 in its tag): its index, the kind in
// *kind; -1 with *kind untouched for anything else.
int ResourceGetTypeIndex(const RValue& value, int* kind);
// The name of an existing asset, null when there is none.
const char* ResourceGetName(int index, int kind);
// The kind's name for messages: "object", "sprite" ... ("unknown" for 12 and
// outside 0..13).
const char* ResourceGetTypeName(int kind);
// Appends the indices of every asset of a kind in its table's order
// (scripts as 100000 + index; built-ins are never listed).
void ResourceListIds(int kind, std::vector<int>& indices);

// The registry index of the built-in of that name, -1 when none.
int BuiltInScriptFind(const char* name);
// A built-in's registered name, null outside the registry.
const char* BuiltInScriptIdName(int index);
