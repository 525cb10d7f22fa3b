/*
 * Turns control points into a list of samples and reads curve values from that list. Evaluate and
 * GetCachedPoints first call RefreshCache, which asks NeedsRegen whether the list is empty or a
 * point has a newer stamp, and if so has UpdateCachedPoints copy or generate the samples for the
 * channel's type. The global counter g_CurrSeqObjChangeIndex lets an unchanged channel skip the
 * scan of its points. Curves and channels also queue their children for the collector, since the
 * vectors lie outside the object's members.
 */
#include "Files/Sequence/AnimCurve.h"

#include <algorithm>
#include <cmath>

#include "Files/Base/Console.h"
#include "Files/Code/CollectorMark.h"
#include "Files/Code/SharedPrototypes.h"
#include "Files/Sequence/AnimCurveManager.h"
#include "Files/Sequence/AnimCurveProperties.h"

QJObjectBase* g_pAnimCurvePrototype = nullptr;
QJObjectBase* g_pAnimCurveChannelPrototype = nullptr;
QJObjectBase* g_pCurvePointPrototype = nullptr;

namespace {

// The Catmull-Rom generator's normalised control points; only grows.
std::vector<CCachedPoint>& Scratch() {
  static std::vector<CCachedPoint> points;
  return points;
}

float SquaredDistance(const CCachedPoint& a, const CCachedPoint& b) {
  const float dx = b.x - a.x;
  const float dy = b.value - a.value;
  const float squared = dx * dx + dy * dy;
  return squared == 0.0f ? 0.0001f : squared;  // coincident points still get a knot step
}

// (wa a + wb b) / denominator, weights in double, the point in single.
CCachedPoint Blend(const CCachedPoint& a, double wa, const CCachedPoint& b, double wb, double denominator) {
  return {float((wa * a.x + wb * b.x) / denominator), float((wa * a.value + wb * b.value) / denominator)};
}

// Marks holder as the base does and, when that traces it, queues the
// children its list holds outside its members.
template <typename T>
bool MarkWithChildren(QJObjectBase* holder, const std::vector<T*>& children, uint32_t* bitmap,
                      int slotCount) {
  // The qualified call goes past the virtual override, which would otherwise lead back here
  // without end. On false the children are not queued.
  if (!holder->QJObjectBase::Mark4GC(bitmap, slotCount)) return false;
  for (T* child : children) {
    if (child != nullptr) AddGCRefObj(child, false, holder);
  }
  return true;
}

}  // namespace

double CatmullRomTime(double t, float x0, float y0, float x1, float y1, double alpha) {
  const float squared = SquaredDistance({x0, y0}, {x1, y1});
  // Raising the squared distance to alpha / 2 equals raising the distance to alpha. With alpha
  // 0.5, points 4 apart step by 16^0.25 = 2 and coincident ones by 0.0001^0.25 = 0.1.
  return t + std::pow(double(squared), alpha * 0.5);
}

CCurvePoint::CCurvePoint() {
  m_kind = OBJECT_KIND_ANIMCURVE_POINT;
  JS_SharedPrototypeObjectConstructor(this, &g_pCurvePointPrototype, "CurvePoint", "CurvePointPrototype",
                                      CurvePoint_Properties(), kCurvePointProperties);
}

CAnimCurveChannel::CAnimCurveChannel() {
  m_kind = OBJECT_KIND_ANIMCURVE_CHANNEL;
  JS_SharedPrototypeObjectConstructor(this, &g_pAnimCurveChannelPrototype, "AnimationCurveChannel",
                                      "AnimationCurveChannelPrototype", AnimCurveChannel_Properties(),
                                      kAnimCurveChannelProperties);
}

bool CAnimCurveChannel::Mark4GC(uint32_t* bitmap, int slotCount) {
  return MarkWithChildren(this, points, bitmap, slotCount);
}

void CAnimCurveChannel::UpdateDirtiness() {
  for (CCurvePoint* point : points) {
    if (point != nullptr && point->IsDirty(changeIndex)) {
      // One changed point is enough, since the rebuild reads the whole list and raises changeIndex
      // to the newest point stamp.
      UpdateCachedPoints();
      return;
    }
  }
}

bool CAnimCurveChannel::NeedsRegen() {
  if (cached.empty()) return true;
  if (lastCheckedIndex >= g_CurrSeqObjChangeIndex) return false;
  // Once the counter is recorded, a second call at the same value answers false for a filled
  // cache. A true answer therefore has to be followed by a rebuild at once, as in RefreshCache.
  lastCheckedIndex = g_CurrSeqObjChangeIndex;
  for (CCurvePoint* point : points) {
    if (point != nullptr && point->IsDirty(changeIndex)) return true;
  }
  return false;
}

