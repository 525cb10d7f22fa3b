#include "Files/Code/AssetLookup.h"

#include <string>
#include <vector>

#include "Files/Base/NameKey.h"
#include "Files/Base/NameTablesEpoch.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefTypes.h"
#include "Files/Script/Script.h"

namespace {

AssetKindEntry g_kinds[ASSET_KIND_COUNT];
uint64_t g_installs = 0;  // raised by every AssetLookup_Install

// Names that no counted kind, script or built-in holds, good while the stamp
// they were filed under stands. A game asks for the same absent names again
// and again (a sprite's period variants), and a miss otherwise asks every
// table in turn. Open addressing over the NameKey hash, the names copied.
// Bounded: past kMaxNames names or kMaxText bytes it starts over, so names
// made up at run time cannot grow it without end.
class RememberedMisses {
 public:
  bool Holds(const NameKey& key, uint64_t stamp) {
    if (stamp != m_stamp) Clear(stamp);
    if (m_count == 0) return false;
    const size_t mask = m_slots.size() - 1;
    for (size_t at = key.hash & mask;; at = (at + 1) & mask) {
      const Slot& slot = m_slots[at];
      if (slot.offset == kEmpty) return false;
      if (slot.hash == key.hash && key.Matches(m_text.data() + slot.offset, slot.length)) return true;
    }
  }

  void File(const NameKey& key, uint64_t stamp) {
    if (stamp != m_stamp || m_count >= kMaxNames || m_text.size() + key.length > kMaxText) Clear(stamp);
    if (key.length > kMaxText) return;
    if ((m_count + 1) * 2 > m_slots.size()) Grow();
    Place({key.hash, key.length, uint32_t(m_text.size())});
    m_text.append(key.text, key.length);
    ++m_count;
  }

 private:
  static constexpr uint32_t kEmpty = UINT32_MAX;
  // Room for every variant name a few thousand sprites lead to (a set that
  // starts over again and again would remember nothing): at most 32768
  // names, 768 KiB of slots and 1 MiB of text.
  static constexpr size_t kMaxNames = size_t(1) << 15;
  static constexpr size_t kMaxText = size_t(1) << 20;
  struct Slot {
    uint32_t hash = 0;
    uint32_t length = 0;
    uint32_t offset = kEmpty;  // into m_text; kEmpty marks a free slot
  };

  void Clear(uint64_t stamp) {
    m_stamp = stamp;
    m_slots.clear();
    m_text.clear();
    m_count = 0;
  }

  void Grow() {
    std::vector<Slot> old;
    old.swap(m_slots);
    m_slots.assign(old.empty() ? 64 : old.size() * 2, Slot{});
    for (const Slot& slot : old)
      if (slot.offset != kEmpty) Place(slot);
  }

  // The caller files a name only after Holds said no, so it is not there.
  void Place(const Slot& entry) {
    const size_t mask = m_slots.size() - 1;
    size_t at = entry.hash & mask;
    while (m_slots[at].offset != kEmpty) at = (at + 1) & mask;
    m_slots[at] = entry;
  }

  std::vector<Slot> m_slots;  // power-of-two size, or empty
  std::string m_text;
  size_t m_count = 0;
  uint64_t m_stamp = 0;
};

RememberedMisses& Misses() {
  static auto* misses = new RememberedMisses();
  return *misses;
}

// Rises with every change to a counted kind's names, a script's or a
// built-in's (their tables are name indices), and every install.
uint64_t NamesStamp() {
  uint64_t stamp = NameTables_Epoch() + g_installs;
  for (const AssetKindEntry& entry : g_kinds) {
    if (entry.namesVersion != nullptr) stamp += entry.namesVersion();
  }
  return stamp;
}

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
  ++g_installs;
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
  const bool remembered = Misses().Holds(key, NamesStamp());
  auto counted = [](int candidate) { return g_kinds[candidate].namesVersion != nullptr; };
  // A remembered name is asked only of the kinds without a count.
  for (int candidate : kBeforeScripts) {
    if (remembered && counted(candidate)) continue;
    const int index = FindIn(candidate, key);
    if (index >= 0) return hit(index, candidate);
  }
  if (!remembered) {
    int index = Script_Find_Id(key);
    if (index >= 0) return hit(index, ASSET_SCRIPT);
    index = Function_FindBuiltin(key);
    if (index >= 0) return hit(index, ASSET_SCRIPT);
  }
  // A kind without a count may answer here; the counted kinds after it are
  // still asked, so that the name is remembered only when none holds it.
  int found = -1, foundKind = -1;
  for (int candidate : kAfterScripts) {
    if (counted(candidate) ? remembered : found >= 0) continue;
    const int index = FindIn(candidate, key);
    if (index < 0) continue;
    if (found >= 0) return hit(found, foundKind);  // a counted kind holds it too
    if (counted(candidate)) return hit(index, candidate);
    found = index;
    foundKind = candidate;
  }
  // The stamp as it stands now: a table may have built its index meanwhile.
  if (!remembered) Misses().File(key, NamesStamp());
  return found >= 0 ? hit(found, foundKind) : -1;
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
