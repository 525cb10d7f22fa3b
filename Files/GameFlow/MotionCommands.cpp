/*
 * The commands narrow the script's self to an instance and give up if that fails. The contact,
 * outside and bounce commands then probe places with PlaceFree and step or turn the instance,
 * while the others compute a position or speed directly. The all flag is handed down unchanged to
 * PlaceFree, which picks the query, so stepping and bouncing are written once for both meanings.
 */
#include "Files/GameFlow/MotionCommands.h"

#include <cmath>

#include "Files/Code/ScriptError.h"
#include "Files/GameFlow/InstanceQueries.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/Motion/MotionPlanning.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteTable.h"
#include "Files/Support/NumberCasts.h"

namespace {

constexpr int kUnlimitedSteps = 1000;
constexpr float kPi = 3.1415927f;
// 35 turns of 10 degrees end 350 degrees from the start, so a full sweep tries each multiple of 10
// except the starting direction itself.
constexpr int kBounceTries = 35;
constexpr float kBounceTurn = 10.0f;

CInstance* SelfInstance(QJObjectBase* self) {
  if (self != nullptr && self->m_kind == OBJECT_KIND_INSTANCE) return static_cast<CInstance*>(self);
  QJError("current self is not an instance");
  return nullptr;
}

bool PlaceFree(CInstance* self, float x, float y, bool all) {
  return all ? Command_IsEmpty(self, x, y, kTargetAll) : Command_IsFree(self, x, y);
}

// A distance past the int range (or NaN) saturates rather than overflowing.
int StepLimit(float maxdist) {
  // 0.4 rounds to 0 and allows no step at all, unlike 0 itself, which selects the 1000 steps.
  return maxdist <= 0.0f ? kUnlimitedSteps : SaturatingTruncToInt32(std::nearbyint(maxdist));
}

// One unit step along a direction in degrees (y grows downwards).
void UnitStep(float direction, float& dx, float& dy) {
  const float radians = direction * kPi / 180.0f;
  dx = std::cos(radians);
  dy = -std::sin(radians);
}

// Probes each axis alone and reverses the blocked ones. If both are free alone but the diagonal
// move is not, as at an outer corner, both reverse. The probes finish before a setter runs, so
// they see the unchanged speeds.
void BounceByAxes(CInstance* self, bool all) {
  const float x = self->i_x, y = self->i_y;
  const bool freeH = PlaceFree(self, x + self->i_hspeed, y, all);
  const bool freeV = PlaceFree(self, x, y + self->i_vspeed, all);
  bool reverseH = !freeH, reverseV = !freeV;
  if (freeH && freeV && !PlaceFree(self, x + self->i_hspeed, y + self->i_vspeed, all))
    reverseH = reverseV = true;
  if (reverseH) self->SetHspeed(-self->i_hspeed);
  if (reverseV) self->SetVspeed(-self->i_vspeed);
}

// Tests only the end point: places between the instance and that point are not looked at.
bool FreeAlong(CInstance* self, float x, float y, float direction, float distance, bool all) {
  float dx, dy;
  UnitStep(direction, dx, dy);
  return PlaceFree(self, x + dx * distance, y + dy * distance, all);
}

// Sweeps both ways from the rounded direction to the first free heading on each side, then mirrors
// the motion about the surface those two headings describe.
void BouncePrecise(CInstance* self, bool stuck, bool all) {
  const float x = self->i_x, y = self->i_y, speed = self->i_speed;
  const float d0 = kBounceTurn * std::nearbyint(self->i_direction / kBounceTurn);
  bool blocked = false;
  float clockwise = d0;
  for (int i = 0; i < kBounceTries; ++i) {
    clockwise -= kBounceTurn;
    if (FreeAlong(self, x, y, clockwise, speed, all)) break;
    blocked = true;
  }
  float counter = d0;
  for (int i = 0; i < kBounceTries; ++i) {
    counter += kBounceTurn;
    if (FreeAlong(self, x, y, counter, speed, all)) {
      // Both first turns were free, so nothing is in the way and the direction stays. A stuck
      // instance goes on and turns back: (d0 - 10) + (d0 + 10) + 180 - d0 is d0 + 180.
      if (!stuck && !blocked) return;
      break;
    }
    blocked = true;
  }
  // Heading 320 onto a flat floor, with 180 and 360 the first free headings, gives 180 + 360 + 180
  // - 320 = 400, the same heading as 40.
  self->SetDirection(clockwise + counter + 180.0f - d0);
}

float ScaledSize(const CInstance* self, bool width) {
  const CSprite* sprite = Sprite_Exists(self->i_spriteindex) ? Sprite_Data(self->i_spriteindex) : nullptr;
  if (sprite == nullptr) return 0.0f;
  return width ? sprite->i_width * self->i_imagescalex : sprite->i_height * self->i_imagescaley;
}

bool MotionIsFree(CInstance* instance, float x, float y) { return Command_IsFree(instance, x, y); }
bool MotionIsEmpty(CInstance* instance, float x, float y, int target) {
  return Command_IsEmpty(instance, x, y, target);
}
bool MotionIsMeeting(CInstance* instance, int target, float x, float y) {
  return Command_IsMeeting(instance, target, x, y);
}
// Has static storage, so the pointer given to the planners stays valid after the install call
// returns.
const MotionPlacementTests kRoomPlacementTests = {MotionIsFree, MotionIsEmpty, MotionIsMeeting};

}  // namespace