// After a rebuild the channel carries the newest stamp handed out, so the
// next stamp any point takes is greater and is noticed. (The counter's own
// value would equal that next stamp and hide the first change after a
// rebuild.)
void CAnimCurveChannel::RefreshCache() {
  if (!cached.empty() && lastCheckedIndex >= g_CurrSeqObjChangeIndex) return;
  if (!NeedsRegen()) return;
  UpdateCachedPoints();
  // With the counter at 8 the channel takes 7, so a point stamped 8 next counts as changed.
  changeIndex = std::max(changeIndex, g_CurrSeqObjChangeIndex - 1);
  lastCheckedIndex = g_CurrSeqObjChangeIndex;
}

float CAnimCurveChannel::Evaluate(float x) {
  RefreshCache();
  const int count = int(cached.size());
  if (count == 0) return 0.0f;
  if (count == 1) return cached[0].value;
  x = std::clamp(x, 0.0f, 1.0f);
  int lo = 0;
  int hi = count - 1;
  // Narrows lo and hi until they are neighbours, which needs the cached points in ascending x. For
  // x = 0.6 over positions 0, 0.5 and 1, lo moves to 1 and stays; with the values 10 and 20 at 0.5
  // and 1 the result is 10 + 10 * 0.1 / 0.5 = 12.
  for (int mid = (lo + hi) / 2; mid != lo; mid = (lo + hi) / 2) {
    if (cached[size_t(mid)].x > x) {
      hi = mid;
    } else {
      lo = mid;
    }
  }
  const CCachedPoint& a = cached[size_t(lo)];
  const CCachedPoint& b = cached[size_t(lo) + 1];
  // Two points at one position would make the division below one by zero.
  if (a.x == b.x) return a.value;
  return a.value + (b.value - a.value) * (x - a.x) / (b.x - a.x);
}

// The pointer leads into the channel's own vector and holds only until the next rebuild or
// InvalidateCache.
const CCachedPoint* CAnimCurveChannel::GetCachedPoints(int* count) {
  RefreshCache();
  *count = int(cached.size());
  return cached.data();
}

void CAnimCurveChannel::InvalidateCache() {
  // RefreshCache returns early only when the cache has points, so emptying it forces a rebuild
  // even if the counter has not moved.
  cached.clear();
  SignalChange();
}

void CAnimCurveChannel::UpdateCachedPoints() {
  ++rebuildCount;
  cached.clear();
  // With 0 steps the two generated types cache just the last control point, which makes the curve
  // constant.
  const int32_t steps = std::clamp(iterations, 0, kMaxCurveIterations);
  if (type == ANIMCURVE_CATMULL_ROM) {
    ComputeCatmullRom(steps);
  } else if (type == ANIMCURVE_BEZIER) {
    ComputeBezier(steps);
  } else {
    // Null points are skipped here, while the generated types refuse a list that contains one and
    // leave the cache empty, so that Evaluate answers 0.
    for (const CCurvePoint* point : points) {
      if (point != nullptr) cached.push_back({point->x, point->value});
    }
  }
  for (const CCurvePoint* point : points) {
    if (point != nullptr) changeIndex = std::max(changeIndex, point->changeIndex);
  }
}

