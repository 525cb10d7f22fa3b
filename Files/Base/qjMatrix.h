// 4x4 single-precision matrices of the renderer and the script matrix functions.
//
// Row-vector convention: a point (x, y, z, 1) is transformed as row vector times
// matrix, so the translation sits in the fourth row and a x b applies a first.
// Storage is row-major: m[4 * row + column].
#pragma once

struct qjVector3 {
  float x;
  float y;
  float z;
};

struct qjMatrix {
  float m[16];

  // Builders overwrite every element of `out`. Angles are in degrees.
  static void SetXRotation(qjMatrix* out, float degrees);
  static void SetYRotation(qjMatrix* out, float degrees);
  static void SetZRotation(qjMatrix* out, float degrees);
  // Rotation about `axis`, which is normalised in place (the caller sees it).
  // Its sign convention is the opposite of SetXRotation/SetYRotation/SetZRotation.
  static void CreateRotationAxis(qjMatrix* out, qjVector3* axis, float degrees);

  // this = a x b; `this` may be a or b.
  void Multiply(const qjMatrix* a, const qjMatrix* b);
  // out = a x b.
  static void Multiply(qjMatrix* out, const qjMatrix* a, const qjMatrix* b);
  static void Transpose(qjMatrix* out, const qjMatrix* source);
  // Inverts in place; a singular matrix (determinant 0) is left unchanged and
  // answers false.
  bool Invert();

  // Left-handed view and projections. A projection whose first or second
  // argument is 0, or whose near equals far, is the identity.
  static void LookAtLH(qjMatrix* out, const qjVector3* eye, const qjVector3* at, const qjVector3* up);
  static void PerspectiveFovLH(qjMatrix* out, float fovY, float aspect, float zNear, float zFar);
  static void PerspectiveLH(qjMatrix* out, float width, float height, float zNear, float zFar);
  static void OrthoLH(qjMatrix* out, float width, float height, float zNear, float zFar);

  static void SetIdentity(qjMatrix* out);
};
