#include "Files/Function/Math/MathFunctions.h"

#include "Files/Code/MethodValues.h"
#include "Files/Function/Math/ArrayBuiltins.h"
#include "Files/Function/Math/GeometryBuiltins.h"
#include "Files/Function/Math/MathBuiltins.h"
#include "Files/Function/Math/RandomBuiltins.h"
#include "Files/Function/Math/StringBuiltins.h"
#include "Files/Function/Math/TypeBuiltins.h"
#include "Files/Function/Math/WeakRefBuiltins.h"

// The order is the registry order compiled code and saved method indices
// rely on; each group is added in its place.
void InitMathFunctions() {
  AddKindTestFunctions();
  InitMethodFunctions();
  AddIsMethodFunction();
  AddTypeNameFunctions();
  AddArrayAccessFunctions();
  AddArrayShapeFunctions();
  AddArraySearchFunctions();
  AddArrayOrderFunctions();
  AddArrayCombineFunctions();
  AddRandomFunctions();
  AddMathsFunctions();
  AddRealBoolFunctions();
  AddStringConversionFunction();
  AddInt64PtrHandleFunctions();
  AddStringFunctions();
  AddGeometryFunctions();
  AddWeakRefFunctions();
}
