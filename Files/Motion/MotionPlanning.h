// Step-by-step planners that move an instance toward a goal while avoiding
// other instances: a straight-line step that stops when the way is blocked,
// and a potential-field step that turns aside by trying directions left and
// right of the goal. The path forms run the steps, record the positions in a
// path and put the instance back where it was.
#pragma once

class CInstance;
class CPath;

constexpr int kMotionObstacleAll = -3;

// Whether an instance placed at (x, y) would touch others; each test moves
// the instance there and back. The command layer installs its own; with
// nothing installed every place is free.
struct MotionPlacementTests {
  // No solid instance would collide there.
  bool (*isFree)(CInstance* instance, float x, float y);
  // No instance of target (kMotionObstacleAll: any) would collide there.
  bool (*isEmpty)(CInstance* instance, float x, float y, int target);
  // An instance of target (object index or instance id) would collide there.
  bool (*isMeeting)(CInstance* instance, int target, float x, float y);
};
// Null installs the tests that find every place free.
void Motion_SetPlacementTests(const MotionPlacementTests* tests);

// Free for the planners: not meeting the obstacle (an object index or an
// instance id), or with kMotionObstacleAll free of solid instances (of any
// instance with checkAll).
bool Motion_PlaceFree(CInstance* instance, float x, float y, int obstacle, bool checkAll);

// True when the instance stands on the goal or the goal lies within this
// step (even when blocked: then the instance stays). Otherwise moves one step
// toward the goal when that place is free.
bool Motion_Linear_Step(CInstance* instance, float xgoal, float ygoal, float stepSize, int obstacle,
                        bool checkAll);
// True when the steps reach the goal; the path holds the positions. False
// when blocked before, or for a null path or a step size of 0 or less.
bool Motion_Linear_Path(CInstance* instance, CPath* path, float xgoal, float ygoal, float stepSize,
                        int obstacle, bool checkAll);

struct MotionPotentialSettings {
  float maxRotation = 30.0f;   // largest turn per step, and the turn on the spot
  float rotationStep = 10.0f;  // between directions tried
  float ahead = 3.0f;          // step lengths ahead that must be free
  bool onSpot = true;          // turn on the spot when no direction is free
};
// Each value is raised to at least 1.
void Motion_Potential_Settings(float maxRotation, float rotationStep, float ahead, bool onSpot);
const MotionPotentialSettings& Motion_PotentialSettings();
bool Motion_Potential_Step(CInstance* instance, float xgoal, float ygoal, float stepSize, int obstacle,
                           bool checkAll);
// False as well when the path grows longer than lengthFactor times the
// straight distance, or stops growing for more than 100 steps.
bool Motion_Potential_Path(CInstance* instance, CPath* path, float xgoal, float ygoal, float stepSize,
                           float lengthFactor, int obstacle, bool checkAll);

// Settings and placement tests back to their start (tests).
void Motion_Reset();
