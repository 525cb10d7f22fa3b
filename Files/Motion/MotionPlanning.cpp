/*
 * Moves an instance toward a goal one step at a time, in a straight line or around obstacles, and
 * plans paths by repeating those same steps. Candidate places go through Motion_PlaceFree, which
 * asks the installed placement tests; until some are installed everything counts as free. The path
 * forms move the real instance, record where it stood and let RestorePlace put it back. Placement
 * tests and potential settings are shared by all instances and last until changed or Motion_Reset.
 */
#include "Files/Motion/MotionPlanning.h"

#include <algorithm>
#include <cmath>

#include "Files/Instance/Instance.h"
#include "Files/Path/Path.h"

namespace {
constexpr float kPlanningPi = 3.1415927f;  // single precision on purpose
constexpr float kPlanningPointSpeed = 100.0f;
constexpr int kPotentialStallLimit = 100;

bool AlwaysFree(CInstance*, float, float) { return true; }
bool AlwaysEmpty(CInstance*, float, float, int) { return true; }
bool NeverMeeting(CInstance*, int, float, float) { return false; }
constexpr MotionPlacementTests kEverywhereFree = {AlwaysFree, AlwaysEmpty, NeverMeeting};

MotionPlacementTests g_placementTests = kEverywhereFree;
MotionPotentialSettings g_potential;

// Degrees with y pointing down.
float VectorDirection(float dx, float dy) {
  if (dx == 0.0f) return dy > 0.0f ? 270.0f : (dy < 0.0f ? 90.0f : 0.0f);
  const float a = std::atan2(dy, dx) * 180.0f / kPlanningPi;
  // atan2 sees y pointing down, so its sign is flipped: (1, 1) gives 45 and becomes 315, (1, -1)
  // gives -45 and becomes 45.
  return a <= 0.0f ? -a : 360.0f - a;
}

float Distance(float dx, float dy) { return std::sqrt(dx * dx + dy * dy); }

bool OnGoal(const CInstance* instance, float xgoal, float ygoal) {
  return instance->i_x == xgoal && instance->i_y == ygoal;
}

void MoveTo(CInstance* instance, float direction, float x, float y) {
  instance->SetDirection(direction);
  instance->SetPosition(x, y);
}

// Into [0, 360).
float NormalisedDegrees(float degrees) {
  float reduced = std::fmod(degrees, 360.0f);
  if (reduced < 0.0f) reduced += 360.0f;
  return reduced >= 360.0f ? 0.0f : reduced;
}

// Takes the step only if the turn is within the limit and both the look-ahead point and the step's
// end are free; for a refused direction MoveTo is not reached.
bool TryDirection(CInstance* instance, float t, float stepSize, int obstacle, bool checkAll) {
  float turn = std::fabs(NormalisedDegrees(t) - NormalisedDegrees(instance->i_direction));
  // The shorter way round: headings 350 and 10 differ by 340, which becomes 20.
  if (turn > 180.0f) turn = 360.0f - turn;
  if (turn > g_potential.maxRotation) return false;
  const float radians = kPlanningPi * t / 180.0f;
  const float co = std::cos(radians), si = std::sin(radians);
  const float reach = g_potential.ahead * stepSize;
  if (!Motion_PlaceFree(instance, instance->i_x + reach * co, instance->i_y - reach * si, obstacle, checkAll))
    return false;
  const float x = instance->i_x + stepSize * co, y = instance->i_y - stepSize * si;
  if (!Motion_PlaceFree(instance, x, y, obstacle, checkAll)) return false;
  MoveTo(instance, t, x, y);
  return true;
}

// Puts the instance back where a path form found it, on every way out.
class RestorePlace {
 public:
  explicit RestorePlace(CInstance* instance)
      : m_instance(instance), m_x(instance->i_x), m_y(instance->i_y), m_direction(instance->i_direction) {}
  ~RestorePlace() {
    m_instance->SetPosition(m_x, m_y);
    m_instance->SetDirection(m_direction);
  }
  RestorePlace(const RestorePlace&) = delete;
  RestorePlace& operator=(const RestorePlace&) = delete;
  float x() const { return m_x; }
  float y() const { return m_y; }

 private:
  CInstance* m_instance;
  float m_x, m_y, m_direction;
};

void StartPlannedPath(CPath* path) {
  path->Clear();
  path->SetKind(PATH_KIND_STRAIGHT);
  path->SetClosed(false);
}

void AddPosition(CPath* path, const CInstance* instance) {
  path->AddPoint(instance->i_x, instance->i_y, kPlanningPointSpeed);
}
// A goal that is not a finite point, or a step that is not a number, would
// send the instance to NaN, and a path planner moving it there would never
// see it stand still: such a step leaves the instance where it is.
bool UsableGoal(float xgoal, float ygoal, float stepSize) {
  return std::isfinite(xgoal) && std::isfinite(ygoal) && !std::isnan(stepSize);
}

}  // namespace

void Motion_SetPlacementTests(const MotionPlacementTests* tests) {
  g_placementTests = tests != nullptr ? *tests : kEverywhereFree;
}

bool Motion_PlaceFree(CInstance* instance, float x, float y, int obstacle, bool checkAll) {
  // With a specific obstacle checkAll has no effect.
  if (obstacle != kMotionObstacleAll) return !g_placementTests.isMeeting(instance, obstacle, x, y);
  return checkAll ? g_placementTests.isEmpty(instance, x, y, kMotionObstacleAll)
                  : g_placementTests.isFree(instance, x, y);
}

