// The curve table: every curve of the data file and every curve a script
// made, by id (its slot). A new curve takes the lowest empty slot; the table
// doubles when full. Curves in the table are global objects of the
// collector, so they live while they are in it.
#pragma once

#include <cstdint>
#include <vector>

class CAnimCurve;
class CAnimCurveChannel;

class CAnimCurveManager {
 public:
  // A new empty curve in the lowest empty slot, its id set.
  CAnimCurve* GetNewCurve();
  // Takes the curve out of the table (its slot empties, its id becomes -1);
  // the collector frees it once nothing holds it.
  void FreeCurve(CAnimCurve* curve);
  // As FreeCurve without the collector's global-object release (the curve
  // is being freed already).
  void Forget(CAnimCurve* curve);
  // Null for an id outside [0, capacity) or an empty slot.
  CAnimCurve* GetCurveFromID(int id) const;
  // The first curve in slot order with that name (byte comparison), or null.
  CAnimCurve* GetCurveFromName(const char* name) const;
  // Whether curve is the one in its table slot.
  bool IsLiveCurve(const CAnimCurve* curve) const;
  // Empties the table (start-up, restart, tests).
  void Clear();
  // Shutdown: empties the table and, without the collector, deletes the
  // curves it held; the storage goes too.
  void Clean();

  int Capacity() const { return int(curves.size()); }

  std::vector<CAnimCurve*> curves;
  int numCurves = 0;
};
extern CAnimCurveManager g_AnimCurveManager;
// The number of curve entries the ACRV chunk held.
extern int g_CurrAnimCurveID;

bool AnimCurve_Exists(int id);
// Null for an id out of range or an empty slot; "" for a nameless curve.
const char* AnimCurve_Name(int id);
// -1 when no curve has the name.
int AnimCurve_Find(const char* name);
// Appends the id of every occupied slot, in slot order.
void AnimCurve_List(std::vector<int>& ids);
