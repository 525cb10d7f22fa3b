// Pinch and rotation: two touch actions, followed by uid. The detectors run
// over every pair of live touches at the end of each gesture step.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <numbers>

#include "Files/Input/GestureSettings.h"
#include "Files/Input/Gestures.h"
#include "Files/Input/TouchActions.h"
#include "Files/RoomDraw/WindowViewConvert.h"

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kStill = 0.001f;  // inches: below this a touch has not moved

struct Vec {
  float x = 0, y = 0;
  float Length() const { return std::sqrt(x * x + y * y); }
  // A zero vector stays zero instead of dividing by zero, and its dot product with any direction
  // is then 0.
  Vec Unit() const {
    const float length = Length();
    return length > 0 ? Vec{x / length, y / length} : Vec{};
  }
  float Dot(Vec other) const { return x * other.x + y * other.y; }
};

Vec Inches(const STouchRecord& to, const STouchRecord& from) {
  return {to.xInches - from.xInches, to.yInches - from.yInches};
}

// 0 points down, pi/2 right, pi up, 3 pi/2 left.
float AngleOf(Vec v) {
  // Rounding can push the quotient just past 1, where acos has no result, hence the clamp. Callers
  // must rule out a zero vector, whose division by zero the clamp would not repair.
  const float a = std::acos(std::clamp(v.y / v.Length(), -1.0f, 1.0f));
  // acos covers only half the circle, so leftward vectors are mirrored: (1, 0) gives pi/2, while
  // (-1, 0) gives 2 pi - pi/2 = 3 pi/2.
  return v.x >= 0 ? a : 2 * kPi - a;
}

// Takes the short way round between two AngleOf results. Their difference is never more than a
// full turn, so one correction is enough: from 6.2 to 0.1 the raw -6.1 becomes about 0.18.
float Wrap(float d) {
  if (d > kPi) return d - 2 * kPi;
  if (d < -kPi) return d + 2 * kPi;
  return d;
}

const CTouchAction* Live(int uid) {
  const CTouchAction* action = GetTouchActionFromUID(uid);
  return action != nullptr && !action->m_released ? action : nullptr;
}

// Base of the two-touch recognisers. Both run m_state from 0 (created, start event not yet sent)
// through 1 (running) to -1 (finished), and gather their target instances once, at the start.
class CTwoFingerGesture : public CGesture {
 public:
  bool IsUsingTouch(int device) const override {
    for (int uid : {m_uidA, m_uidB}) {
      const CTouchAction* action = GetTouchActionFromUID(uid);
      if (action != nullptr && action->m_device == device) return true;
    }
    return false;
  }
  bool IsUsingTouchUID(int uid) const override { return uid == m_uidA || uid == m_uidB; }
  int NumUsedTouches() const override { return 2; }

  int32_t m_uidA, m_uidB;

 protected:
  CTwoFingerGesture(int kind, int64_t time, int uidA, int uidB)
      : CGesture(kind, time), m_uidA(uidA), m_uidB(uidB) {}

  // The touches' part of the map: devices and positions of A, then of B.
  GestureMap TouchMap(int view) const {
    GestureMap map;
    map.Add("gesture", m_id);
    const CTouchAction* touches[2] = {Live(m_uidA), Live(m_uidB)};
    // End events are sent after a touch has gone; that touch is reported as device -1 with its raw
    // position 0, 0.
    map.Add("touch1", touches[0] != nullptr ? touches[0]->m_device : -1);
    map.Add("touch2", touches[1] != nullptr ? touches[1]->m_device : -1);
    static const char* const kKeys[2][6] = {
        {"posX1", "posY1", "rawposX1", "rawposY1", "guiposX1", "guiposY1"},
        {"posX2", "posY2", "rawposX2", "rawposY2", "guiposX2", "guiposY2"}};
    for (int i = 0; i < 2; ++i) {
      float x = 0, y = 0;
      if (touches[i] != nullptr && touches[i]->Count() > 0) {
        x = float(touches[i]->Newest().x);
        y = float(touches[i]->Newest().y);
      }
      AddPoint(map, kKeys[i], view, x, y);
    }
    return map;
  }