void Command_Snap(QJObjectBase* selfObject, float hsnap, float vsnap) {
  CInstance* self = SelfInstance(selfObject);
  if (self == nullptr) return;
  float x = self->i_x, y = self->i_y;
  // With hsnap 16, x 41 is 2.56 cells and goes to 48, while x 40 is 2.5 cells and goes to 32.
  if (hsnap > 0.0f) x = std::nearbyint(x / hsnap) * hsnap;
  if (vsnap > 0.0f) y = std::nearbyint(y / vsnap) * vsnap;
  self->SetPosition(x, y);
}

void Command_MoveTowards(QJObjectBase* selfObject, float x, float y, float speed) {
  CInstance* self = SelfInstance(selfObject);
  if (self == nullptr) return;
  // The offset serves only to set the direction; SetSpeed has to come last to replace its length.
  // An offset of (30, 40) with speed 5 ends as (3, 4).
  self->SetHspeed(x - self->i_x);
  self->SetVspeed(y - self->i_y);
  self->SetSpeed(speed);
}

void Command_MoveContact(QJObjectBase* selfObject, float direction, float maxdist, bool all) {
  CInstance* self = SelfInstance(selfObject);
  if (self == nullptr || !PlaceFree(self, self->i_x, self->i_y, all)) return;
  float dx, dy;
  UnitStep(direction, dx, dy);
  const int limit = StepLimit(maxdist);
  for (int step = 0; step < limit; ++step) {
    const float x = self->i_x + dx, y = self->i_y + dy;
    // Tested before moving, so the instance stops on the last free place, less than one step from
    // contact.
    if (!PlaceFree(self, x, y, all)) return;
    self->SetPosition(x, y);
  }
}

void Command_MoveOutside(QJObjectBase* selfObject, float direction, float maxdist, bool all) {
  CInstance* self = SelfInstance(selfObject);
  if (self == nullptr) return;
  float dx, dy;
  UnitStep(direction, dx, dy);
  const int limit = StepLimit(maxdist);
  // The test precedes each step, so a free instance stays put. If the limit runs out first, the
  // instance keeps the place it reached.
  for (int step = 0; step < limit && !PlaceFree(self, self->i_x, self->i_y, all); ++step) {
    self->SetPosition(self->i_x + dx, self->i_y + dy);
  }
}

void Command_Bounce(QJObjectBase* selfObject, bool precise, bool all) {
  CInstance* self = SelfInstance(selfObject);
  if (self == nullptr) return;
  const bool stuck = !PlaceFree(self, self->i_x, self->i_y, all);
  // The bounce probes then start from the previous position, which is not tested itself.
  if (stuck) self->SetPosition(self->i_xprevious, self->i_yprevious);
  if (precise) {
    BouncePrecise(self, stuck, all);
  } else {
    BounceByAxes(self, all);
  }
}

void Command_Wrap(QJObjectBase* selfObject, bool horizontal, bool vertical) {
  CInstance* self = SelfInstance(selfObject);
  if (self == nullptr || Run_Room == nullptr) return;
  float x = self->i_x, y = self->i_y;
  const float width = static_cast<float>(Run_Room->m_width), height = static_cast<float>(Run_Room->m_height);
  if (horizontal) {
    const float w = ScaledSize(self, true);
    // Only outward motion wraps, so an instance outside but coming back is left alone. With width
    // 640 and a sprite 32 wide, x -3 becomes 669 and x 645 becomes -27.
    if (self->i_hspeed < 0.0f && x < 0.0f)
      x += width + w;
    else if (self->i_hspeed > 0.0f && x >= width)
      x -= width + w;
  }
  if (vertical) {
    const float h = ScaledSize(self, false);
    if (self->i_vspeed < 0.0f && y < 0.0f)
      y += height + h;
    else if (self->i_vspeed > 0.0f && y >= height)
      y -= height + h;
  }
  self->SetPosition(x, y);
}

void MotionCommands_InstallPlacementTests(bool install) {
  Motion_SetPlacementTests(install ? &kRoomPlacementTests : nullptr);
}
