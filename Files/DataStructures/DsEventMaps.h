// Event maps of one fixed set of number-valued string keys, made many times a
// frame (an ended voice's "sound_id", "asset_id", "was_stopped"). The key
// strings are made once and shared by every map; a map handed back untouched
// after its event keeps its entries and is filled with the next event's
// numbers instead of being built again. A map made this way is in every way a
// fresh map: same keys, values, bucket count and iteration order, its own slot.
// Main thread only (the key records' counts belong to it); another thread
// gets maps built the ordinary way.
#pragma once

#include <initializer_list>
#include <vector>

#include "Files/Code/RValue.h"

class CDS_Map;

class DsEventMapShape {
 public:
  // The keys in the order a map gets them (a repeated key keeps its first
  // value, as CreateDsMap does). The texts must outlive the shape.
  explicit DsEventMapShape(std::vector<const char*> keys);
  DsEventMapShape(std::initializer_list<const char*> keys)
      : DsEventMapShape(std::vector<const char*>(keys)) {}
  ~DsEventMapShape();
  DsEventMapShape(const DsEventMapShape&) = delete;
  DsEventMapShape& operator=(const DsEventMapShape&) = delete;

  int KeyCount() const { return static_cast<int>(m_names.size()); }
  // Maps kept for reuse at most; more handed back are destroyed.
  static constexpr int kKeptMaps = 128;
  int KeptMaps() const { return static_cast<int>(m_kept.size()); }

  // mapCount maps, numbers holding KeyCount() numbers per map in key order;
  // their slots are taken in order under one hold of the DsMutex (as
  // CreateDsMaps does), indices receives them.
  void Create(int mapCount, const double* numbers, int* indices);
  // As DestroyDsMap(index); a map still exactly as Create made it (keys,
  // plain numbers, order, no collector proxy) is kept for the next Create.
  void Destroy(int index);

 private:
  bool Ready();
  CDS_Map* Build(const double* numbers);
  bool Untouched(const CDS_Map& map) const;
  void Refill(CDS_Map& map, const double* numbers) const;

  std::vector<const char*> m_names;
  std::vector<RValue> m_keys;    // made on first use, on the main thread
  std::vector<int> m_iteration;  // key position of each entry in a map's iteration order
  std::vector<CDS_Map*> m_kept;
  std::vector<CDS_Map*> m_made;  // Create's maps before they take their slots
};
