/*
 * Makes maps from a fixed key list and recycles those that come back unchanged. On the main thread
 * Create takes maps from m_kept and refills them, or builds new ones, then puts them into pool
 * slots under the lock; on another thread it hands the whole job to CreateDsMaps. Destroy moves a
 * map that passes Untouched from its slot back to m_kept and leaves the others to the pool.
 */
#include "Files/DataStructures/DsEventMaps.h"

#include <utility>

#include "Files/Base/ValueThread.h"
#include "Files/Code/RefString.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/DataStructures/DsMutex.h"
#include "Files/DataStructures/DsPools.h"
#include "Files/DataStructures/DsService.h"

DsEventMapShape::DsEventMapShape(std::vector<const char*> keys) : m_names(std::move(keys)) {}

// Only the kept maps belong to the shape. m_made may still hold pointers, but those maps went to
// the pool's slots and must not be deleted here.
DsEventMapShape::~DsEventMapShape() {
  for (CDS_Map* map : m_kept) delete map;
  for (RValue& key : m_keys) FREE_RValue(&key);
}

// False means the caller must build its maps without the shared key records. Equal sizes mark the
// keys as already made.
bool DsEventMapShape::Ready() {
  if (!ValueThread_IsMain()) return false;
  if (m_keys.size() == m_names.size()) return true;
  m_keys.resize(m_names.size());
  for (size_t i = 0; i < m_names.size(); ++i) {
    RValue_SetUndefined(&m_keys[i]);
    QJCreateString(&m_keys[i], m_names[i]);
    DsMap_KeyHash(&m_keys[i]);  // worked out once, kept in the record
  }
  return true;
}

CDS_Map* DsEventMapShape::Build(const double* numbers) {
  auto* map = new CDS_Map();
  for (size_t i = 0; i < m_keys.size(); ++i) {
    RValue value;
    RValue_SetReal(&value, numbers[i]);
    map->Add(&m_keys[i], &value);
  }
  if (m_iteration.empty() && map->Size() > 0) {
    // Every map of the shape is built the same way, so the first one's order
    // is every one's: which key each entry holds, entry by entry.
    map->ForEach([&](const MapStore& entry) {
      for (size_t i = 0; i < m_keys.size(); ++i) {
        // Stopping at the first match gives a repeated key its first position: keys a, b, a make
        // two entries, for positions 0 and 1, and numbers[2] goes unused.
        if (entry.m_key.pRefString == m_keys[i].pRefString) {
          m_iteration.push_back(static_cast<int>(i));
          break;
        }
      }
    });
  }
  return map;
}

bool DsEventMapShape::Untouched(const CDS_Map& map) const {
  // The size test also keeps m_iteration[at] in range during the walk below.
  if (m_iteration.empty() || map.Proxy() != nullptr || map.m_destructionMark != 0 ||
      map.BucketCount() != kDsMapDefaultBuckets || map.Size() != static_cast<int>(m_iteration.size()))
    return false;
  size_t at = 0;
  bool same = true;
  map.ForEach([&](const MapStore& entry) {
    same = same && entry.m_key.kind == VALUE_STRING &&
           entry.m_key.pRefString == m_keys[static_cast<size_t>(m_iteration[at])].pRefString &&
           entry.m_value.kind == VALUE_REAL;
    ++at;
  });
  return same;
}

void DsEventMapShape::Refill(CDS_Map& map, const double* numbers) const {
  // By look-up rather than by walking the map: a walk visits every bucket.
  for (const int key : m_iteration) map.Find(&m_keys[static_cast<size_t>(key)])->m_value.val = numbers[key];
}

void DsEventMapShape::Create(int mapCount, const double* numbers, int* indices) {
  if (mapCount <= 0) return;
  const size_t keyCount = m_names.size();
  if (!Ready()) {
    std::vector<DsMapEntry> entries;
    entries.reserve(static_cast<size_t>(mapCount) * keyCount);
    for (int m = 0; m < mapCount; ++m)
      for (size_t i = 0; i < keyCount; ++i)
        entries.push_back({m_names[i], numbers[static_cast<size_t>(m) * keyCount + i], nullptr});
    CreateDsMaps(mapCount, static_cast<int>(keyCount), entries.data(), indices);
    return;
  }
  // Kept between calls (main thread only), so a warm tick allocates nothing.
  std::vector<CDS_Map*>& maps = m_made;
  maps.resize(static_cast<size_t>(mapCount));
  for (int m = 0; m < mapCount; ++m) {
    // Numbers lie map after map: with three keys, the second map starts at numbers[3].
    const double* own = numbers + static_cast<size_t>(m) * keyCount;
    if (!m_kept.empty()) {
      maps[static_cast<size_t>(m)] = m_kept.back();
      m_kept.pop_back();
      Refill(*maps[static_cast<size_t>(m)], own);
    } else {
      maps[static_cast<size_t>(m)] = Build(own);
    }
  }
  DS_AutoMutex lock;
  // Each slot is filled before the next search, so the search cannot return it again.
  for (int m = 0; m < mapCount; ++m) {
    const int index = FindFreeDsMapIndex();
    themaps.items[index] = maps[static_cast<size_t>(m)];
    indices[m] = index;
  }
}

void DsEventMapShape::Destroy(int index) {
  DS_AutoMutex lock;
  CDS_Map* map = themaps.At(index);
  if (map == nullptr) return;
  if (ValueThread_IsMain() && static_cast<int>(m_kept.size()) < kKeptMaps &&
      m_keys.size() == m_names.size() && Untouched(*map)) {
    // Empties the slot without deleting the map, which the shape owns from here on.
    themaps.Empty(index);
    m_kept.push_back(map);
    return;
  }
  DsPools_DestroyMap(index);
}
