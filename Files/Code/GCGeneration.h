// One collector generation: its root set (objects traced whenever this
// generation is collected), the dynamic roots added anew for each collection,
// the slot range its objects were given, and the statistics of its last
// collection that steer the choice of the next one.
#pragma once

#include <cstdint>

#include "Files/Base/CHashMap.h"

class QJObjectBase;

class CGCGeneration {
 public:
  CGCGeneration();
  ~CGCGeneration();
  CGCGeneration(const CGCGeneration&) = delete;
  CGCGeneration& operator=(const CGCGeneration&) = delete;

  using RootSet = CHashMap<QJObjectBase*, QJObjectBase*, 4>;

  // Flags the object as rooted (0x20) and enters it; nothing for null.
  void AddRoot(QJObjectBase* object);
  void RemoveRoot(QJObjectBase* object);
  bool IsRoot(QJObjectBase* object) const;
  // Without force only an object of this generation is added.
  void AddDynamicRoot(QJObjectBase* object, bool force);
  void ResetDynamicRoots() { m_dynamicCount = 0; }
  void UpdateRange(int slot);
  void Reset();
  // Empties the root set keeping its capacity.
  void ClearRoots() { m_roots->Clear(); }

  RootSet* m_roots;
  QJObjectBase** m_dynamicRoots = nullptr;
  int32_t m_dynamicCount = 0;
  int32_t m_dynamicCapacity = 0;
  int32_t m_generation = 0;
  int32_t m_lowestSlot = 0x7FFFFFFF;
  int32_t m_highestSlot = -1;
  int32_t m_lastCollection = -1;
  int32_t m_referenceTouched = 0;
  int32_t m_referenceFreed = 0;
  int32_t m_touched = 0;
  int32_t m_freed = 0;
  float m_referenceEfficiency;
  int32_t m_referenceRootAge = 0;
  int32_t m_rootAge = 0;
  int32_t m_referenceGeneration = 0;
  int64_t m_traversalTime = 0;
};

constexpr int GC_NUM_GENERATIONS = 5;
extern CGCGeneration g_GCGens[GC_NUM_GENERATIONS];
