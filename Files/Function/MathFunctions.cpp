#include "Files/Function/MathFunctions.h"

#include "Files/Function/GeometryBuiltins.h"
#include "Files/Function/MathBuiltins.h"
#include "Files/Function/RandomBuiltins.h"
#include "Files/Function/StringBuiltins.h"

// The order is the registry order compiled code and saved method indices
// rely on; each group is added in its place. Still to come in this order:
// the type tests and method functions before random numbers, then is_nan,
// is_infinity, typeof, instanceof, is_instanceof and the array functions;
// real and bool before "string", int64, ptr and handle_parse after it; the
// weak references last.
void InitMathFunctions() {
  AddRandomFunctions();
  AddMathsFunctions();
  AddStringConversionFunction();
  AddStringFunctions();
  AddGeometryFunctions();
}
