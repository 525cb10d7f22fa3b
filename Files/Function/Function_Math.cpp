// Registration of the maths group. Registry indices follow this order, so a
// group's names are added in their place, never appended at the end; the
// order is pinned by tests/Files/Function/MathRegistrationTest.cpp.
#include "Files/Code/FunctionRegistry.h"
#include "Files/Function/FunctionMath.h"
#include "Files/Function/StringBuiltins.h"

void InitMathFunctions() {
  // Type tests, method values, is_nan to is_instanceof, the array functions,
  // random numbers and maths come first, then the conversions real and bool.
  AddStringConversionFunction();
  // int64, ptr and handle_parse follow "string".
  AddStringFunctions();
  // Geometry, the epsilon functions, angle_difference and the weak
  // references close the group.
}
