// Matrices as script arrays of 16 reals: reading and replacing the renderer's
// view, projection and world matrices, building, multiplying, inverting and
// transforming points. Everything is computed in single precision, so the
// results carry float rounding although they come back as doubles.
#include <cmath>

#include "Files/Code/ArgReaders.h"
#include "Files/Code/Conversions.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/ScriptError.h"
#include "Files/Function/3D/ThreeDBuiltins.h"
#include "Files/Function/3D/ThreeDHandlers.h"
#include "Files/Function/Common/ArrayResults.h"
#include "Files/Function/Common/BuiltinArguments.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/ViewArea.h"

namespace {

// Converts between script arrays and qjMatrix and runs the matrix operations in between. Handlers
// check counts and types, read the input with ReadMatrixArray, compute, and write the result last
// through SetMatrixResult, so a refused call leaves the result alone. ReadMatrixArray does no
// checks, so a length test has to come first. Element 4 * row + column holds a cell, points are
// row vectors, and the translation sits in elements 12 to 14. Replacing the view or projection
// also refreshes the view extents, which depend on both.
constexpr float kMinusRadiansPerDegree = -0.017453292f;
constexpr float kRadiansPerDegree = 0.017453292f;

// The element count of an array value with storage; 0 for anything else.
int StoredLength(const RValue& value) {
  // Returning 0 for a wrong kind or absent storage lets callers rule out all those cases with one
  // length comparison.
  if (value.Kind() != VALUE_ARRAY || value.pRefArray == nullptr || value.pRefArray->m_Array == nullptr)
    return 0;
  return value.pRefArray->m_length;
}

// Relies on the view, projection and world values being consecutive, with view lowest and world
// highest; reordering the enum would break this test.
bool IsMatrixKind(int kind) { return kind >= eMatrix_View && kind <= eMatrix_World; }

qjMatrix CurrentMatrix(int kind) {
  qjMatrix matrix;
  Graphics::GetMatrix(kind, matrix.m);
  return matrix;
}

// The two matrix arguments of matrix_multiply, checked in its order.
bool ReadTwoMatrices(int count, RValue* arguments, qjMatrix* a, qjMatrix* b) {
  if (count != 2) {
    QJError("Illegal argument count expected 2 got %d", count);
    return false;
  }
  // Both kinds are tested before either length, so a non-array second argument is reported ahead
  // of a short first one.
  if (arguments[0].Kind() != VALUE_ARRAY || arguments[1].Kind() != VALUE_ARRAY) {
    QJError("Illegal argument type expected array");
    return false;
  }
  if (!IsMatrixArray(arguments[0]) || !IsMatrixArray(arguments[1])) {
    QJError("Illegal matrix expected array with 16 elements");
    return false;
  }
  ReadMatrixArray(arguments[0], a);
  ReadMatrixArray(arguments[1], b);
  return true;
}

// Result 0..count-1 of the row vector (x, y, z, w) times the matrix.
void SetTransformedResult(RValue& result, const qjMatrix& m, const float point[4], int elements) {
  RefDynamicArrayOfRValue* array = NewResultArray(result);
  SizeResultArray(array, elements);
  for (int column = 0; column < elements; ++column) {
    // Each column is the dot product of the point with that column. For an identity matrix with
    // element 12 set to 5, the point (1, 2, 3, 1) gives 1 + 5 = 6 in column 0; with w = 0 the
    // translation drops out and it stays 1.
    const float value = m.m[column] * point[0] + m.m[4 + column] * point[1] + m.m[8 + column] * point[2] +
                        m.m[12 + column] * point[3];
    RValue_SetReal(&array->m_Array[column], value);
  }
}

}  // namespace

// Exactly 16 elements are required; a longer array is refused as well.
bool IsMatrixArray(const RValue& value) { return StoredLength(value) == 16; }

// The caller must already know that the value is an array with at least 16 stored elements, since
// the pointers are followed and the elements read without a test.
void ReadMatrixArray(const RValue& array, qjMatrix* out) {
  const RValue* elements = array.pRefArray->m_Array;
  for (int i = 0; i < 16; ++i) {
    const RValue& element = elements[i];
    // Reals are taken directly and other kinds go through the general conversion. The narrowing to
    // float is where precision is lost: 0.1 comes back as about 0.100000001.
    out->m[i] = static_cast<float>(element.Kind() == VALUE_REAL ? element.val : REAL_RValue_Ex(&element));
  }
}

void SetMatrixResult(RValue& result, const qjMatrix& matrix) {
  RefDynamicArrayOfRValue* array = NewResultArray(result);
  SizeResultArray(array, 16);
  for (int i = 0; i < 16; ++i) RValue_SetReal(&array->m_Array[i], matrix.m[i]);
}

