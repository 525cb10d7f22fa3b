/*
 * Checks the matrix builders, product, transpose and inverse, largely by what they do to points.
 * Matrices are 16 floats in row order and a point is a row vector on the left, so a translation
 * sits in elements 12 to 14 and the left factor of a product acts first. The table tests start
 * from a matrix filled with a nonzero value, so an element the builder skips shows up as an error.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "Files/Base/qjMatrix.h"

namespace {

using Vec4 = std::array<float, 4>;

// Row vector times matrix.
Vec4 Transform(const Vec4& v, const qjMatrix& m) {
  Vec4 out{};
  for (int column = 0; column < 4; ++column) {
    // Element 4 * row + column weights input row for output column. With m[12] = 5 a point with w
    // = 1 gains 5 in x, and one with w = 0 does not move.
    for (int row = 0; row < 4; ++row) out[column] += v[row] * m.m[4 * row + column];
  }
  return out;
}

void ExpectNear(const Vec4& actual, const Vec4& expected, const std::string& what) {
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-5f) << what << " component " << i;
}

void ExpectMatrix(const qjMatrix& actual, const std::array<float, 16>& expected, const std::string& what) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual.m[i], expected[i], 1e-5f) << what << " m" << i;
}

qjMatrix Filled(float value) {
  qjMatrix m;
  for (float& element : m.m) element = value;
  return m;
}

const std::array<float, 16> kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

TEST(qjMatrixTest, RotationsMoveRowVectorsAsExpected) {
  enum Builder { kX, kY, kZ, kAxis };
  struct Case {
    const char* name;
    Builder builder;
    qjVector3 axis;
    float degrees;
    Vec4 point, expected;
  };
  // A quarter turn about z takes +x to -y with SetZRotation but to +y with CreateRotationAxis. The
  // 120 degree turn about (1, 1, 1) cycles the axes, x to y to z, so it exercises the mixed terms
  // that the single-axis cases leave at zero.
  const Case cases[] = {
      {"z 90", kZ, {}, 90, {1, 0, 0, 1}, {0, -1, 0, 1}},
      {"z 180", kZ, {}, 180, {1, 2, 0, 1}, {-1, -2, 0, 1}},
      {"x 90", kX, {}, 90, {0, 1, 0, 1}, {0, 0, -1, 1}},
      {"x -90", kX, {}, -90, {0, 1, 0, 1}, {0, 0, 1, 1}},
      {"y 90", kY, {}, 90, {0, 0, 1, 1}, {-1, 0, 0, 1}},
      {"y 0", kY, {}, 0, {3, 4, 5, 1}, {3, 4, 5, 1}},
      // About an axis the sense is the opposite of the single-axis builders.
      {"axis z 90", kAxis, {0, 0, 1}, 90, {1, 0, 0, 1}, {0, 1, 0, 1}},
      {"axis x 90", kAxis, {1, 0, 0}, 90, {0, 1, 0, 1}, {0, 0, 1, 1}},
      {"axis y 90", kAxis, {0, 1, 0}, 90, {0, 0, 1, 1}, {1, 0, 0, 1}},
      {"axis diagonal 120", kAxis, {1, 1, 1}, 120, {1, 0, 0, 1}, {0, 1, 0, 1}},
      {"axis unnormalised", kAxis, {0, 0, 5}, 90, {1, 0, 0, 1}, {0, 1, 0, 1}},
  };
  for (const Case& c : cases) {
    qjMatrix m = Filled(7.0f);  // builders must overwrite every element
    // CreateRotationAxis writes the normalised axis back through its pointer, and c is const, so
    // it gets a copy.
    qjVector3 axis = c.axis;
    switch (c.builder) {
      case kX:
        qjMatrix::SetXRotation(&m, c.degrees);
        break;
      case kY:
        qjMatrix::SetYRotation(&m, c.degrees);
        break;
      case kZ:
        qjMatrix::SetZRotation(&m, c.degrees);
        break;
      case kAxis:
        qjMatrix::CreateRotationAxis(&m, &axis, c.degrees);
        break;
    }
    ExpectNear(Transform(c.point, m), c.expected, c.name);
  }
}

TEST(qjMatrixTest, RotationAxisIsNormalisedInPlace) {
  qjMatrix m;
  qjVector3 axis{0, 0, 2};
  qjMatrix::CreateRotationAxis(&m, &axis, 30);
  EXPECT_FLOAT_EQ(axis.x, 0);
  EXPECT_FLOAT_EQ(axis.y, 0);
  EXPECT_FLOAT_EQ(axis.z, 1);
  qjMatrix z;
  qjMatrix::SetZRotation(&z, 30);
  // Elements 1 and 4 carry the sine, here 0.5 in size, and the opposite turning sense flips their
  // signs.
  EXPECT_NEAR(m.m[1], -z.m[1], 1e-6f);
  EXPECT_NEAR(m.m[4], -z.m[4], 1e-6f);
}

TEST(qjMatrixTest, LookAtPlacesTheTargetAheadOfTheEye) {
  struct Case {
    const char* name;
    qjVector3 eye, at, up;
    Vec4 point, expected;
  };
  // The expected point is in eye space: x right, y up, z the distance ahead. From (5, 0, 0)
  // towards the origin, (0, 0, 1) is 5 ahead and 1 to the right, giving (1, 0, 5). An up vector of
  // length 9 must not scale the result.
  const Case cases[] = {
      {"down +z", {0, 0, -10}, {0, 0, 0}, {0, 1, 0}, {0, 0, 0, 1}, {0, 0, 10, 1}},
      {"down +z, point up", {0, 0, -10}, {0, 0, 0}, {0, 1, 0}, {0, 3, 0, 1}, {0, 3, 10, 1}},
      {"down -x", {5, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 0, 0, 1}, {0, 0, 5, 1}},
      // Looking down -x with y up, world +z is to the right (left-handed).
      {"down -x, +z is right", {5, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 0, 1, 1}, {1, 0, 5, 1}},
      {"long up vector", {5, 0, 0}, {0, 0, 0}, {0, 9, 0}, {0, 0, 1, 1}, {1, 0, 5, 1}},
      {"offset eye", {1, 2, 3}, {1, 2, 4}, {0, 1, 0}, {1, 2, 8, 1}, {0, 0, 5, 1}},
  };
  for (const Case& c : cases) {
    qjMatrix m = Filled(7.0f);
    qjMatrix::LookAtLH(&m, &c.eye, &c.at, &c.up);
    ExpectNear(Transform(c.point, m), c.expected, c.name);
    // The last column is compared exactly: it must be 0, 0, 0, 1 for w to stay 1.
    EXPECT_EQ(m.m[3], 0.0f);
    EXPECT_EQ(m.m[7], 0.0f);
    EXPECT_EQ(m.m[11], 0.0f);
    EXPECT_EQ(m.m[15], 1.0f);
  }
}

TEST(qjMatrixTest, ProjectionsAndTheirDegenerateArguments) {
  enum Builder { kFov, kPerspective, kOrtho };
  struct Case {
    const char* name;
    Builder builder;
    float a, b, zNear, zFar;
    std::array<float, 16> expected;
  };
  const float halfPi = 1.5707963f;
  // For fov, the y scale is 1 / tan(pi / 4) = 1 and x is that over the aspect 2; depth scales by
  // 101 / 100 with offset -1.01. Perspective takes 2 * near / width = 1, ortho takes 2 / width =
  // 0.2 and depth 1 / (15 - 5). Arguments that would divide by zero must give the identity.
  const Case cases[] = {
      {"fov", kFov, halfPi, 2, 1, 101, {0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1.01f, 1, 0, 0, -1.01f, 0}},
      {"perspective", kPerspective, 2, 4, 1, 11, {1, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1.1f, 1, 0, 0, -1.1f, 0}},
      {"ortho", kOrtho, 10, 20, 5, 15, {0.2f, 0, 0, 0, 0, 0.1f, 0, 0, 0, 0, 0.1f, 0, 0, 0, -0.5f, 1}},
      {"fov zero angle", kFov, 0, 1, 1, 10, kIdentity},
      {"fov zero aspect", kFov, 1, 0, 1, 10, kIdentity},
      {"fov near is far", kFov, 1, 1, 3, 3, kIdentity},
      {"perspective zero width", kPerspective, 0, 10, 1, 100, kIdentity},
      {"perspective zero height", kPerspective, 10, 0, 1, 100, kIdentity},
      {"ortho near is far", kOrtho, 10, 10, 5, 5, kIdentity},
      {"ortho zero height", kOrtho, 10, 0, 1, 5, kIdentity},
  };
  for (const Case& c : cases) {
    qjMatrix m = Filled(7.0f);
    switch (c.builder) {
      case kFov:
        qjMatrix::PerspectiveFovLH(&m, c.a, c.b, c.zNear, c.zFar);
        break;
      case kPerspective:
        qjMatrix::PerspectiveLH(&m, c.a, c.b, c.zNear, c.zFar);
        break;
      case kOrtho:
        qjMatrix::OrthoLH(&m, c.a, c.b, c.zNear, c.zFar);
        break;
    }
    ExpectMatrix(m, c.expected, c.name);
  }

  // The near and far planes land at depth 0 and 1 after the divide by w.
  qjMatrix p;
  // The depth scale is 50 / 48: z = 2 gives 0, and z = 50 gives (2500 - 100) / 48 = 50, which
  // equals w, so the quotient is 1.
  qjMatrix::PerspectiveFovLH(&p, 1.0f, 1.5f, 2, 50);
  Vec4 nearPoint = Transform({0, 0, 2, 1}, p), farPoint = Transform({0, 0, 50, 1}, p);
  EXPECT_NEAR(nearPoint[2] / nearPoint[3], 0.0f, 1e-6f);
  EXPECT_NEAR(farPoint[2] / farPoint[3], 1.0f, 1e-6f);
}

TEST(qjMatrixTest, ProductAppliesTheLeftMatrixFirstAndMayOverwriteAnOperand) {
  qjMatrix rotate, translate, product;
  qjMatrix::SetZRotation(&rotate, 90);
  qjMatrix::SetIdentity(&translate);
  translate.m[12] = 5;
  qjMatrix::Multiply(&product, &rotate, &translate);
  // (1, 0, 0) turns to (0, -1, 0) and then moves to (5, -1, 0); the other order would give (0, -6,
  // 0).
  ExpectNear(Transform({1, 0, 0, 1}, product), {5, -1, 0, 1}, "rotate then translate");

  // Writing into an operand works only if no element is replaced while it is still needed;
  // product, built in a separate matrix, is the reference.
  qjMatrix a = rotate;
  a.Multiply(&a, &translate);  // this is the left operand
  ExpectMatrix(a, std::to_array(product.m), "this = this x b");
  qjMatrix b = translate;
  b.Multiply(&rotate, &b);  // this is the right operand
  ExpectMatrix(b, std::to_array(product.m), "this = a x this");

  qjMatrix transposed;
  qjMatrix::Transpose(&transposed, &product);
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      EXPECT_EQ(transposed.m[4 * row + column], product.m[4 * column + row]);
    }
  }
}

TEST(qjMatrixTest, InverseUndoesATransformAndRefusesASingularMatrix) {
  // A 2-D view and projection as the renderer builds them: the inverse must
  // map clip space back to world positions near 16000 without losing them.
  qjMatrix view, projection, product;
  const qjVector3 eye{320, 240, -16000}, target{320, 240, 0}, up{0, 1, 0};
  qjMatrix::LookAtLH(&view, &eye, &target, &up);
  qjMatrix::OrthoLH(&projection, 640, -480, 1, 32000);
  qjMatrix::Multiply(&product, &view, &projection);
  qjMatrix inverse = product;
  ASSERT_TRUE(inverse.Invert());
  const Vec4 world{100, 50, 0, 1};
  const Vec4 clip = Transform(world, product);
  const Vec4 back = Transform(clip, inverse);
  // Floats near 16000 are about 0.001 apart, so the 1e-5 tolerance used elsewhere could not hold
  // here.
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(back[i], world[i], 1e-2f) << "component " << i;

  qjMatrix check;
  qjMatrix::Multiply(&check, &product, &inverse);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(check.m[i], kIdentity[i], 1e-3f) << "m x inverse, m" << i;

  // Four equal rows make the determinant 0.
  qjMatrix singular = Filled(2.0f);
  EXPECT_FALSE(singular.Invert());
  ExpectMatrix(singular, std::to_array(Filled(2.0f).m), "singular matrix left as it was");
}

}  // namespace
