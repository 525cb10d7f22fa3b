// Refusing values the physics library cannot take. The library stops the
// process on a failed internal check, so every number and shape a script or
// a game file hands in is checked first. A refusal ends the operation; how it
// is reported follows physics_debug: a script error naming the check while
// debugging is on, one line on the debug console otherwise (the start).
#pragma once

#include <box2d/box2d.h>

// The largest magnitude, in metres, metres per second or the library's own
// units, handed to the library. Beyond it the library's sums overflow to
// infinity and its tree checks fail.
constexpr float kPhysicsMaxMagnitude = 1.0e9f;

// π as the conversions between degrees and radians use it (single precision).
constexpr float kPhysicsPi = 3.1415927f;

void Physics_SetDebugMode(bool on);
bool Physics_DebugMode();

// Reports "Physics: <check>" as physics_debug says; always false, so a caller
// can `return Physics_Refuse(...)`.
bool Physics_Refuse(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A finite number of at most kPhysicsMaxMagnitude.
bool Physics_Usable(float value);
bool Physics_Usable(const b2Vec2& value);
// Physics_Usable, or the refusal naming what.
bool Physics_CheckValue(const char* what, float value);
bool Physics_CheckVector(const char* what, float x, float y);
