// move_and_collide: self moves by a vector in a number of equal sub-steps,
// and where a sub-step would meet the target it tries sliding sideways
// (perpendicular to the move, or along given offsets), each try a little
// further aside. Every place is tested with the placement test, so every
// target kind instance_place takes works here. The result lists each
// instance or tilemap met, once, in the order first met.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "Files/Code/ArgReaders.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/ScriptError.h"
#include "Files/Function/Common/ArrayResults.h"
#include "Files/Function/Game/CollisionTargets.h"
#include "Files/Function/Game/GameBuiltins.h"
#include "Files/GameFlow/InstanceQueries.h"
#include "Files/Instance/Instance.h"
#include "Files/Support/NumberCasts.h"

namespace {

constexpr int kDefaultIterations = 4;
constexpr float kMathEpsilon = 1e-5f;
constexpr float kHalfRootTwo = 0.70710677f;

bool Given(int argumentCount, RValue* arguments, int index) {
  return index < argumentCount && arguments[index].Kind() != VALUE_UNDEFINED;
}

// The x or y range a move may reach: unlimited for a negative maximum.
struct Limit {
  float low = -INFINITY, high = INFINITY;
  Limit() = default;
  Limit(float start, float maximum) {
    if (maximum >= 0) low = start - maximum, high = start + maximum;
  }
  float operator()(float value) const { return std::clamp(value, low, high); }
};

class Mover {
 public:
  Mover(CInstance* self, RValue* target, Limit xLimit, Limit yLimit)
      : m_self(self), m_target(target), m_xLimit(xLimit), m_yLimit(yLimit) {
    // One object or instance: read once, then each try is one placement
    // test, as PerformColTest would make it for that target.
    if (target->Kind() == VALUE_ARRAY) return;
    const CollisionTarget read = ReadCollisionTarget(
        target, "Collision test being called with handle that isn't a tilemap, instance or object %d\n");
    if (!read.tilemap) m_single = true, m_singleTarget = read.value;
  }

  // True, with self moved there, when self at (x, y) (limited) meets
  // nothing; a hit is recorded.
  bool TryPlace(float x, float y) {
    x = m_xLimit(x), y = m_yLimit(y);
    const int64_t hit = Test(x, y);
    if (hit < 0) {
      m_self->SetPosition(x, y);
      return true;
    }
    if (std::find(m_hits.begin(), m_hits.end(), hit) == m_hits.end()) m_hits.push_back(hit);
    return false;
  }
  bool Meets(float x, float y) const { return Test(x, y) >= 0; }
  const std::vector<int64_t>& Hits() const { return m_hits; }

 private:
  int64_t Test(float x, float y) const {
    if (!m_single) return PerformColTest(m_self, x, y, m_target);
    const CInstance* found = Command_InstancePlace(m_self, x, y, m_singleTarget, nullptr);
    return found == nullptr ? -1 : int64_t(uint64_t{REFTYPE_INSTANCE} << 32 | uint32_t(found->i_id));
  }

  CInstance* m_self;
  RValue* m_target;
  bool m_single = false;
  int m_singleTarget = 0;
  Limit m_xLimit, m_yLimit;
  std::vector<int64_t> m_hits;
};

struct Move {
  float dx, dy;
  int iterations;
  float xOffset, yOffset;
};

void Run(CInstance* self, Mover& mover, const Move& move) {
  const float length = std::sqrt(move.dx * move.dx + move.dy * move.dy);
  const float ux = move.dx / length, uy = move.dy / length;
  const float px = uy, py = -ux;  // the side to slide to first
  const bool offsets = move.xOffset != 0 || move.yOffset != 0;
  float ox = 0, oy = 0;
  if (offsets) {
    const float offsetLength = std::sqrt(move.xOffset * move.xOffset + move.yOffset * move.yOffset);
    ox = move.xOffset / offsetLength, oy = move.yOffset / offsetLength;
  }
  const float subStep = length / float(move.iterations);
  float remaining = length;
  for (int i = 0; i < move.iterations; ++i) {
    if (remaining <= 0) return;
    const float step = remaining < subStep ? remaining : subStep;
    const float x = self->i_x, y = self->i_y;
    if (mover.TryPlace(x + step * ux, y + step * uy)) {
      remaining -= step;
      continue;
    }
    bool slid = false;
    const float slide = step * kHalfRootTwo;
    for (int j = 1; j <= move.iterations - i && !slid; ++j) {
      const float fj = float(j);
      if (offsets) {
        slid = mover.TryPlace(x + slide * (ux + fj * ox), y + slide * (uy + fj * oy));
      } else {
        slid = mover.TryPlace(x + slide * (ux + fj * px), y + slide * (uy + fj * py)) ||
               mover.TryPlace(x + slide * (ux - fj * px), y + slide * (uy - fj * py));
      }
      if (slid) remaining -= step * fj;
    }
    if (!slid) return;
  }
}

GAME_BUILTIN(F_MoveAndCollide) {
  if (self == nullptr || self->m_kind != OBJECT_KIND_INSTANCE) {
    QJError("Error:: move_and_collide::current self is not an instance");
    return;
  }
  RefDynamicArrayOfRValue* array = NewResultArray(result);
  if (argumentCount < 3) return;
  Move move{QJGetFloat(arguments, 0), QJGetFloat(arguments, 1), kDefaultIterations, 0, 0};
  if (Given(argumentCount, arguments, 3)) move.iterations = SaturatingTruncToInt32(QJGetReal(arguments, 3));
  if (argumentCount >= 6) {
    if (Given(argumentCount, arguments, 4)) move.xOffset = QJGetFloat(arguments, 4);
    if (Given(argumentCount, arguments, 5)) move.yOffset = QJGetFloat(arguments, 5);
  }
  float xMaximum = -1, yMaximum = -1;
  if (argumentCount >= 8) {
    if (Given(argumentCount, arguments, 6)) xMaximum = QJGetFloat(arguments, 6);
    if (Given(argumentCount, arguments, 7)) yMaximum = QJGetFloat(arguments, 7);
  }
  RValue target = arguments[2];  // a view: only a real is replaced, and a real owns nothing
  if (target.Kind() == VALUE_REAL) {
    if (target.val == kNoone) return;
    if (target.val == -1) target.val = self->i_id;
    if (target.val == -2 && other != nullptr && other->m_kind == OBJECT_KIND_INSTANCE)
      target.val = other->i_id;
  }
  const float x0 = self->i_x, y0 = self->i_y;
  Mover mover(self, &target, Limit(x0, xMaximum), Limit(y0, yMaximum));
  if (mover.Meets(x0, y0)) return;  // already overlapping: not a hit of this move
  if (std::fabs(move.dx) < kMathEpsilon && std::fabs(move.dy) < kMathEpsilon) return;
  if (move.iterations <= 0) return;
  Run(self, mover, move);
  int index = 0;
  for (int64_t hit : mover.Hits()) {
    RValue reference;
    RValue_SetRef(&reference, uint32_t(uint64_t(hit) >> 32), int32_t(hit));
    WriteArrayElement(array, index++, &reference);
  }
}

}  // namespace

void InitMoveAndCollideFunctions() { Function_Add("move_and_collide", F_MoveAndCollide, 5, true); }
