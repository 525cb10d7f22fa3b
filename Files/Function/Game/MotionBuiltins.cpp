// The motion built-ins: moving self at random, by grid, into and out of
// contact, bouncing and wrapping, setting its motion, measuring distances,
// and testing places for it. They read the arguments and call the motion
// and placement commands; only the room-sized searches (random placement,
// wrapping by a margin) and the distance measures are worked out here.
#include "Files/Function/Game/MotionBuiltins.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Files/Base/QJRandom.h"
#include "Files/Code/ArgReaders.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/PaddedArguments.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/ScriptError.h"
#include "Files/Event/WithObjIterator.h"
#include "Files/Function/Common/BuiltinResult.h"
#include "Files/Function/Game/CollisionTargets.h"
#include "Files/Function/Game/GameBuiltins.h"
#include "Files/GameFlow/InstanceQueries.h"
#include "Files/GameFlow/MotionCommands.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/Path/PathMain.h"
#include "Files/Sprite/SpriteTable.h"
#include "Files/Support/NumberCasts.h"

namespace {

// Bounds the search in F_MoveRandom: when 100 tries in a row find no free place, the instance
// stays where it was and no error is raised.
constexpr int kRandomTries = 100;
// Both the answer of distance_to_object when no instance counts and the cap on it, since the
// running minimum starts here.
constexpr float kNoDistance = 1000000.0f;
// Absorbs rounding in positions kept as floats: with a snap of 32, a position of 32.0005 is on the
// grid and 32.002 is not.
constexpr double kSnapTolerance = 0.001;

// Rounds before the cast, so 9.7 becomes 10 rather than 9; under the default rounding mode halves
// go to the even neighbour, 2.5 to 2 and 3.5 to 4.
int RoundToInt(float value) { return SaturatingTruncToInt32(std::nearbyint(value)); }

// One coordinate of a random try: low + r(range), snapped down to the grid
// when snap is 1 or more. A range of 0 (the box as wide as the room) keeps
// the lowest value instead of drawing from an empty range.
int64_t RandomCoordinate(int low, int high, int snap) {
  // Widened first because high - low can exceed 32 bits when the two lie far apart.
  const int64_t range = int64_t(high) - low;
  // The clamp makes the cast to int32_t below lossless. A negative range is kept as it is, and
  // INT32_MIN is left out because it has no positive counterpart in 32 bits.
  const int64_t bound = std::clamp<int64_t>(range, INT32_MIN + 1, INT32_MAX);
  const int64_t value = low + (bound == 0 ? 0 : int64_t(QJRandom(int32_t(bound))));
  if (snap < 1) return value;
  // Floor goes down for negative values too: with a snap of 16, 37 gives 32 and -5 gives -16. The
  // result can therefore lie below low. The product is taken in 64 bits so that it cannot
  // overflow.
  return int64_t(snap) * SaturatingTruncToInt32(std::floor(float(value) / float(snap)));
}

// Draws whole-number places for the origin from limits that keep the bounding box inside the room,
// and takes the first that Command_IsFree accepts.
GAME_BUILTIN(F_MoveRandom) {
  PaddedArguments<2> a(argumentCount, arguments);
  const int hsnap = QJGetInt32(a, 0), vsnap = QJGetInt32(a, 1);
  CInstance* instance = AsInstance(self);
  if (instance == nullptr) {
    QJError("current self is not an instance");
    return;
  }
  if (Run_Room == nullptr) return;
  // These limits serve an instance with neither sprite nor mask: its origin may land anywhere
  // across the room.
  int lowX = 0, highX = Run_Room->m_width, lowY = 0, highY = Run_Room->m_height;
  if (Sprite_Exists(instance->i_spriteindex) || Sprite_Exists(instance->i_maskindex)) {
    // Must come before i_bbox is read, since the limits depend on the box matching the current
    // position.
    instance->Maybe_Compute_BoundingBox(true);
    const InstanceBox& box = instance->i_bbox;
    const float x = instance->i_x, y = instance->i_y;
    // The box is turned into limits for the origin. With x 100, a box from 90 to 120 and a room
    // 640 wide, lowX is 10 and highX is 640 + 100 - 120 = 620.
    lowX = RoundToInt(x - box.left);
    highX = RoundToInt(float(Run_Room->m_width) + x - box.right);
    lowY = RoundToInt(y - box.top);
    highY = RoundToInt(float(Run_Room->m_height) + y - box.bottom);
  }
  // Both coordinates are drawn anew on each try, so a blocked place costs one try and nothing
  // else.
  for (int i = 0; i < kRandomTries; ++i) {
    const float x = float(RandomCoordinate(lowX, highX, hsnap));
    const float y = float(RandomCoordinate(lowY, highY, vsnap));
    if (Command_IsFree(instance, x, y)) {
      instance->SetPosition(x, y);
      return;
    }
  }
}

GAME_BUILTIN(F_PlaceFree) {
  PaddedArguments<2> a(argumentCount, arguments);
  SetRealResult(result, QJKZL_place_free(self, QJGetFloat(a, 0), QJGetFloat(a, 1)) ? 1 : 0);
}

GAME_BUILTIN(F_PlaceEmpty) {
  PaddedArguments<3> a(argumentCount, arguments);
  const float x = QJGetFloat(a, 0), y = QJGetFloat(a, 1);
  // Looks at the real argument count, because padding would hide whether a target was given.
  // PerformColTest reports a miss as a negative number. Without a target, everything that
  // kTargetAll covers is tested.
  const bool empty =
      argumentCount == 3 ? PerformColTest(self, x, y, &a[2]) < 0 : Command_IsEmpty(self, x, y, kTargetAll);
  SetRealResult(result, empty ? 1 : 0);
}

GAME_BUILTIN(F_PlaceMeeting) {
  PaddedArguments<3> a(argumentCount, arguments);
  const float x = QJGetFloat(a, 0), y = QJGetFloat(a, 1);
  RValue target = a[2];  // a view: only a real is replaced, and a real owns nothing
  if (target.Kind() == VALUE_REAL) {
    CInstance* selfInstance = AsInstance(self);
    CInstance* otherInstance = AsInstance(other);
    // -1 and -2 are narrowed to the id of the calling and the other instance, so one instance is
    // tested. If that object is not an instance, the number goes on unchanged.
    if (target.val == -1 && selfInstance != nullptr) target.val = selfInstance->i_id;
    if (target.val == -2 && otherInstance != nullptr) target.val = otherInstance->i_id;
  }
  SetRealResult(result, PerformColTest(self, x, y, &target) >= 0 ? 1 : 0);
}

bool OnGrid(double position, double snap) {
  // Written as a negation so that a NaN snap, like zero or a negative one, leaves the axis
  // unconstrained and avoids the division.
  if (!(snap > 0)) return true;
  // Compares with the nearest multiple, not the one below, so a position just short of a grid line
  // passes: 63.9995 with a snap of 32 gives n = 2 and a difference of 0.0005.
  const int n = SaturatingTruncToInt32(std::nearbyint(position / snap));
  return std::fabs(position - n * snap) < kSnapTolerance;
}

GAME_BUILTIN(F_PlaceSnapped) {
  PaddedArguments<2> a(argumentCount, arguments);
  const double hsnap = QJGetReal(a, 0), vsnap = QJGetReal(a, 1);
  CInstance* instance = AsInstance(self);
  // The result is left as it was handed in when self is not an instance.
  if (instance == nullptr) return;
  SetRealResult(result, OnGrid(instance->i_x, hsnap) && OnGrid(instance->i_y, vsnap) ? 1 : 0);
}

GAME_BUILTIN(F_MoveSnap) {
  PaddedArguments<2> a(argumentCount, arguments);
  QJKZL_move_snap(self, QJGetFloat(a, 0), QJGetFloat(a, 1));
}

GAME_BUILTIN(F_MoveTowardsPoint) {
  PaddedArguments<3> a(argumentCount, arguments);
  Command_MoveTowards(self, QJGetFloat(a, 0), QJGetFloat(a, 1), QJGetFloat(a, 2));
}

// One body serves two built-ins: InitMotionFunctions registers All as false under the _solid name
// and as true under the _all name. The outside and bounce forms below work the same way.
template <bool All>
GAME_BUILTIN(F_MoveContact) {
  PaddedArguments<2> a(argumentCount, arguments);
  Command_MoveContact(self, QJGetFloat(a, 0), QJGetFloat(a, 1), All);
}

template <bool All>
GAME_BUILTIN(F_MoveOutside) {
  PaddedArguments<2> a(argumentCount, arguments);
  Command_MoveOutside(self, QJGetFloat(a, 0), QJGetFloat(a, 1), All);
}

template <bool All>
GAME_BUILTIN(F_MoveBounce) {
  PaddedArguments<1> a(argumentCount, arguments);
  Command_Bounce(self, QJGetBool(a, 0), All);
}

// Leaving past the margin on one side enters past the margin on the other;
// the far-side test sees the position after the near-side change.
float Wrapped(float position, float size, float margin) {
  // With size 640 and margin 10, -20 becomes -20 + 660 = 640, which the next test leaves alone. A
  // position exactly on the margin does not wrap.
  if (position < -margin) position += size + 2 * margin;
  if (position > size + margin) position -= size + 2 * margin;
  return position;
}

GAME_BUILTIN(F_MoveWrap) {
  PaddedArguments<3> a(argumentCount, arguments);
  const bool horizontal = QJGetBool(a, 0), vertical = QJGetBool(a, 1);
  const float margin = QJGetFloat(a, 2);
  CInstance* instance = AsInstance(self);
  if (instance == nullptr || Run_Room == nullptr) return;
  if (horizontal) {
    const float x = Wrapped(instance->i_x, float(Run_Room->m_width), margin);
    // The position is set only when it changed, so an instance within the margins is not touched.
    if (x != instance->i_x) instance->SetPosition(x, instance->i_y);
  }
  if (vertical) {
    const float y = Wrapped(instance->i_y, float(Run_Room->m_height), margin);
    // Reads i_x again, so a horizontal wrap made just above is kept when both axes wrap.
    if (y != instance->i_y) instance->SetPosition(instance->i_x, y);
  }
}

GAME_BUILTIN(F_MotionSet) {
  PaddedArguments<2> a(argumentCount, arguments);
  QJKZL_motion_set(self, QJGetFloat(a, 0), QJGetFloat(a, 1));
}

GAME_BUILTIN(F_MotionAdd) {
  PaddedArguments<2> a(argumentCount, arguments);
  const float direction = QJGetFloat(a, 0), speed = QJGetFloat(a, 1);
  if (CInstance* instance = AsInstance(self)) instance->AddTo_Speed(direction, speed);
}

GAME_BUILTIN(F_DistanceToPoint) {
  PaddedArguments<2> a(argumentCount, arguments);
  const double x = QJGetReal(a, 0), y = QJGetReal(a, 1);
  CInstance* instance = AsInstance(self);
  if (instance == nullptr) return;
  instance->Maybe_Compute_BoundingBox(true);
  const InstanceBox& box = instance->i_bbox;
  // The offset to the nearest box edge, 0 between the edges. For a box from 10 to 20 on both axes
  // and the point (23, 6), dx is 3 and dy is -4, giving 5; the signs vanish in the squares.
  const double dx = x < box.left ? x - box.left : x > box.right ? x - box.right : 0;
  const double dy = y < box.top ? y - box.top : y > box.bottom ? y - box.bottom : 0;
  SetRealResult(result, std::sqrt(dx * dx + dy * dy));
}

// The gap between two boxes along one axis: 0 when they overlap there.
float Gap(float selfLow, float selfHigh, float low, float high) {
  // Touching edges count as no gap, since both comparisons are strict.
  if (selfHigh < low) return low - selfHigh;
  if (selfLow > high) return high - selfLow;
  return 0;
}

GAME_BUILTIN(F_DistanceToObject) {
  PaddedArguments<1> a(argumentCount, arguments);
  const int target = QJGetInt32(a, 0);
  // Set before the checks, so each early return below still answers with kNoDistance.
  SetRealResult(result, kNoDistance);
  CInstance* instance = AsInstance(self);
  if (instance == nullptr || target == kGlobalTarget) return;
  instance->Maybe_Compute_BoundingBox(true);
  float nearest = kNoDistance;
  for (WithObjIterator it(target, self, other, false); *it != nullptr; ++it) {
    CInstance* candidate = *it;
    // Self is skipped because its distance to its own box would be 0 and hide the others when it
    // matches the target.
    if (candidate == instance || candidate->m_kind != OBJECT_KIND_INSTANCE || !Instance_IsLive(candidate))
      continue;
    candidate->Maybe_Compute_BoundingBox(true);
    const InstanceBox& s = instance->i_bbox;
    const InstanceBox& c = candidate->i_bbox;
    const float dx = Gap(s.left, s.right, c.left, c.right), dy = Gap(s.top, s.bottom, c.top, c.bottom);
    // The gaps of the two axes combine to the straight distance between the boxes: gaps of 3 and 4
    // give 5, and overlapping boxes give 0.
    nearest = std::min(nearest, std::sqrt(dx * dx + dy * dy));
  }
  SetRealResult(result, nearest);
}

GAME_BUILTIN(F_PathStart) {
  PaddedArguments<4> a(argumentCount, arguments);
  CInstance* instance = AsInstance(self);
  if (instance == nullptr) {
    QJError("path_start :: function cannot be called from outside the scope of an instance");
    return;
  }
  const int path = QJGetRef(a, 0, REFTYPE_PATH, Path_Number(), nullptr);
  const float speed = QJGetFloat(a, 1);
  const int endAction = QJGetInt32(a, 2);
  const bool absolute = QJGetBool(a, 3);
  // The script's flag says absolute while Assign_Path takes the opposite sense, hence the
  // negation.
  instance->Assign_Path(path, speed, 1, 0, !absolute, endAction);
}

GAME_BUILTIN(F_PathEnd) {
  CInstance* instance = AsInstance(self);
  if (instance == nullptr) {
    QJError("path_end :: function cannot be called from outside the scope of an instance");
    return;
  }
  // Ends the path through the same call that starts one, with -1 in place of a path and a speed of
  // 0.
  instance->Assign_Path(-1, 0, 1, 0, false, 0);
}

}  // namespace

