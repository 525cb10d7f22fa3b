/*
 * Keeps the nine-slice settings object and the storage behind its vertex cache. The constructor
 * takes a slot and attaches the shared script prototype, and the destructor returns the slot if it
 * is still held. Reset stamps the cache with its box, sprite and frame, AddVert then appends the
 * vertices, and a settings copy marks the cache stale instead of copying it.
 */
#include "Files/Sprite/NineSlice.h"

#include <algorithm>

#include "Files/Code/SharedPrototypes.h"
#include "Files/Code/SlotTable.h"
#include "Files/Sprite/NineSliceProperties.h"

QJObjectBase* g_pNineSlicePrototype = nullptr;

void CNineSliceCacheData::Reset(float w, float h, int sprite, int frameIndex) {
  width = w;
  height = h;
  spriteIndex = sprite;
  frame = frameIndex;
  positions.clear();
  uvs.clear();
  // Cleared before any vertex is added, so a layout that stops early counts as a current, empty
  // one.
  outOfDate = false;
}

void CNineSliceCacheData::AddVert(float x, float y, float u, float v) {
  positions.push_back(x);
  positions.push_back(y);
  uvs.push_back(u);
  uvs.push_back(v);
}

CNineSliceData::CNineSliceData() : QJObjectBase(0, VALUE_UNSET) {
  TakeSlot();
  m_kind = OBJECT_KIND_NINESLICE;
  JS_SharedPrototypeObjectConstructor(this, &g_pNineSlicePrototype, "NineSlice", "NineSlicePrototype",
                                      NineSlice_Properties(), kNineSliceProperties);
}

// Deleted directly (by the sprite holding it while the collector is off) it
// gives its slot back; a collected one has left its slot already.
CNineSliceData::~CNineSliceData() {
  if (m_slot == -1) return;
  g_slotObjects.releaseSlot(m_slot);
  m_slot = -1;
}

void CNineSliceData::Free(bool keepMap) {
  FreeVars(this, keepMap, nullptr);
  delete this;
}

void CNineSliceData::ThreadFree(bool keepMap, GCContext* context) {
  FreeVars(this, keepMap, context);
  delete this;
}

void CNineSliceData::CopySettingsFrom(const CNineSliceData& other) {
  m_left = other.m_left;
  m_top = other.m_top;
  m_right = other.m_right;
  m_bottom = other.m_bottom;
  m_enabled = other.m_enabled;
  std::copy(std::begin(other.m_tileModes), std::end(other.m_tileModes), std::begin(m_tileModes));
  MarkChanged();
}