  // The keys must come in the order room, raw, GUI, with x before y in each; another order would
  // file values under the wrong names without any error.
  static void AddPoint(GestureMap& map, const char* const keys[6], int view, float x, float y) {
    int roomX = 0, roomY = 0;
    float guiX = 0, guiY = 0;
    ConvertRawPos(x, y, view, roomX, roomY, guiX, guiY);
    map.Add(keys[0], roomX);
    map.Add(keys[1], roomY);
    map.Add(keys[2], x);
    map.Add(keys[3], y);
    map.Add(keys[4], guiX);
    map.Add(keys[5], guiY);
  }

  void BuildInstances(float x, float y, std::initializer_list<int> subtypes) {
    bool append = false;
    for (int subtype : subtypes) {
      GetInstanceListWithEventType(subtype, x, y, m_instances, append);
      append = true;
    }
  }
};

// Sends a start, then an in or out event for each change of distance, then an end. The midpoint,
// view and instances stay those of the start, so events keep going to the same instances however
// far the fingers move.
class CGesturePinch : public CTwoFingerGesture {
 public:
  CGesturePinch(int64_t time, int uidA, int uidB) : CTwoFingerGesture(4, time, uidA, uidB) {}

  void Update(int64_t) override {
    const CTouchAction* a = Live(m_uidA);
    const CTouchAction* b = Live(m_uidB);
    if (a == nullptr || b == nullptr) {
      // No start has gone out in state 0, so a pair that breaks up before its first update ends
      // silently.
      if (m_state == 1) Send(kGesturePinchEnd, 1, 1);
      m_state = -1;
      return;
    }
    const float dist = Inches(b->Newest(), a->Newest()).Length();
    if (m_state == 0) {
      m_midX = (float(a->Newest().x) + float(b->Newest().x)) * 0.5f;
      m_midY = (float(a->Newest().y) + float(b->Newest().y)) * 0.5f;
      BuildInstances(m_midX, m_midY,
                     {kGesturePinchIn, kGesturePinchOut, kGesturePinchStart, kGesturePinchEnd});
      m_startDistance = m_previousDistance = dist;
      m_view = GR_Window_Views_Get_ID(int(m_midX), int(m_midY));
      Send(kGesturePinchStart, 1, 1);
      m_state = 1;
      return;
    }
    if (!Moved(*a) && !Moved(*b)) return;
    // With a start of 2 inches, a previous 3 and now 4, absolute is 2 and relative about 1.33,
    // which is sent as a pinch out.
    const float absolute = m_startDistance > 0 ? dist / m_startDistance : 1.0f;
    if (m_previousDistance <= 0) return;
    const float relative = dist / m_previousDistance;
    m_previousDistance = dist;
    if (relative > 1)
      Send(kGesturePinchOut, relative, absolute);
    else if (relative < 1)
      Send(kGesturePinchIn, relative, absolute);
  }

 private:
  static bool Moved(const CTouchAction& action) {
    const int count = action.Count();
    if (count < 2) return false;
    const STouchRecord& newest = action.Record(count - 1);
    const STouchRecord& before = action.Record(count - 2);
    return newest.x != before.x || newest.y != before.y;
  }

  void Send(int subtype, float relative, float absolute) const {
    GestureMap map = TouchMap(m_view);
    static const char* const kKeys[6] = {"midpointX",    "midpointY",    "rawmidpointX",
                                         "rawmidpointY", "guimidpointX", "guimidpointY"};
    AddPoint(map, kKeys, m_view, m_midX, m_midY);
    map.Add("relativescale", relative);
    map.Add("absolutescale", absolute);
    map.Send(subtype, m_instances);
  }

  float m_midX = 0, m_midY = 0;
  float m_startDistance = 0, m_previousDistance = 0;
  int32_t m_view = -1;
};

