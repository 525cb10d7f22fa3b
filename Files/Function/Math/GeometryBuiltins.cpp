/*
 * Connects the script's distance, dot-product, direction and angle functions to the routines in
 * Geometry.h. Each built-in pads its arguments to the number it needs, reads them as floats
 * through one small helper, and widens the answer into a real result. The two plain dot products
 * skip that helper and compute here in double. Compiled code can reach direction and
 * length-direction without argument arrays, through entries that call the same routines. One
 * registration function binds the script names, including the two epsilon functions, which live
 * with the maths built-ins.
 */
#include "Files/Function/Math/GeometryBuiltins.h"

#include "Files/Code/ArgReaders.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Function/Common/BuiltinArguments.h"
#include "Files/Function/Common/BuiltinResult.h"
#include "Files/Function/Math/MathBuiltins.h"
#include "Files/Support/Geometry.h"

namespace {

// The arguments read as floats, in order.
struct Floats {
  // Room for the largest user, the two-point 3D functions. The count passed in must not exceed 6,
  // and slots beyond it stay unset.
  float v[6];
  Floats(RValue* arguments, int count) {
    for (int i = 0; i < count; ++i) v[i] = QJGetFloat(arguments, i);
  }
};

void F_PointDistance(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<4> arguments(count, given);
  // The number read is what the formula needs, not the caller's count; the padding above makes
  // reading four slots possible after a shorter call.
  const Floats a(arguments, 4);
  SetRealResult(result, Geometry_PointDistance(a.v[0], a.v[1], a.v[2], a.v[3]));
}

void F_PointDistance_3D(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<6> arguments(count, given);
  const Floats a(arguments, 6);
  SetRealResult(result, Geometry_PointDistance3D(a.v[0], a.v[1], a.v[2], a.v[3], a.v[4], a.v[5]));
}

void F_DotProduct(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<4> arguments(count, given);
  // Read as double, not through Floats, so large or finely graded values keep their digits:
  // 16777217 would become 16777216 as a float.
  const double x1 = QJGetReal(arguments, 0);
  const double y1 = QJGetReal(arguments, 1);
  const double x2 = QJGetReal(arguments, 2);
  const double y2 = QJGetReal(arguments, 3);
  SetRealResult(result, x1 * x2 + y1 * y2);
}

void F_DotProduct_3D(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<6> arguments(count, given);
  const double x1 = QJGetReal(arguments, 0);
  const double y1 = QJGetReal(arguments, 1);
  const double z1 = QJGetReal(arguments, 2);
  const double x2 = QJGetReal(arguments, 3);
  const double y2 = QJGetReal(arguments, 4);
  const double z2 = QJGetReal(arguments, 5);
  SetRealResult(result, x1 * x2 + y1 * y2 + z1 * z2);
}

void F_DotProduct_Normalised(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<4> arguments(count, given);
  const Floats a(arguments, 4);
  // Unlike the plain dot product, this one narrows its inputs to float first, so the two can
  // differ in the last digits even for vectors of length 1.
  SetRealResult(result, Geometry_DotNormalised(a.v[0], a.v[1], a.v[2], a.v[3]));
}

void F_DotProduct_3D_Normalised(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<6> arguments(count, given);
  const Floats a(arguments, 6);
  SetRealResult(result, Geometry_DotNormalised3D(a.v[0], a.v[1], a.v[2], a.v[3], a.v[4], a.v[5]));
}

void F_PointDirection(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<4> arguments(count, given);
  const Floats a(arguments, 4);
  SetRealResult(result, Geometry_PointDirection(a.v[0], a.v[1], a.v[2], a.v[3]));
}

void F_LengthDirX(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  const Floats a(arguments, 2);
  SetRealResult(result, Geometry_LengthDirX(a.v[0], a.v[1]));
}

void F_LengthDirY(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  const Floats a(arguments, 2);
  SetRealResult(result, Geometry_LengthDirY(a.v[0], a.v[1]));
}

void F_MathAngleDifference(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  const Floats a(arguments, 2);
  SetRealResult(result, Geometry_AngleDifference(a.v[0], a.v[1]));
}

}  // namespace

// Outside the unnamed namespace so that compiled code can link to it. It shares
// Geometry_PointDirection with the script built-in, so equal float inputs give the same direction
// on both routes; the two length-direction entries work likewise.
float QJKZL_point_direction(float x1, float y1, float x2, float y2) {
  return Geometry_PointDirection(x1, y1, x2, y2);
}
float QJKZL_lengthdir_x(float length, float direction) { return Geometry_LengthDirX(length, direction); }
float QJKZL_lengthdir_y(float length, float direction) { return Geometry_LengthDirY(length, direction); }

void AddGeometryFunctions() {
  Function_Add("point_distance", F_PointDistance, 4, true);
  Function_Add("point_distance_3d", F_PointDistance_3D, 6, true);
  Function_Add("dot_product", F_DotProduct, 4, true);
  Function_Add("dot_product_3d", F_DotProduct_3D, 6, true);
  Function_Add("dot_product_normalised", F_DotProduct_Normalised, 4, true);
  // Both spellings are bound to one function, here and for the 3D form, so a change to it reaches
  // scripts using either name.
  Function_Add("dot_product_normalized", F_DotProduct_Normalised, 4, true);
  Function_Add("dot_product_3d_normalised", F_DotProduct_3D_Normalised, 6, true);
  Function_Add("dot_product_3d_normalized", F_DotProduct_3D_Normalised, 6, true);
  Function_Add("point_direction", F_PointDirection, 4, true);
  Function_Add("lengthdir_x", F_LengthDirX, 2, true);
  Function_Add("lengthdir_y", F_LengthDirY, 2, true);
  // Defined in MathBuiltins.cpp, next to the other code that works with the epsilon.
  Function_Add("math_set_epsilon", F_MathSetEpsilon, 1, true);
  Function_Add("math_get_epsilon", F_MathGetEpsilon, 0, true);
  Function_Add("angle_difference", F_MathAngleDifference, 2, true);
}
