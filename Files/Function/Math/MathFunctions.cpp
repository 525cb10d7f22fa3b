#include "Files/Function/MathFunctions.h"

#include "Files/Code/MethodValues.h"
#include "Files/Function/ArrayBuiltins.h"
#include "Files/Function/GeometryBuiltins.h"
#include "Files/Function/MathBuiltins.h"
#include "Files/Function/RandomBuiltins.h"
#include "Files/Function/StringBuiltins.h"
#include "Files/Function/TypeBuiltins.h"
#include "Files/Function/WeakRefBuiltins.h"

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
