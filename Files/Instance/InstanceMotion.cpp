// Speed, direction, hspeed and vspeed stay consistent: writing one pair
// recomputes the other. Results within 1e-4 of an integer snap to it, so
// that, for example, direction 270 gives an hspeed of exactly 0.
#include <cmath>

#include "Files/Instance/Instance.h"

namespace {
constexpr float kPi = 3.14159265f;  // single precision on purpose

float Snap(float value) {
  const float nearest = std::round(value);
  return std::fabs(value - nearest) < 1e-4f ? nearest : value;
}
}  // namespace

void CInstance::Compute_Speed2() {
  const float radians = i_direction * kPi / 180.0f;
  i_hspeed = Snap(i_speed * std::cos(radians));
  i_vspeed = Snap(-i_speed * std::sin(radians));
}

void CInstance::Compute_Speed1() {
  if (i_hspeed != 0.0f) {
    const float angle = std::atan2(i_vspeed, i_hspeed) * 180.0f / kPi;
    i_direction = angle <= 0.0f ? -angle : 360.0f - angle;
  } else if (i_vspeed > 0.0f) {
    i_direction = 270.0f;
  } else if (i_vspeed < 0.0f) {
    i_direction = 90.0f;
  }
  i_direction = std::fmod(Snap(i_direction), 360.0f);
  i_speed = Snap(std::sqrt(i_hspeed * i_hspeed + i_vspeed * i_vspeed));
}

void CInstance::SetDirection(float direction) {
  float reduced = std::fmod(direction, 360.0f);
  if (reduced < 0.0f) reduced += 360.0f;
  i_direction = reduced;
  Compute_Speed2();
  MarkBoxDirty();
}

void CInstance::SetSpeed(float speed) {
  if (speed == i_speed) return;
  i_speed = speed;
  Compute_Speed2();
  MarkBoxDirty();
}

void CInstance::SetHspeed(float hspeed) {
  if (hspeed == i_hspeed) return;
  i_hspeed = hspeed;
  Compute_Speed1();
  MarkBoxDirty();
}

void CInstance::SetVspeed(float vspeed) {
  if (vspeed == i_vspeed) return;
  i_vspeed = vspeed;
  Compute_Speed1();
  MarkBoxDirty();
}

void CInstance::AddTo_Speed(float direction, float amount) {
  const float radians = direction * kPi / 180.0f;
  i_hspeed += amount * std::cos(radians);
  i_vspeed -= amount * std::sin(radians);
  Compute_Speed1();
  MarkBoxDirty();
}

void CInstance::Adapt_Speed() {
  if (i_friction != 0.0f && i_speed != 0.0f) {
    const float slowed = i_speed > 0.0f ? i_speed - i_friction : i_speed + i_friction;
    // Friction stops a motion; it never turns it round.
    const bool crossed = (i_speed > 0.0f && slowed < 0.0f) || (i_speed < 0.0f && slowed > 0.0f);
    if (crossed || slowed != i_speed) {
      i_speed = crossed ? 0.0f : slowed;
      Compute_Speed2();
      MarkBoxDirty();
    }
  }
  if (i_gravity != 0.0f) AddTo_Speed(i_gravitydir, i_gravity);
}