// Measures the turn of the line from A to B. Like the pinch, it keeps the midpoint, view and
// instances found on its first update.
class CGestureRotate : public CTwoFingerGesture {
 public:
  CGestureRotate(int64_t time, int uidA, int uidB) : CTwoFingerGesture(5, time, uidA, uidB) {}

  void Update(int64_t) override {
    const CTouchAction* a = Live(m_uidA);
    const CTouchAction* b = Live(m_uidB);
    if (a == nullptr || b == nullptr) {
      if (m_state == 1) Send(kGestureRotateEnd, 0, m_total);
      m_state = -1;
      return;
    }
    const Vec v = Inches(b->Newest(), a->Newest());
    if (m_state == 0) {
      m_pivotX = (float(a->Newest().x) + float(b->Newest().x)) * 0.5f;
      m_pivotY = (float(a->Newest().y) + float(b->Newest().y)) * 0.5f;
      BuildInstances(m_pivotX, m_pivotY, {kGestureRotating, kGestureRotateStart, kGestureRotateEnd});
      if (v.Length() > 0) m_startAngle = m_angle = AngleOf(v);
      m_view = GR_Window_Views_Get_ID(int(m_pivotX), int(m_pivotY));
      Send(kGestureRotateStart, 0, 0);
      m_state = 1;
      return;
    }
    if (v.Length() == 0 || AngleOf(v) == m_angle) return;
    // Wrapping each step before adding lets m_total pass a full turn: steps of 0.1 across the 0
    // mark keep adding 0.1 instead of jumping back by 2 pi.
    const float d = Wrap(AngleOf(v) - m_angle);
    m_total += d;
    m_angle = AngleOf(v);
    Send(kGestureRotating, d, m_total);
  }

 private:
  void Send(int subtype, float relative, float absolute) const {
    GestureMap map = TouchMap(m_view);
    static const char* const kKeys[6] = {"pivotX",    "pivotY",    "rawpivotX",
                                         "rawpivotY", "guipivotX", "guipivotY"};
    AddPoint(map, kKeys, m_view, m_pivotX, m_pivotY);
    // Angles are radians inside and degrees in the event. A line turning from down to right counts
    // as +90.
    map.Add("relativeangle", relative / kDegreesToRadians);
    map.Add("absoluteangle", absolute / kDegreesToRadians);
    map.Send(subtype, m_instances);
  }

  float m_pivotX = 0, m_pivotY = 0;
  float m_startAngle = 0, m_angle = 0, m_total = 0;
  int32_t m_view = -1;
};

// A pair is taken when no recogniser of this kind runs on both uids and no
// two-touch recogniser holds exactly one of them.
template <typename Kind>
bool PairFree(int uidA, int uidB) {
  for (const auto& gesture : g_Gestures) {
    if (gesture->m_state == -1) continue;
    const bool usesA = gesture->IsUsingTouchUID(uidA), usesB = gesture->IsUsingTouchUID(uidB);
    // A different kind on the same pair is no obstacle, so a pinch and a rotation can run together
    // on uids 1 and 2, while either of them keeps both kinds from starting on 2 and 3.
    if (usesA && usesB && dynamic_cast<const Kind*>(gesture.get()) != nullptr) return false;
    if (gesture->NumUsedTouches() > 1 && usesA != usesB) return false;
  }
  return true;
}

// Tries each unordered pair once, since b starts after a. PairFree has finished its walk over
// g_Gestures before AddGesture is called.
template <typename Kind, typename Test>
void StartOnFreePairs(int64_t time, Test test) {
  for (auto a = g_TouchActions.begin(); a != g_TouchActions.end(); ++a) {
    if (a->m_released) continue;
    for (auto b = std::next(a); b != g_TouchActions.end(); ++b) {
      if (b->m_released || !PairFree<Kind>(a->m_uid, b->m_uid) || !test(*a, *b)) continue;
      AddGesture(std::make_unique<Kind>(time, a->m_uid, b->m_uid));
    }
  }
}

// Movement since the touch's first sample, in inches; none without records.
Vec Travel(const CTouchAction& action) {
  return action.Count() > 0 ? Inches(action.Newest(), action.m_first) : Vec{};
}

