// Calling built-ins with numbers from the physics tests.
#pragma once

#include <string>

#include "Files/Code/RValue.h"
#include "Files/Code/ScriptException.h"

class CInstance;

namespace physics_test {

using Builtin = void (*)(RValue&, CInstance*, CInstance*, int, RValue*);

inline RValue Real(double value) {
  RValue v;
  RValue_SetReal(&v, value);
  return v;
}

// Calls the built-in; the script error's text, or "" when none. The result
// (a number or undefined) goes to *out.
template <size_t N>
std::string Call(Builtin builtin, const double (&numbers)[N], RValue* out = nullptr,
                 CInstance* self = nullptr) {
  RValue args[N];
  for (size_t i = 0; i < N; ++i) args[i] = Real(numbers[i]);
  RValue result;
  RValue_SetUndefined(&result);
  std::string error;
  try {
    builtin(result, self, self, int(N), args);
  } catch (const QJKZLException& e) {
    error = e.message();
  }
  if (out != nullptr) *out = result;
  return error;
}

inline std::string Call(Builtin builtin, RValue* out = nullptr) {
  RValue result;
  RValue_SetUndefined(&result);
  std::string error;
  try {
    builtin(result, nullptr, nullptr, 0, nullptr);
  } catch (const QJKZLException& e) {
    error = e.message();
  }
  if (out != nullptr) *out = result;
  return error;
}

}  // namespace physics_test
