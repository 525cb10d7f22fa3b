/*
 * Holds curves in a vector of slots where a curve's id is its index and null marks a free slot.
 * numCurves counts the occupied slots, and the search for a free slot depends on it being exact.
 * Removal goes through IsLiveCurve, so a curve outside the table is left untouched. The free
 * functions at the end answer by id or name from the one global table.
 */
#include "Files/Sequence/AnimCurveManager.h"

#include "Files/Code/Collector.h"
#include "Files/Code/GCObjectContainer.h"
#include "Files/Sequence/AnimCurve.h"

CAnimCurveManager g_AnimCurveManager;
int g_CurrAnimCurveID = 0;

CAnimCurve* CAnimCurveManager::GetNewCurve() {
  auto* curve = new CAnimCurve();
  // The table grows only when no slot is free, to sizes 1, 2, 4, 8 and so on, so the unbounded
  // scan below is sure to meet a null.
  if (numCurves == int(curves.size())) curves.resize(curves.empty() ? 1 : curves.size() * 2, nullptr);
  size_t slot = 0;
  while (curves[slot] != nullptr) ++slot;
  curves[slot] = curve;
  ++numCurves;
  curve->id = int32_t(slot);
  if (g_fGarbageCollection) AddGlobalObject(curve);
  return curve;
}

void CAnimCurveManager::Forget(CAnimCurve* curve) {
  if (!IsLiveCurve(curve)) return;
  curves[size_t(curve->id)] = nullptr;
  --numCurves;
  curve->id = -1;
}

void CAnimCurveManager::FreeCurve(CAnimCurve* curve) {
  if (!IsLiveCurve(curve)) return;
  Forget(curve);
  if (g_fGarbageCollection) RemoveGlobalObject(curve);
}

CAnimCurve* CAnimCurveManager::GetCurveFromID(int id) const {
  if (id < 0 || id >= int(curves.size())) return nullptr;
  return curves[size_t(id)];
}

CAnimCurve* CAnimCurveManager::GetCurveFromName(const char* name) const {
  if (name == nullptr) return nullptr;
  for (CAnimCurve* curve : curves) {
    if (curve != nullptr && curve->name == name) return curve;
  }
  return nullptr;
}

// Reads the id from the curve itself, so the pointer must still refer to a live object. The final
// pointer comparison rejects a standalone curve whose id happens to fall on an occupied slot.
bool CAnimCurveManager::IsLiveCurve(const CAnimCurve* curve) const {
  return curve != nullptr && curve->id >= 0 && curve->id < int(curves.size()) &&
         curves[size_t(curve->id)] == curve;
}

void CAnimCurveManager::Clear() {
  for (CAnimCurve* curve : curves) {
    // FreeCurve nulls the slot but does not resize the vector, so this loop's iterators stay
    // valid.
    if (curve != nullptr) FreeCurve(curve);
  }
  curves.clear();
  numCurves = 0;
  g_CurrAnimCurveID = 0;
}

void CAnimCurveManager::Clean() {
  for (CAnimCurve* curve : curves) {
    if (curve == nullptr) continue;
    FreeCurve(curve);
    // Must follow FreeCurve, which still writes the curve's id.
    if (!g_fGarbageCollection) delete curve;
  }
  curves.clear();
  curves.shrink_to_fit();
  numCurves = 0;
  g_CurrAnimCurveID = 0;
}

bool AnimCurve_Exists(int id) { return g_AnimCurveManager.GetCurveFromID(id) != nullptr; }

const char* AnimCurve_Name(int id) {
  const CAnimCurve* curve = g_AnimCurveManager.GetCurveFromID(id);
  return curve != nullptr ? curve->name.c_str() : nullptr;
}

int AnimCurve_Find(const char* name) {
  const CAnimCurve* curve = g_AnimCurveManager.GetCurveFromName(name);
  return curve != nullptr ? curve->id : -1;
}

void AnimCurve_List(std::vector<int>& ids) {
  for (const CAnimCurve* curve : g_AnimCurveManager.curves) {
    if (curve != nullptr) ids.push_back(curve->id);
  }
}
