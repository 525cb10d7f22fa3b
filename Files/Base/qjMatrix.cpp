/*
 * Builds 4x4 float matrices for rotation, viewing and projection, and multiplies, transposes and
 * inverts them. The builders write straight into the caller's matrix, while products, transposes
 * and inverses are worked out in locals first, so the result may replace an input. The vector
 * helpers supply the unit axes for LookAtLH and CreateRotationAxis. Builders that call Clear must
 * do so before their other writes, because they then set only the elements that are not zero.
 * Nothing is remembered between calls.
 */
#include "Files/Base/qjMatrix.h"

#include <cmath>

namespace {

const float kDegreesToRadians = 0.017453292f;

void Clear(qjMatrix* out) {
  for (float& element : out->m) element = 0.0f;
}

qjVector3 Subtract(const qjVector3& a, const qjVector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

qjVector3 Cross(const qjVector3& a, const qjVector3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Dot(const qjVector3& a, const qjVector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Needs a vector of nonzero length: dividing zero components by a zero length gives NaN.
qjVector3 Normalise(const qjVector3& v) {
  const float length = std::sqrt(Dot(v, v));
  return {v.x / length, v.y / length, v.z / length};
}

}  // namespace

void qjMatrix::SetIdentity(qjMatrix* out) {
  Clear(out);
  out->m[0] = out->m[5] = out->m[10] = out->m[15] = 1.0f;
}

// With row vectors, 90 degrees takes (0, 1, 0) to about (0, 0, -1), which is the second row (0, c,
// -s).
void qjMatrix::SetXRotation(qjMatrix* out, float degrees) {
  const float radians = degrees * kDegreesToRadians;
  const float c = std::cos(radians);
  const float s = std::sin(radians);
  Clear(out);
  out->m[0] = 1.0f;
  out->m[5] = c;
  out->m[6] = -s;
  out->m[9] = s;
  out->m[10] = c;
  out->m[15] = 1.0f;
}

// Here 90 degrees takes (1, 0, 0) to about (0, 0, 1), the first row (c, 0, s).
void qjMatrix::SetYRotation(qjMatrix* out, float degrees) {
  const float radians = degrees * kDegreesToRadians;
  const float c = std::cos(radians);
  const float s = std::sin(radians);
  Clear(out);
  out->m[0] = c;
  out->m[2] = s;
  out->m[5] = 1.0f;
  out->m[8] = -s;
  out->m[10] = c;
  out->m[15] = 1.0f;
}

// Here 90 degrees takes (1, 0, 0) to about (0, -1, 0), the first row (c, -s, 0).
void qjMatrix::SetZRotation(qjMatrix* out, float degrees) {
  const float radians = degrees * kDegreesToRadians;
  const float c = std::cos(radians);
  const float s = std::sin(radians);
  Clear(out);
  out->m[0] = c;
  out->m[1] = -s;
  out->m[4] = s;
  out->m[5] = c;
  out->m[10] = 1.0f;
  out->m[15] = 1.0f;
}

void qjMatrix::CreateRotationAxis(qjMatrix* out, qjVector3* axis, float degrees) {
  *axis = Normalise(*axis);
  const float x = axis->x;
  const float y = axis->y;
  const float z = axis->z;
  const float radians = degrees * kDegreesToRadians;
  const float c = std::cos(radians);
  const float s = std::sin(radians);
  // This is the axis-angle formula, which holds only for a unit axis, hence the normalising above.
  // For axis (0, 0, 1) and 90 degrees, m[1] is 1 and (1, 0, 0) goes to about (0, 1, 0), the
  // reverse of SetZRotation.
  const float t = 1.0f - c;
  out->m[0] = t * x * x + c;
  out->m[1] = t * x * y + s * z;
  out->m[2] = t * x * z - s * y;
  out->m[3] = 0.0f;
  out->m[4] = t * x * y - s * z;
  out->m[5] = t * y * y + c;
  out->m[6] = t * y * z + s * x;
  out->m[7] = 0.0f;
  out->m[8] = t * x * z + s * y;
  out->m[9] = t * y * z - s * x;
  out->m[10] = t * z * z + c;
  out->m[11] = 0.0f;
  out->m[12] = 0.0f;
  out->m[13] = 0.0f;
  out->m[14] = 0.0f;
  out->m[15] = 1.0f;
}

void qjMatrix::Multiply(qjMatrix* out, const qjMatrix* a, const qjMatrix* b) {
  // Built in a local first so that `out` may also be one of the operands.
  // Each element is summed over k in order from 0.0f, as written out; the
  // loops run over a whole row at once so the compiler can vectorise them.
  qjMatrix product;
  // Each result row is a mixture of b's rows, weighted by the matching row of a: a row (1, 0, 0,
  // 5) gives b's first row plus five times its fourth.
  for (int row = 0; row < 4; ++row) {
    float sum[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int k = 0; k < 4; ++k) {
      const float factor = a->m[4 * row + k];
      for (int column = 0; column < 4; ++column) sum[column] += factor * b->m[4 * k + column];
    }
    for (int column = 0; column < 4; ++column) product.m[4 * row + column] = sum[column];
  }
  *out = product;
}

void qjMatrix::Multiply(const qjMatrix* a, const qjMatrix* b) { Multiply(this, a, b); }

void qjMatrix::Transpose(qjMatrix* out, const qjMatrix* source) {
  qjMatrix transposed;
  for (int row = 0; row < 4; ++row) {
    // m[1] takes the source's m[4] and the reverse, so writing directly into a shared matrix would
    // overwrite values still to be read.
    for (int column = 0; column < 4; ++column) transposed.m[4 * row + column] = source->m[4 * column + row];
  }
  *out = transposed;
}

void qjMatrix::LookAtLH(qjMatrix* out, const qjVector3* eye, const qjVector3* at, const qjVector3* up) {
  // The viewing direction is fixed first, x is made perpendicular to it and to up, and y is then
  // derived from both. So up need not be square to the view, but it must not be parallel to it, or
  // the cross product has no direction.
  const qjVector3 zAxis = Normalise(Subtract(*at, *eye));
  const qjVector3 upAxis = Normalise(*up);
  const qjVector3 xAxis = Normalise(Cross(upAxis, zAxis));
  const qjVector3 yAxis = Normalise(Cross(zAxis, xAxis));
  // The axes fill the columns, so a row vector times the matrix gives its dot product with each
  // axis.
  out->m[0] = xAxis.x;
  out->m[1] = yAxis.x;
  out->m[2] = zAxis.x;
  out->m[3] = 0.0f;
  out->m[4] = xAxis.y;
  out->m[5] = yAxis.y;
  out->m[6] = zAxis.y;
  out->m[7] = 0.0f;
  out->m[8] = xAxis.z;
  out->m[9] = yAxis.z;
  out->m[10] = zAxis.z;
  out->m[11] = 0.0f;
  // The last row moves the eye to the origin. An eye at (0, 0, -10) looking along +z gives m[14] =
  // 10, the depth of the world origin in front of it.
  out->m[12] = -Dot(xAxis, *eye);
  out->m[13] = -Dot(yAxis, *eye);
  out->m[14] = -Dot(zAxis, *eye);
  out->m[15] = 1.0f;
}

void qjMatrix::PerspectiveFovLH(qjMatrix* out, float fovY, float aspect, float zNear, float zFar) {
  // These cases would otherwise divide by zero: aspect and zFar - zNear are divisors, and a zero
  // fovY makes the tangent zero.
  if (fovY == 0.0f || aspect == 0.0f || zNear == zFar) {
    SetIdentity(out);
    return;
  }
  // tan receives half of fovY without conversion, so this angle is in radians, unlike those of the
  // rotation builders.
  const float g = 1.0f / std::tan(fovY * 0.5f);
  Clear(out);
  out->m[0] = g / aspect;
  out->m[5] = g;
  // m[11] copies z into w, and after the divide by w depth runs from 0 at zNear to 1 at zFar. For
  // 1 and 5, m[10] is 1.25 and m[14] is -1.25: z = 1 gives 0, and z = 5 gives 5 / 5 = 1.
  out->m[10] = zFar / (zFar - zNear);
  out->m[11] = 1.0f;
  out->m[14] = -zNear * zFar / (zFar - zNear);
}

void qjMatrix::PerspectiveLH(qjMatrix* out, float width, float height, float zNear, float zFar) {
  if (width == 0.0f || height == 0.0f || zNear == zFar) {
    SetIdentity(out);
    return;
  }
  Clear(out);
  // width and height are measured at the near plane: x = width / 2 at z = zNear becomes zNear, and
  // dividing by w = zNear gives 1.
  out->m[0] = 2.0f * zNear / width;
  out->m[5] = 2.0f * zNear / height;
  out->m[10] = zFar / (zFar - zNear);
  out->m[11] = 1.0f;
  out->m[14] = -zNear * zFar / (zFar - zNear);
}

void qjMatrix::OrthoLH(qjMatrix* out, float width, float height, float zNear, float zFar) {
  if (width == 0.0f || height == 0.0f || zNear == zFar) {
    SetIdentity(out);
    return;
  }
  Clear(out);
  out->m[0] = 2.0f / width;
  out->m[5] = 2.0f / height;
  // w stays 1, so depth is linear: for 1 and 5 the terms are 0.25 and -0.25, which take z = 1 to 0
  // and z = 5 to 1.
  out->m[10] = 1.0f / (zFar - zNear);
  out->m[14] = zNear / (zNear - zFar);
  out->m[15] = 1.0f;
}

// Cofactor expansion in double precision: view-projection products of 2-D
// views mix scales near 1/32000 with positions near 16000.
bool qjMatrix::Invert() {
  double a[16];
  for (int i = 0; i < 16; ++i) a[i] = m[i];
  double inv[16];
  // inv collects the signed cofactors already transposed: inv[4] belongs to a[1], inv[1] to a[4].
  // Only the division by the determinant is left to do.
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
           a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
           a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
           a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
            a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
           a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
           a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
           a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
            a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
           a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
           a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
            a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
            a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
           a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
           a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
            a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
            a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
  // Expands along the first row and reuses the four cofactors that belong to it.
  const double determinant = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
  // m has not been written yet, so returning here leaves the matrix as it was, also when the
  // determinant overflowed or is NaN.
  if (determinant == 0.0 || !std::isfinite(determinant)) return false;
  for (int i = 0; i < 16; ++i) m[i] = float(inv[i] / determinant);
  return true;
}