// Replaces one renderer matrix after checking the kind, the type and the length in that order; a
// failure at any step leaves the renderer's matrix unchanged.
void QJKZL_SetMatrix(int kind, RValue& value) {
  if (!IsMatrixKind(kind)) {
    QJError("Illegal matrix type");
    return;
  }
  if (value.Kind() != VALUE_ARRAY) {
    QJError("Illegal argument type, expecting matrix");
    return;
  }
  if (!IsMatrixArray(value)) {
    QJError("Illegal matrix");
    return;
  }
  qjMatrix matrix;
  ReadMatrixArray(value, &matrix);
  // The world matrix plays no part in the view extents, so it is set without updating them.
  if (kind == eMatrix_World) {
    Graphics::SetMatrix(eMatrix_World, matrix.m);
    return;
  }
  // The extents need view and projection as a pair: the new matrix stands for its own kind and the
  // other is fetched from the renderer.
  qjMatrix view = kind == eMatrix_View ? matrix : CurrentMatrix(eMatrix_View);
  qjMatrix projection = kind == eMatrix_Projection ? matrix : CurrentMatrix(eMatrix_Projection);
  // Into the window the projection carries a negated height (y grows
  // downwards); the extents are worked out with it undone.
  if (kind == eMatrix_View && g_RenderTargetActive != -1) {
    // Touches elements 1, 5, 9 and 13, the column that produces y. Only the local copy is flipped;
    // the renderer's projection is not written back.
    for (int row = 0; row < 4; ++row) projection.m[4 * row + 1] = -projection.m[4 * row + 1];
  }
  // The renderer gets the script's matrix as given, never the flipped copy.
  Graphics::SetMatrix(kind, matrix.m);
  UpdateViewExtents(&view, &projection, nullptr, nullptr);
}

void F_D3DGetMatrix(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  const int kind = QJGetInt32(arguments, 0);
  if (!IsMatrixKind(kind)) {
    QJError("Illegal matrix type");
    return;
  }
  SetMatrixResult(result, CurrentMatrix(kind));
}

void F_D3DSetMatrix(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  const int kind = QJGetInt32(arguments, 0);
  // Checked before the second argument is looked at, so a bad kind is reported whatever value came
  // with it.
  if (!IsMatrixKind(kind)) {
    QJError("Illegal matrix type");
    return;
  }
  QJKZL_SetMatrix(kind, arguments[1]);
}

void F_D3DBuildMatrixIdentity(RValue& result, CInstance*, CInstance*, int, RValue*) {
  qjMatrix identity;
  qjMatrix::SetIdentity(&identity);
  SetMatrixResult(result, identity);
}

// Builds a world transform from translation (arguments 0-2), rotation in degrees (3-5) and scale
// (6-8). All nine must be given; nothing is padded here.
void F_D3DBuildMatrix(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  if (count != 9) {
    QJError("Illegal argument count or type");
    return;
  }
  float a[9];
  for (int i = 0; i < 9; ++i) a[i] = QJGetFloat(arguments, i);
  // The negative factor reverses the sense of the turn. A z angle of 90 becomes -1.5708 radians,
  // so with unit scale the point (1, 0, 0) lands on (0, -1, 0).
  const float ax = a[3] * kMinusRadiansPerDegree;
  const float ay = a[4] * kMinusRadiansPerDegree;
  const float az = a[5] * kMinusRadiansPerDegree;
  // The products below apply the turn about y first, then x, then z. Changing that order changes
  // the matrix as soon as two angles are non-zero.
  const float sx = std::sin(ax), cx = std::cos(ax);
  const float sy = std::sin(ay), cy = std::cos(ay);
  const float sz = std::sin(az), cz = std::cos(az);
  // Since scaling follows the turn, it acts on the turned point: with z at 90 degrees, (1, 0, 0)
  // ends at (0, -ys, 0) and xs has no effect on it. The translation is placed in the last row
  // unscaled.
  const float xs = a[6], ys = a[7], zs = a[8];
  // Rotation first, then the scale along the world axes (the columns).
  const qjMatrix m = {{
      (cz * cy - sx * sy * sz) * xs,
      (sz * cy + sx * sy * cz) * ys,
      -cx * sy * zs,
      0.0f,  //
      -cx * sz * xs,
      cx * cz * ys,
      sx * zs,
      0.0f,  //
      (cz * sy + sx * cy * sz) * xs,
      (sz * sy - sx * cy * cz) * ys,
      cx * cy * zs,
      0.0f,  //
      a[0],
      a[1],
      a[2],
      1.0f,
  }};
  SetMatrixResult(result, m);
}

