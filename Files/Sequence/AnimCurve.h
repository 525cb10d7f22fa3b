// Animation curves: a curve maps a position x in [0, 1] to a value, once per
// named channel. A channel turns its control points into a list of cached
// points (copied for linear channels, generated for centripetal Catmull-Rom
// and cubic Bezier ones) and evaluates by a binary search and one linear
// interpolation over that list. The cache follows the points' change stamps,
// so it is rebuilt only after a point, the type, the iterations or the point
// list changed. All three classes are collected script objects.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Files/Sequence/SequenceBase.h"

enum AnimCurveType : int32_t {
  ANIMCURVE_LINEAR = 0,
  ANIMCURVE_CATMULL_ROM = 1,
  ANIMCURVE_BEZIER = 2,  // any other value reads as linear
};

// Generated points per segment are limited to this when a cache is built, so
// one property write or data record cannot demand billions of points.
constexpr int32_t kMaxCurveIterations = 1024;
constexpr int32_t kDefaultCurveIterations = 16;

class CCurvePoint : public CSequenceBaseClass {
 public:
  CCurvePoint();

  float x = 0;
  float value = 0;
  // Bezier handles, as offsets from the point.
  float inX = 0;
  float inValue = 0;
  float outX = 0;
  float outValue = 0;
};

struct CCachedPoint {
  float x;
  float value;
};

class CAnimCurveChannel : public CSequenceBaseClass {
 public:
  CAnimCurveChannel();

  bool Mark4GC(uint32_t* bitmap, int slotCount) override;
  // Rebuilds the cache when a point changed since the channel's stamp.
  void UpdateDirtiness() override;

  // The value at x (limited to [0, 1]); 0 with no cached point, the single
  // point's value with one.
  float Evaluate(float x);
  // Brings the cache up to date as Evaluate does; the array and its count.
  const CCachedPoint* GetCachedPoints(int* count);
  // Rebuilds the cache from the control points now.
  void UpdateCachedPoints();
  // Empties the cache and takes a stamp: the next use rebuilds.
  void InvalidateCache();
  // Whether the cache must be rebuilt (empty, or a point changed).
  bool NeedsRegen();

  std::string name;
  int32_t type = ANIMCURVE_LINEAR;
  int32_t iterations = kDefaultCurveIterations;
  std::vector<CCurvePoint*> points;
  std::vector<CCachedPoint> cached;
  // Rebuilds so far; a diagnostic the tests read.
  int32_t rebuildCount = 0;

 private:
  void RefreshCache();
  void ComputeCatmullRom(int32_t steps);
  void ComputeBezier(int32_t steps);
};

class CAnimCurve : public CSequenceBaseClass {
 public:
  CAnimCurve();

  bool Mark4GC(uint32_t* bitmap, int slotCount) override;
  // Both leave the curve table first when the curve is still in it.
  void Free(bool keepMap) override;
  void PreFree() override;
  // Raises changeIndex to the newest stamp among the channels.
  void UpdateDirtiness() override;

  int32_t id = -1;  // slot in the curve table; -1 outside it
  std::string name;
  std::vector<CAnimCurveChannel*> channels;
  bool fromDataFile = false;  // scripts cannot destroy it
};

// The centripetal knot step: t + (squared distance, 0.0001 when exactly 0)
// raised to alpha / 2.
double CatmullRomTime(double t, float x0, float y0, float x1, float y1, double alpha);

// Shared prototypes of the three script classes (null until the first).
extern QJObjectBase* g_pAnimCurvePrototype;
extern QJObjectBase* g_pAnimCurveChannelPrototype;
extern QJObjectBase* g_pCurvePointPrototype;
