/*
 * Builds one record per collector generation in a static array and keeps its two kinds of root.
 * Lasting roots sit in an owned hash set keyed by the object itself; dynamic roots go into a plain
 * growable array, which takes duplicates as they come. Reset empties both by content only, so the
 * set object and the array's block are freed by the destructor alone.
 */
#include "Files/Code/GCGeneration.h"

#include "Files/Code/QJMemory.h"
#include "Files/Code/QJObjectBase.h"

namespace {
constexpr float kInitialCollectionEfficiency = 4096.0f;
}

CGCGeneration g_GCGens[GC_NUM_GENERATIONS];

CGCGeneration::CGCGeneration() : m_roots(new RootSet()), m_referenceEfficiency(kInitialCollectionEfficiency) {
  // The index is the element's position in g_GCGens, so the third element gets 2; it holds only
  // for elements of that array.
  m_generation = static_cast<int32_t>(this - g_GCGens);
}

CGCGeneration::~CGCGeneration() {
  delete m_roots;
  m_roots = nullptr;
  QJFree(m_dynamicRoots);
  m_dynamicRoots = nullptr;
}

void CGCGeneration::AddRoot(QJObjectBase* object) {
  if (object == nullptr) return;
  object->m_flags |= OBJECT_FLAG_IN_ROOT_SET;
  m_roots->Insert(object, object);
}

void CGCGeneration::RemoveRoot(QJObjectBase* object) {
  // The sets are gone once static destruction has reached them.
  if (object != nullptr && m_roots != nullptr) m_roots->Delete(object);
}

bool CGCGeneration::IsRoot(QJObjectBase* object) const {
  return object != nullptr && m_roots != nullptr && m_roots->Contains(object);
}

void CGCGeneration::AddDynamicRoot(QJObjectBase* object, bool force) {
  if (object == nullptr || (!force && object->m_GCgen != m_generation)) return;
  if (m_dynamicCount == m_dynamicCapacity) {
    // Capacity runs 1, 2, 4, 8: adding a fifth object finds 4 of 4 slots used and grows to 8.
    m_dynamicCapacity = m_dynamicCapacity == 0 ? 1 : m_dynamicCapacity * 2;
    m_dynamicRoots = static_cast<QJObjectBase**>(
        QJRealloc(m_dynamicRoots, sizeof(QJObjectBase*) * static_cast<size_t>(m_dynamicCapacity)));
  }
  m_dynamicRoots[m_dynamicCount++] = object;
}

// The empty range is inverted (lowest 0x7FFFFFFF, highest -1), so a first slot 7 sets both ends,
// and a later 3 widens it to 3..7.
void CGCGeneration::UpdateRange(int slot) {
  if (slot < m_lowestSlot) m_lowestSlot = slot;
  if (slot > m_highestSlot) m_highestSlot = slot;
}

void CGCGeneration::Reset() {
  m_roots->Clear();
  m_dynamicCount = 0;
  m_lowestSlot = 0x7FFFFFFF;
  m_highestSlot = -1;
  m_lastCollection = -1;
  m_referenceTouched = m_referenceFreed = 0;
  m_touched = m_freed = 0;
  m_referenceEfficiency = kInitialCollectionEfficiency;
  m_referenceRootAge = m_rootAge = 0;
  m_referenceGeneration = 0;
  m_traversalTime = 0;
}