void F_D3DBuildMatrixLookat(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<9> arguments(count, given);
  float a[9];
  for (int i = 0; i < 9; ++i) a[i] = QJGetFloat(arguments, i);
  // The nine numbers are three points in a row: the eye position, the target and the up vector.
  const qjVector3 from = {a[0], a[1], a[2]}, to = {a[3], a[4], a[5]}, up = {a[6], a[7], a[8]};
  qjMatrix m;
  qjMatrix::LookAtLH(&m, &from, &to, &up);
  SetMatrixResult(result, m);
}

void F_D3DBuildMatrixProjOrtho(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<4> arguments(count, given);
  qjMatrix m;
  qjMatrix::OrthoLH(&m, QJGetFloat(arguments, 0), QJGetFloat(arguments, 1), QJGetFloat(arguments, 2),
                    QJGetFloat(arguments, 3));
  SetMatrixResult(result, m);
}

void F_D3DBuildMatrixProjPersp(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<4> arguments(count, given);
  const float width = QJGetFloat(arguments, 0), height = QJGetFloat(arguments, 1);
  // Only zero is refused; negative sizes go through to the builder. The check comes before the
  // remaining arguments are read.
  if (width == 0.0f || height == 0.0f) {
    QJError("matrix_build_projection_perspective() - can't have width or height of zero");
    return;
  }
  qjMatrix m;
  qjMatrix::PerspectiveLH(&m, width, height, QJGetFloat(arguments, 2), QJGetFloat(arguments, 3));
  SetMatrixResult(result, m);
}

void F_D3DBuildMatrixProjPerspFov(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<4> arguments(count, given);
  const float fov = QJGetFloat(arguments, 0), aspect = QJGetFloat(arguments, 1);
  if (fov == 0.0f || aspect == 0.0f) {
    QJError("matrix_build_projection_perspective_fov() - can't have fov or aspect of zero");
    return;
  }
  qjMatrix m;
  // The script gives the angle in degrees and the builder takes radians: 60 becomes about 1.0472.
  // Unlike the rotation angles, its sign is kept.
  qjMatrix::PerspectiveFovLH(&m, fov * kRadiansPerDegree, aspect, QJGetFloat(arguments, 2),
                             QJGetFloat(arguments, 3));
  SetMatrixResult(result, m);
}

void F_D3DMatrixMultiply(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  qjMatrix a, b, product;
  if (!ReadTwoMatrices(count, arguments, &a, &b)) return;
  // The product has its own storage, so neither input is overwritten while it is being computed.
  // The order of a and b matters, as matrix multiplication does not commute.
  qjMatrix::Multiply(&product, &a, &b);
  SetMatrixResult(result, product);
}

// With 4 arguments the point has w = 1 and the result drops w; with 5 the
// full row vector comes back. The matrix is checked for its 16 elements so a
// short array is never read past its end.
void F_D3DMatrixTransformVertex(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  if (count != 4 && count != 5) {
    QJError(
        "matrix_transform_vertex() - wrong number of arguments (takes matrix, x, y, z and an optional w)");
    return;
  }
  if (arguments[0].Kind() != VALUE_ARRAY) {
    QJError("Illegal argument type");
    return;
  }
  // At least 16 is enough here, where the multiply and inverse handlers want exactly 16; of a
  // 20-element array the first 16 are used.
  if (StoredLength(arguments[0]) < 16) {
    QJError("Illegal matrix expected array with 16 elements");
    return;
  }
  qjMatrix m;
  ReadMatrixArray(arguments[0], &m);
  // The elements of a braced list are evaluated from left to right, so reader errors for x, y, z
  // and w come in argument order.
  const float point[4] = {QJGetFloat(arguments, 1), QJGetFloat(arguments, 2), QJGetFloat(arguments, 3),
                          count == 5 ? QJGetFloat(arguments, 4) : 1.0f};
  SetTransformedResult(result, m, point, count == 5 ? 4 : 3);
}

void F_D3DMatrixInverse(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  if (count != 1) {
    QJError("matrix_inverse: Illegal argument count expected 1 got %d", count);
    return;
  }
  if (arguments[0].Kind() != VALUE_ARRAY) {
    QJError("matrix_inverse: Illegal argument type expected array");
    return;
  }
  if (!IsMatrixArray(arguments[0])) {
    QJError("matrix_inverse: Illegal matrix expected array with 16 elements");
    return;
  }
  qjMatrix m;
  // Inversion works in place on this local copy, so the script's array keeps its values.
  ReadMatrixArray(arguments[0], &m);
  if (!m.Invert()) return;  // singular: the result stays undefined
  SetMatrixResult(result, m);
}