// ---- straight line ----

bool Motion_Linear_Step(CInstance* instance, float xgoal, float ygoal, float stepSize, int obstacle,
                        bool checkAll) {
  if (!UsableGoal(xgoal, ygoal, stepSize)) return false;
  if (OnGoal(instance, xgoal, ygoal)) return true;
  const float dx = xgoal - instance->i_x, dy = ygoal - instance->i_y;
  const float distance = Distance(dx, dy);
  const bool arrives = stepSize >= distance;
  // From (0, 0) to (30, 40) with a step of 10 the distance is 50, so this step ends at (6, 8).
  const float x = arrives ? xgoal : instance->i_x + stepSize * dx / distance;
  const float y = arrives ? ygoal : instance->i_y + stepSize * dy / distance;
  // A goal within one step counts as reached even when it is blocked.
  if (!Motion_PlaceFree(instance, x, y, obstacle, checkAll)) return arrives;
  MoveTo(instance, VectorDirection(x - instance->i_x, y - instance->i_y), x, y);
  return arrives;
}

bool Motion_Linear_Path(CInstance* instance, CPath* path, float xgoal, float ygoal, float stepSize,
                        int obstacle, bool checkAll) {
  // Refused before the path is cleared, so it keeps its points; the negated comparison also
  // catches NaN.
  if (path == nullptr || !(stepSize > 0.0f)) return false;
  RestorePlace restore(instance);
  StartPlannedPath(path);
  for (;;) {
    AddPosition(path, instance);
    const float x = instance->i_x, y = instance->i_y;
    if (Motion_Linear_Step(instance, xgoal, ygoal, stepSize, obstacle, checkAll)) {
      path->AddPoint(xgoal, ygoal, kPlanningPointSpeed);
      return true;
    }
    // The step returns false both for progress and for a block, so an unchanged position is the
    // sign of a block. The path then keeps the points gathered so far.
    if (instance->i_x == x && instance->i_y == y) return false;
  }
}

// ---- potential field ----

void Motion_Potential_Settings(float maxRotation, float rotationStep, float ahead, bool onSpot) {
  // At least 1 each: the rotation step must advance the search loop, and a look-ahead below 1
  // would fall short of the step. With 1.0f as the first argument, std::max also turns NaN into 1.
  g_potential.maxRotation = std::max(1.0f, maxRotation);
  g_potential.rotationStep = std::max(1.0f, rotationStep);
  g_potential.ahead = std::max(1.0f, ahead);
  g_potential.onSpot = onSpot;
}

const MotionPotentialSettings& Motion_PotentialSettings() { return g_potential; }

bool Motion_Potential_Step(CInstance* instance, float xgoal, float ygoal, float stepSize, int obstacle,
                           bool checkAll) {
  if (!UsableGoal(xgoal, ygoal, stepSize)) return false;
  if (OnGoal(instance, xgoal, ygoal)) return true;
  const float dx = xgoal - instance->i_x, dy = ygoal - instance->i_y;
  const float goalDirection = VectorDirection(dx, dy);
  // Within one step the goal counts as reached even when blocked; the instance then stays put. The
  // turn limit is not applied here.
  if (stepSize >= Distance(dx, dy)) {
    if (Motion_PlaceFree(instance, xgoal, ygoal, obstacle, checkAll))
      MoveTo(instance, goalDirection, xgoal, ygoal);
    return true;
  }
  // Tries headings ever further from the goal's: a rotation step of 10 gives 0, then -10 and +10,
  // and so on to 170 either side. The first that works ends the call.
  for (float k = 0.0f; k < 180.0f; k += g_potential.rotationStep) {
    if (TryDirection(instance, goalDirection - k, stepSize, obstacle, checkAll)) return false;
    if (TryDirection(instance, goalDirection + k, stepSize, obstacle, checkAll)) return false;
  }
  // No heading worked; turning in place can bring others within the turn limit for the next call.
  if (g_potential.onSpot) instance->SetDirection(instance->i_direction + g_potential.maxRotation);
  return false;
}

bool Motion_Potential_Path(CInstance* instance, CPath* path, float xgoal, float ygoal, float stepSize,
                           float lengthFactor, int obstacle, bool checkAll) {
  if (!(stepSize > 0.0f) || path == nullptr || !(lengthFactor >= 1.0f)) return false;
  RestorePlace restore(instance);
  StartPlannedPath(path);
  AddPosition(path, instance);
  // A goal 200 away with a factor of 4 allows 800 of path before the search gives up.
  const float longest = lengthFactor * Distance(xgoal - restore.x(), ygoal - restore.y());
  float lastLength = 0.0f;
  int stalled = 0;
  for (;;) {
    if (Motion_Potential_Step(instance, xgoal, ygoal, stepSize, obstacle, checkAll)) {
      path->AddPoint(xgoal, ygoal, kPlanningPointSpeed);
      return true;
    }
    AddPosition(path, instance);
    const float length = path->GetPathLength();
    if (length > longest) return false;
    // Turning on the spot adds no length, so standing still is tolerated for 100 steps in a row;
    // the next one ends the search.
    if (length != lastLength)
      stalled = 0;
    else if (stalled < kPotentialStallLimit)
      ++stalled;
    else
      return false;
    lastLength = length;
  }
}

void Motion_Reset() {
  // Also lets go of the installed test functions.
  g_placementTests = kEverywhereFree;
  g_potential = MotionPotentialSettings();
}
