/*
 * Checks the 3D transform calls by the matrices they leave in the graphics fixture. World
 * transforms, the matrix stack and the projections all act on shared current matrices, so each
 * test sets a known state, makes its call and reads the result back or sends a point through it.
 * Points are row vectors: a matrix applies from the left-hand point onwards, and elements 12 to 14
 * hold the translation. Projection calls also set globals for near and far plane, orthographic
 * mode and sprite culling, which are checked alongside.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "Files/Graphics/Transforms3D.h"
#include "tests/Files/Graphics/GraphicsSetupFixture.h"

namespace {

using Transforms3D = GraphicsSetupFixture;
using Matrix = std::array<float, 16>;

// The call writes its result back into its arguments, so the by-value parameters serve as both
// input and output.
std::array<float, 3> TransformPoint(float x, float y, float z) {
  GR_3D_TransformVertex(x, y, z);
  return {x, y, z};
}

void ExpectPoint(const std::array<float, 3>& actual, const std::array<float, 3>& expected) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-4f) << "component " << i;
}

// Depths beyond 16000 either way stop at the limit, while the limit itself and -15999.5 pass
// unchanged. The setter and ClampDepth must agree, so both are checked for each value.
TEST_F(Transforms3D, DepthIsClampedToTheTwoDimensionalRange) {
  struct Case {
    float in, out;
  } cases[] = {{20000, 16000}, {-20000, -16000}, {16000, 16000}, {-15999.5f, -15999.5f}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.in));
    GR_3D_Set_Depth(c.in);
    EXPECT_EQ(GR_Depth, c.out);
    EXPECT_EQ(ClampDepth(c.in), c.out);
  }
}

// Set replaces the world matrix, Add multiplies behind it. Adding therefore also acts on a
// translation already there: scaling x by 10 after moving by (1, 2, 3) takes the origin to (10, 2,
// 3), not (1, 2, 3).
TEST_F(Transforms3D, AddedTransformationsApplyAfterTheWorldMatrix) {
  GR_3D_Transform_Set_Scaling(2, 2, 2);
  GR_3D_Transform_Add_Translation(1, 0, 0);
  ExpectPoint(TransformPoint(1, 0, 0), {3, 0, 0});  // scaled first, then moved

  GR_3D_Transform_Set_Translation(1, 2, 3);
  ExpectPoint(TransformPoint(0, 0, 0), {1, 2, 3});
  GR_3D_Transform_Add_Scaling(10, 1, 1);
  ExpectPoint(TransformPoint(0, 0, 0), {10, 2, 3});

  GR_3D_Transform_Set_Rotation_Z(90);
  GR_3D_Transform_Add_Translation(5, 0, 0);
  // Turning by 90 degrees takes (1, 0, 0) to (0, -1, 0), counter-clockwise where y points down;
  // the added move then gives (5, -1, 0).
  ExpectPoint(TransformPoint(1, 0, 0), {5, -1, 0});

  GR_3D_Transform_Set_Identity();
  ExpectPoint(TransformPoint(7, 8, 9), {7, 8, 9});
  EXPECT_EQ(graphics->Calls(GraphicsOp::SetMatrix).back().a, eMatrix_World);
}

// Rotation about an arbitrary axis must give the same matrix as the dedicated X, Y and Z calls.
// The Z axis is passed with length 3, which only works if the axis is normalised first.
TEST_F(Transforms3D, AxisRotationMatchesTheMatchingAxisRotation) {
  struct Case {
    float x, y, z;
    void (*set)(float);
    void (*add)(float);
  } cases[] = {{1, 0, 0, GR_3D_Transform_Set_Rotation_X, GR_3D_Transform_Add_Rotation_X},
               {0, 1, 0, GR_3D_Transform_Set_Rotation_Y, GR_3D_Transform_Add_Rotation_Y},
               {0, 0, 3, GR_3D_Transform_Set_Rotation_Z, GR_3D_Transform_Add_Rotation_Z}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + "," + std::to_string(c.z));
    c.set(30);
    const Matrix expected = graphics->Matrix(eMatrix_World);
    GR_3D_Transform_Set_Rotation_Axis(c.x, c.y, c.z, 30);
    const Matrix axis = graphics->Matrix(eMatrix_World);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(axis[i], expected[i], 1e-5f) << "m" << i;

    // Starting from a translation makes the order visible: an added rotation must turn the offset
    // (1, 1, 1) as well, which an identity start would not show.
    GR_3D_Transform_Set_Translation(1, 1, 1);
    c.add(45);
    const Matrix added = graphics->Matrix(eMatrix_World);
    GR_3D_Transform_Set_Translation(1, 1, 1);
    GR_3D_Transform_Add_Rotation_Axis(c.x, c.y, c.z, 45);
    const Matrix addedAxis = graphics->Matrix(eMatrix_World);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(addedAxis[i], added[i], 1e-5f) << "added m" << i;
  }
}

// Each pushed matrix carries its own number as x translation, so element 12 tells which one came
// back. Push fails when 51 are held; Pop, Top and Discard fail on an empty stack without touching
// the world matrix.
TEST_F(Transforms3D, StackHoldsFiftyOneWorldMatrices) {
  EXPECT_TRUE(GR_3D_Transform_Stack_Empty());
  EXPECT_FALSE(GR_3D_Transform_Stack_Pop());
  EXPECT_FALSE(GR_3D_Transform_Stack_Top());
  EXPECT_FALSE(GR_3D_Transform_Stack_Discard());
  EXPECT_EQ(graphics->Count(GraphicsOp::SetMatrix), 0u);  // world left alone

  for (int i = 1; i <= 51; ++i) {
    GR_3D_Transform_Set_Translation(float(i), 0, 0);
    ASSERT_TRUE(GR_3D_Transform_Stack_Push()) << i;
  }
  GR_3D_Transform_Set_Translation(52, 0, 0);
  // World 52 is refused and the stack stays as it was, so Top and the first Pop both bring back
  // 51.
  EXPECT_FALSE(GR_3D_Transform_Stack_Push());
  EXPECT_TRUE(GR_3D_Transform_Stack_Top());  // the 51st, still held
  EXPECT_EQ(graphics->Matrix(eMatrix_World)[12], 51.0f);
  EXPECT_TRUE(GR_3D_Transform_Stack_Pop());
  EXPECT_EQ(graphics->Matrix(eMatrix_World)[12], 51.0f);
  EXPECT_TRUE(GR_3D_Transform_Stack_Pop());
  EXPECT_EQ(graphics->Matrix(eMatrix_World)[12], 50.0f);

  GR_3D_Transform_Set_Translation(-1, 0, 0);
  EXPECT_TRUE(GR_3D_Transform_Stack_Discard());  // drops the 49th, world kept
  EXPECT_EQ(graphics->Matrix(eMatrix_World)[12], -1.0f);
  EXPECT_TRUE(GR_3D_Transform_Stack_Pop());
  EXPECT_EQ(graphics->Matrix(eMatrix_World)[12], 48.0f);
  GR_3D_Transform_Stack_Clear();
  EXPECT_TRUE(GR_3D_Transform_Stack_Empty());
}

TEST_F(Transforms3D, OrthographicProjectionOfTheWindow) {
  GR_3D_Projection_Ortho(0, 0, 640, 480, 0);
  const Matrix projection = graphics->Matrix(eMatrix_Projection);
  EXPECT_FLOAT_EQ(projection[0], 2.0f / 640);
  EXPECT_FLOAT_EQ(projection[5], -2.0f / 480);
  // The range 31999 is that of planes at 1 and 32000: 1 / (32000 - 1), and -1 / 31999 for the
  // offset.
  EXPECT_FLOAT_EQ(projection[10], 1.0f / 31999);
  EXPECT_FLOAT_EQ(projection[14], -1.0f / 31999);
  // The eye sits at (320, 240, -16000) looking at (320, 240, 0) with y up.
  const Matrix view = graphics->Matrix(eMatrix_View);
  // Multiplies the point as a row vector by the view matrix. The w term is left out, as a view
  // matrix does not change it.
  auto toView = [&](float x, float y, float z) {
    return std::array<float, 3>{x * view[0] + y * view[4] + z * view[8] + view[12],
                                x * view[1] + y * view[5] + z * view[9] + view[13],
                                x * view[2] + y * view[6] + z * view[10] + view[14]};
  };
  ExpectPoint(toView(320, 240, -16000), {0, 0, 0});
  ExpectPoint(toView(320, 240, 0), {0, 0, 16000});
  // In view space y still grows with the window's y; the negative element 5 of the projection is
  // what turns it over, so larger y ends lower on the screen.
  ExpectPoint(toView(320, 250, -16000), {0, 10, 0});
  EXPECT_TRUE(g_ProjIsOrtho);
  EXPECT_TRUE(g_SpriteIgnoreCull);
}

TEST_F(Transforms3D, PerspectiveFillsTheViewWithTheRectangle) {
  // Takes a point at z = 0, hence no elements 8 to 11, and divides by w as the hardware would. The
  // edges of the view then lie at -1 and 1.
  auto clip = [&](float x, float y) {
    const Matrix m = graphics->Matrix(eMatrix_WorldViewProjection);
    const float cx = x * m[0] + y * m[4] + m[12], cy = x * m[1] + y * m[5] + m[13],
                w = x * m[3] + y * m[7] + m[15];
    return std::array<float, 2>{cx / w, cy / w};
  };
  GR_3D_Projection_Perspective(100, 50, 640, 480, 0);
  EXPECT_FALSE(g_ProjIsOrtho);
  EXPECT_FALSE(g_SpriteIgnoreCull);
  EXPECT_EQ(g_ProjNear, 1.0f);
  EXPECT_EQ(g_ProjFar, 32000.0f);
  const std::array<float, 2> corner = clip(100, 50);
  // The opposite corner is 100 + 640 = 740 and 50 + 480 = 530. The sign of y depends on the render
  // target, so only its size and the change of sign between the corners are checked here.
  const std::array<float, 2> opposite = clip(740, 530);
  EXPECT_NEAR(corner[0], -1, 1e-4f);
  EXPECT_NEAR(opposite[0], 1, 1e-4f);
  EXPECT_NEAR(std::fabs(corner[1]), 1, 1e-4f);
  EXPECT_NEAR(opposite[1], -corner[1], 1e-4f);

  // The height's sign follows the target, as for the look-at projection.
  g_RenderTargetActive = -1;
  GR_3D_Projection_Perspective(100, 50, 640, 480, 0);
  EXPECT_NEAR(clip(100, 50)[1], -corner[1], 1e-4f);
}

TEST_F(Transforms3D, PerspectiveOfNoWidthLeavesViewAndProjection) {
  GR_3D_Projection_Ortho(0, 0, 640, 480, 0);
  // The orthographic call has set matrices itself; without clearing, the count below could not
  // show that the zero-width call set none.
  graphics->ClearLog();
  GR_3D_Projection_Perspective(0, 0, 0, 480, 0);
  EXPECT_EQ(graphics->Count(GraphicsOp::SetMatrix), 0u);
  EXPECT_TRUE(g_ProjIsOrtho);
  // No height is fine: the projection becomes the identity.
  GR_3D_Projection_Perspective(0, 0, 640, 0, 0);
  // The orthographic projection had -2 / 480 here, so a 1 shows that it was replaced.
  EXPECT_EQ(graphics->Matrix(eMatrix_Projection)[5], 1.0f);
}

TEST_F(Transforms3D, LookAtExtendedSignsFieldOfViewAndAspectByTheTarget) {
  GR_3D_Projection_LookAt_Ext(0, 0, -100, 0, 0, 0, 0, 1, 0, 60, 1.5f, 2, 500);
  EXPECT_FALSE(g_ProjIsOrtho);
  EXPECT_EQ(g_ProjNear, 2.0f);
  EXPECT_EQ(g_ProjFar, 500.0f);
  const Matrix window = graphics->Matrix(eMatrix_Projection);
  g_RenderTargetActive = -1;
  GR_3D_Projection_LookAt_Ext(0, 0, -100, 0, 0, 0, 0, 1, 0, 60, 1.5f, 2, 500);
  const Matrix surface = graphics->Matrix(eMatrix_Projection);
  // Half of 60 degrees in radians: 1 / tan(30 degrees) is about 1.732. With a render target active
  // the field of view is negated, and so is this element.
  EXPECT_FLOAT_EQ(window[5], 1.0f / std::tan(0.5f * 60 * 0.017453292f));
  EXPECT_FLOAT_EQ(surface[5], -window[5]);
  EXPECT_FLOAT_EQ(surface[0], window[0]);  // both signs cancel across

  graphics->ClearLog();
  GR_3D_Projection_LookAt(1, 2, 3, 1, 2, 4, 0, 1, 0);
  // The short form sets a single matrix and leaves the projection to an earlier call.
  EXPECT_EQ(graphics->Log(GraphicsOp::SetMatrix), std::vector<std::string>{"SetMatrix(0)"});
}

}  // namespace