// Centripetal (alpha 0.5) over values normalised to [0, 1] when they span more
// than 1, with phantom end points equal to the first and last points; x is
// kept from running backwards or past the segment's end.
void CAnimCurveChannel::ComputeCatmullRom(int32_t steps) {
  const size_t count = points.size();
  if (count < 2 || std::find(points.begin(), points.end(), nullptr) != points.end()) {
    dbg_csol->Output("Cannot evaluate catmull-rom animation curve, a minimum of 2 points is required");
    return;
  }
  float lo = points[0]->value;
  float hi = lo;
  for (const CCurvePoint* point : points) {
    lo = std::min(lo, point->value);
    hi = std::max(hi, point->value);
  }
  // Values from 5 to 25 give a scale of 20 and become 0 to 1; a span of 0.4 keeps the scale at 1
  // and is only shifted.
  const float scale = std::max(hi - lo, 1.0f);
  const float inverse = 1.0f / scale;
  std::vector<CCachedPoint>& scratch = Scratch();
  if (scratch.size() < count + 2) scratch.resize(count + 2);
  for (size_t i = 0; i < count; ++i) scratch[i + 1] = {points[i]->x, (points[i]->value - lo) * inverse};
  scratch[0] = scratch[1];
  scratch[count + 1] = scratch[count];
  // Each segment adds steps samples and the last control point closes the list: 3 points at 16
  // steps make 2 * 16 + 1 = 33.
  cached.reserve(size_t(count - 1) * size_t(steps) + 1);
  for (size_t j = 0; j + 1 < count; ++j) {
    const CCachedPoint& q0 = scratch[j];
    const CCachedPoint& q1 = scratch[j + 1];
    const CCachedPoint& q2 = scratch[j + 2];
    const CCachedPoint& q3 = scratch[j + 3];
    const double t0 = 0.0;
    // In the first segment q0 equals q1, yet the knot step is 0.1 and not 0, so the divisions by
    // t1 - t0 work.
    const double t1 = CatmullRomTime(t0, q0.x, q0.value, q1.x, q1.value, 0.5);
    const double t2 = CatmullRomTime(t1, q1.x, q1.value, q2.x, q2.value, 0.5);
    const double t3 = CatmullRomTime(t2, q2.x, q2.value, q3.x, q3.value, 0.5);
    float previousX = q1.x;
    for (int32_t k = 0; k < steps; ++k) {
      // At k = 0 the blends give q1 itself. The segment stops short of t2, because q2 is the first
      // sample of the next segment or the point appended at the end.
      const double t = t1 + k * (t2 - t1) / steps;
      const CCachedPoint a1 = Blend(q0, t1 - t, q1, t - t0, t1 - t0);
      const CCachedPoint a2 = Blend(q1, t2 - t, q2, t - t1, t2 - t1);
      const CCachedPoint a3 = Blend(q2, t3 - t, q3, t - t2, t3 - t2);
      const CCachedPoint b1 = Blend(a1, t2 - t, a2, t - t0, t2 - t0);
      const CCachedPoint b2 = Blend(a2, t3 - t, a3, t - t1, t3 - t1);
      const CCachedPoint r = Blend(b1, t2 - t, b2, t - t1, t2 - t1);
      previousX = std::min(std::max(r.x, previousX), q2.x);
      cached.push_back({previousX, r.value * scale + lo});
    }
  }
  cached.push_back({points.back()->x, points.back()->value});
}

void CAnimCurveChannel::ComputeBezier(int32_t steps) {
  const size_t count = points.size();
  if (count < 2 || std::find(points.begin(), points.end(), nullptr) != points.end()) {
    dbg_csol->Output("Cannot evaluate bezier animation curve, a minimum of 2 points is required");
    return;
  }
  if (steps >= 1) {
    // Twice the samples of a Catmull-Rom segment: 16 steps give 32.
    const int32_t samples = 2 * steps;
    const float step = 1.0f / float(samples);
    cached.reserve(size_t(count - 1) * size_t(samples) + 1);
    for (size_t i = 0; i + 1 < count; ++i) {
      const CCurvePoint& a = *points[i];
      const CCurvePoint& b = *points[i + 1];
      const float c0x = a.x + a.outX;
      const float c0y = a.value + a.outValue;
      const float c1x = b.x + b.inX;
      const float c1y = b.value + b.inValue;
      for (int32_t j = 0; j < samples; ++j) {
        // t stays below 1, so a joint is not stored twice. At t = 0.5 the four weights are 0.125,
        // 0.375, 0.375 and 0.125, which add up to 1.
        const float t = float(j) * step;
        const float u = 1.0f - t;
        const float w0 = u * u * u;
        const float w1 = 3.0f * u * u * t;
        const float w2 = 3.0f * u * t * t;
        const float w3 = t * t * t;
        cached.push_back(
            {w0 * a.x + w1 * c0x + w2 * c1x + w3 * b.x, w0 * a.value + w1 * c0y + w2 * c1y + w3 * b.value});
      }
    }
  }
  cached.push_back({points.back()->x, points.back()->value});
}

CAnimCurve::CAnimCurve() {
  m_kind = OBJECT_KIND_ANIMCURVE;
  JS_SharedPrototypeObjectConstructor(this, &g_pAnimCurvePrototype, "AnimationCurve",
                                      "AnimationCurvePrototype", AnimCurve_Properties(),
                                      kAnimCurveProperties);
}

bool CAnimCurve::Mark4GC(uint32_t* bitmap, int slotCount) {
  return MarkWithChildren(this, channels, bitmap, slotCount);
}

void CAnimCurve::Free(bool keepMap) {
  g_AnimCurveManager.Forget(this);
  CSequenceBaseClass::Free(keepMap);
}

void CAnimCurve::PreFree() {
  g_AnimCurveManager.Forget(this);
  CSequenceBaseClass::PreFree();
}

void CAnimCurve::UpdateDirtiness() {
  // Each channel is compared with the stamp held on entry, even after an earlier channel has
  // raised changeIndex.
  const int64_t since = changeIndex;
  for (CAnimCurveChannel* channel : channels) {
    if (channel != nullptr && channel->IsDirty(since))
      changeIndex = std::max(changeIndex, channel->changeIndex);
  }
}