bool QJKZL_place_free(QJObjectBase* self, float x, float y) { return Command_IsFree(self, x, y); }

void QJKZL_move_snap(QJObjectBase* self, float hsnap, float vsnap) { Command_Snap(self, hsnap, vsnap); }

// F_MotionSet also comes through here, so a change affects both kinds of caller. A self that is
// not an instance is ignored.
void QJKZL_motion_set(QJObjectBase* self, float direction, float speed) {
  CInstance* instance = AsInstance(self);
  if (instance == nullptr) return;
  instance->SetDirection(direction);
  instance->SetSpeed(speed);
}

// The number is the argument count, which matches the padding in the built-in; place_empty is
// registered with 2 and looks at a third only when it is passed.
void InitMotionFunctions() {
  Function_Add("move_random", F_MoveRandom, 2, true);
  Function_Add("place_free", F_PlaceFree, 2, true);
  Function_Add("place_empty", F_PlaceEmpty, 2, true);
  Function_Add("place_meeting", F_PlaceMeeting, 3, true);
  Function_Add("place_snapped", F_PlaceSnapped, 2, true);
  Function_Add("move_snap", F_MoveSnap, 2, true);
  Function_Add("move_towards_point", F_MoveTowardsPoint, 3, true);
  Function_Add("move_contact_solid", F_MoveContact<false>, 2, true);
  Function_Add("move_contact_all", F_MoveContact<true>, 2, true);
  Function_Add("move_outside_solid", F_MoveOutside<false>, 2, true);
  Function_Add("move_outside_all", F_MoveOutside<true>, 2, true);
  Function_Add("move_bounce_solid", F_MoveBounce<false>, 1, true);
  Function_Add("move_bounce_all", F_MoveBounce<true>, 1, true);
  Function_Add("move_wrap", F_MoveWrap, 3, true);
  Function_Add("motion_set", F_MotionSet, 2, true);
  Function_Add("motion_add", F_MotionAdd, 2, true);
  Function_Add("distance_to_point", F_DistanceToPoint, 2, true);
  Function_Add("distance_to_object", F_DistanceToObject, 1, true);
  Function_Add("path_start", F_PathStart, 4, true);
  Function_Add("path_end", F_PathEnd, 0, true);
}