// Accepts a pair whose movement runs along the line between the touches, either way. The angles
// are compared as cosines: with a threshold of 60 degrees cosT is 0.5, so a finger 45 degrees off
// the line, at 0.71, passes.
bool LooksLikePinch(const CTouchAction& a, const CTouchAction& b) {
  const float cosT = std::cos(g_GesturePinchPointAngleTowardsThreshold * kDegreesToRadians);
  const float cosA = std::cos(g_GesturePinchPointAngleAwayThreshold * kDegreesToRadians);
  const float cosV = std::cos(g_GesturePinchVelAngleAwayThreshold * kDegreesToRadians);
  const Vec dA = Travel(a), dB = Travel(b);
  if (dA.Length() <= g_GesturePinchTriggerDistance && dB.Length() <= g_GesturePinchTriggerDistance)
    return false;
  const Vec n = (a.Count() > 0 && b.Count() > 0) ? Inches(b.Newest(), a.Newest()).Unit() : Vec{};
  const Vec uA = dA.Unit(), uB = dB.Unit();
  const float cA = n.Dot(uA);   // A moving towards B
  // Moving towards A goes against n, hence the sign: with n = (1, 0) and B moving along (-1, 0),
  // cB is 1.
  const float cB = -n.Dot(uB);  // B moving towards A
  const auto pinching = [&](float c) { return c > cosT || c < -cosA; };
  // A still finger's direction is zero or mere jitter, so only the moving one is judged.
  if (dA.Length() < kStill || dB.Length() < kStill) return pinching(dB.Length() >= kStill ? cB : cA);
  // Both moved: only in nearly opposite directions.
  return uA.Dot(uB) < -cosV && (pinching(cB) || pinching(cA));
}

// The turn of the line from A to B over the last rotate time, walking both
// histories back together and stopping at a reversal of direction.
bool LooksLikeRotation(const CTouchAction& a, const CTouchAction& b, int64_t time) {
  const int64_t window = time - g_GestureRotateTriggerTime;
  if (a.Count() == 0 || b.Count() == 0) return false;
  int ia = a.Count() - 1, ib = b.Count() - 1;
  float total = 0, previous = 0;
  bool havePrevious = false;
  int64_t oldest = 0;
  for (;;) {
    const STouchRecord& ra = a.Record(ia);
    const STouchRecord& rb = b.Record(ib);
    oldest = std::min(ra.time, rb.time);
    if (ra.time < window && rb.time < window) break;
    const Vec v = Inches(rb, ra);
    if (v.Length() > 0) {
      const float angle = AngleOf(v);
      if (havePrevious) {
        // Going backwards in time gives the turn the opposite sign, which does not matter as only
        // its size is tested.
        const float next = total + Wrap(angle - previous);
        previous = angle;
        // Stops once the sum would change sign: from 0.2 a step of -0.1 goes on with 0.1, while a
        // step of -0.3 would give -0.1 and leaves total at 0.2.
        if (total * next < 0) break;
        total = next;
      } else {
        previous = angle;
        havePrevious = true;
      }
    }
    // Steps back whichever history has the later sample, or both on equal times, so samples of
    // nearly the same moment are paired: with A at 50 and B at 40 only A steps.
    const bool stepA = ra.time >= rb.time, stepB = rb.time >= ra.time;
    if ((stepA && ia == 0) || (stepB && ib == 0)) break;
    if (stepA) --ia;
    if (stepB) --ib;
  }
  // The walk must have reached back to the start of the window, so touches that are both too new,
  // or a stop at a change of sign inside it, cannot start a rotation.
  return oldest <= window && std::fabs(total) > g_GestureRotateTriggerAngle * kDegreesToRadians;
}

}  // namespace

void TestForNewPinches(int64_t time) { StartOnFreePairs<CGesturePinch>(time, LooksLikePinch); }

void TestForNewRotates(int64_t time) {
  StartOnFreePairs<CGestureRotate>(
      time, [time](const CTouchAction& a, const CTouchAction& b) { return LooksLikeRotation(a, b, time); });
}
