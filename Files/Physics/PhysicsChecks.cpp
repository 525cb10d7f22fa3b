/*
 * Turns a bad number into a reported refusal: the check functions test with Physics_Usable and
 * hand back the false that Physics_Refuse returns, while the debug switch picks the channel.
 */
#include "Files/Physics/PhysicsChecks.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "Files/Base/Console.h"
#include "Files/Code/ScriptError.h"

namespace {
bool g_debugMode = false;
}  // namespace

void Physics_SetDebugMode(bool on) { g_debugMode = on; }
bool Physics_DebugMode() { return g_debugMode; }

bool Physics_Refuse(const char* format, ...) {
  // Text beyond 511 characters is cut off.
  char check[512];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(check, sizeof check, format, arguments);
  va_end(arguments);
  if (g_debugMode) {
    // Passed through "%s" so that a percent sign in the finished text is not read as a format
    // again.
    QJError("Physics: %s", check);
  } else {
    dbg_csol->Output("Physics: %s\n", check);
  }
  return false;
}

bool Physics_Usable(float value) { return std::isfinite(value) && std::fabs(value) <= kPhysicsMaxMagnitude; }

bool Physics_Usable(const b2Vec2& value) { return Physics_Usable(value.x) && Physics_Usable(value.y); }

bool Physics_CheckValue(const char* what, float value) {
  if (Physics_Usable(value)) return true;
  return Physics_Refuse("%s %g is not a usable number", what, double(value));
}

bool Physics_CheckVector(const char* what, float x, float y) {
  if (Physics_Usable(x) && Physics_Usable(y)) return true;
  return Physics_Refuse("%s (%g, %g) is not a usable point", what, double(x), double(y));
}
