/*
 * Checks how a view area, region, viewport or camera matrix pair turns into the view globals, the
 * room extents, the matrices and the frustum. The fixture's recording device logs what is sent to
 * it, so the tests compare both the globals and the exact calls. Control runs from a setter or
 * UpdateViewExtents to the globals, and the frustum is then read back from the matrices in force.
 * The code under test keeps state between calls: the initialised flag, the render target, the
 * region and the kept areas. Several tests therefore set that state, or clear the log, before the
 * call they judge.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Files/Graphics/ViewArea.h"
#include "tests/Files/Graphics/GraphicsSetupFixture.h"

namespace {

using ViewArea = GraphicsSetupFixture;

// The extents are stored as edges, not as a position and size. The tolerance of 0.001 is far below
// the 0.999 margin, so a margin that is missing or added by mistake still fails.
void ExpectExtents(float left, float top, float right, float bottom) {
  EXPECT_NEAR(g_roomExtents[0], left, 1e-3f);
  EXPECT_NEAR(g_roomExtents[1], top, 1e-3f);
  EXPECT_NEAR(g_roomExtents[2], right, 1e-3f);
  EXPECT_NEAR(g_roomExtents[3], bottom, 1e-3f);
}

// Row vector times matrix, w dropped.
std::array<float, 3> Apply(const std::array<float, 16>& m, float x, float y, float z) {
  // The translation sits in entries 12 to 14. Dropping w is right for the orthographic matrices
  // used here, which leave it at 1; a perspective matrix would need a division by w.
  return {x * m[0] + y * m[4] + z * m[8] + m[12], x * m[1] + y * m[5] + z * m[9] + m[13],
          x * m[2] + y * m[6] + z * m[10] + m[14]};
}

TEST_F(ViewArea, ViewAreaGivesExtentsAndTheFlippedProjectionInTheWindow) {
  // The extents are the upright box around the rotated view. At 90 degrees the 640x480 view turns
  // about its centre (320, 240) and becomes 480 wide and 640 high: x runs from 320 - 240 = 80 to
  // 560, y from 240 - 320 = -80 to 560.
  struct Case {
    float angle;
    std::array<float, 4> extents;
  } cases[] = {
      {0, {-0.999f, -0.999f, 640.999f, 480.999f}},
      {90, {80, -80, 560, 560}},
      {-90, {80, -80, 560, 560}},
      {180, {0, 0, 640, 480}},  // rotated: no margin
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("angle " + std::to_string(c.angle));
    graphics->ClearLog();
    GR_D3D_Set_View_Area(0, 0, 640, 480, c.angle);
    ExpectExtents(c.extents[0], c.extents[1], c.extents[2], c.extents[3]);
    EXPECT_EQ(g_ViewAreaA, c.angle);
    EXPECT_EQ(graphics->Log(), (std::vector<std::string>{"SetMatrix(0)", "SetMatrix(1)"}));  // world kept
  }
  // This is the matrix left by the last case, turned by 180 degrees. Its y scale is still plain
  // -2/480, so the rotation is not in the projection.
  const std::array<float, 16> projection = graphics->Matrix(eMatrix_Projection);
  EXPECT_FLOAT_EQ(projection[5], -2.0f / 480);  // y grows downwards on screen
  EXPECT_TRUE(g_ProjIsOrtho);
  EXPECT_EQ(g_ProjNear, 1.0f);
  EXPECT_EQ(g_ProjFar, 32000.0f);

  // The sign of the y scale depends on the render target at the time of the call, so changing the
  // target alone is not enough: the view area has to be set again.
  g_RenderTargetActive = -1;  // a surface keeps the height positive
  GR_D3D_Set_View_Area(0, 0, 640, 480, 0);
  EXPECT_FLOAT_EQ(graphics->Matrix(eMatrix_Projection)[5], 2.0f / 480);

  // The view area's centre lands in the middle of the picture.
  g_RenderTargetActive = 1;
  // The centre is (100 + 200/2, 50 + 100/2) = (200, 100), which must map to 0, 0. The corner (100,
  // 50) must map to -1, 1, because y is +1 at the top after projection.
  GR_D3D_Set_View_Area(100, 50, 200, 100, 0);
  const std::array<float, 3> centre = Apply(graphics->Matrix(eMatrix_WorldViewProjection), 200, 100, 0);
  EXPECT_NEAR(centre[0], 0, 1e-4f);
  EXPECT_NEAR(centre[1], 0, 1e-4f);
  const std::array<float, 3> corner = Apply(graphics->Matrix(eMatrix_WorldViewProjection), 100, 50, 0);
  EXPECT_NEAR(corner[0], -1, 1e-4f);
  EXPECT_NEAR(corner[1], 1, 1e-4f);  // top of the world at the top of the window
}

TEST_F(ViewArea, RegionIsLimitedToTheDisplayAndSetOnceForRepeatedValues) {
  // Without this flag the region would be stored but no viewport set, as the next test shows.
  g_GraphicsInitialised = true;
  g_States.Flush();  // only the region's own calls below
  graphics->ClearLog();
  // The two sides are limited separately: 4000 is cut to 1024, while 600 is below 768 and stays.
  window->displayWidth = 1024;
  window->displayHeight = 768;
  GR_D3D_Set_Region(4000, 600);
  int width = 0, height = 0;
  GR_D3D_Get_Region(&width, &height);
  EXPECT_EQ(width, 1024);
  EXPECT_EQ(height, 600);
  // The order matters: the flush comes before the viewport changes, and the matrices follow for
  // the new view area.
  EXPECT_EQ(graphics->Log(), (std::vector<std::string>{"Flush()", "SetViewPort(0, 0, 1024, 600)",
                                                       "SetMatrix(0)", "SetMatrix(1)"}));
  EXPECT_EQ(g_ViewPortW, 1024);
  EXPECT_EQ(g_ViewAreaW, 1024.0f);
  ExpectExtents(-0.999f, -0.999f, 1024.999f, 600.999f);

  // The repeat check has to work on the limited size. 5000 becomes 1024 again, so neither call may
  // reach the device.
  graphics->ClearLog();
  GR_D3D_Set_Region(1024, 600);
  GR_D3D_Set_Region(5000, 600);  // limited to the same region
  EXPECT_TRUE(graphics->calls.empty());
}

TEST_F(ViewArea, BeforeGraphicsExistOnlyTheGlobalsAreStored) {
  // The viewport globals must stay at -1 here. Had they taken 1, 2, 3, 4 now, the same call after
  // initialisation could pass for a repeat and leave the device without its viewport.
  GR_D3D_Set_View_Port(1, 2, 3, 4);
  EXPECT_EQ(g_ViewPortX, -1);
  EXPECT_TRUE(graphics->calls.empty());

  // A region differs from a viewport: its size and the view area are stored even this early, and
  // just the viewport is held back.
  GR_D3D_Set_Region(320, 200);
  EXPECT_EQ(region_width, 320);
  EXPECT_EQ(g_ViewAreaH, 200.0f);
  EXPECT_EQ(g_ViewPortW, -1);
  EXPECT_EQ(graphics->Count(GraphicsOp::SetViewPort), 0u);

  EXPECT_FALSE(GR_D3D_Start_Frame());
  EXPECT_FALSE(GR_D3D_Finish_Frame(true));
  EXPECT_EQ(graphics->Count(GraphicsOp::SceneBegin) + graphics->Count(GraphicsOp::Flip), 0u);

  g_GraphicsInitialised = true;
  GR_D3D_Set_View_Port(1, 2, 3, 4);
  EXPECT_EQ(graphics->Log(GraphicsOp::SetViewPort), std::vector<std::string>{"SetViewPort(1, 2, 3, 4)"});
  EXPECT_EQ(g_ViewPortH, 4);
}

TEST_F(ViewArea, PerspectiveProjectionTakesTheRoomOrAUnitSquare) {
  // A perspective camera has no flat rectangle to give back, so the area comes from the room size,
  // or from 0, 0, 1, 1 while no source for it is set. The unit square must be checked before the
  // source is installed.
  qjMatrix view, projection;
  const qjVector3 eye{0, 0, -10}, target{0, 0, 0}, up{0, 1, 0};
  qjMatrix::LookAtLH(&view, &eye, &target, &up);
  qjMatrix::PerspectiveFovLH(&projection, 1.0f, 1.5f, 1, 100);

  UpdateViewExtents(&view, &projection, nullptr, nullptr);
  EXPECT_EQ((std::array<float, 5>{g_ViewAreaX, g_ViewAreaY, g_ViewAreaW, g_ViewAreaH, g_ViewAreaA}),
            (std::array<float, 5>{0, 0, 1, 1, 0}));
  ExpectExtents(-0.999f, -0.999f, 1.999f, 1.999f);

  ViewArea_SetRoomSizeSource([](int* width, int* height) {
    *width = 800;
    *height = 600;
    return true;
  });
  UpdateViewExtents(&view, &projection, nullptr, nullptr);
  EXPECT_EQ(g_ViewAreaW, 800.0f);
  ExpectExtents(-0.999f, -0.999f, 800.999f, 600.999f);
}

TEST_F(ViewArea, OrthographicCameraGivesBackItsOwnRectangle) {
  struct Case {
    float x, y, w, h;
  } cases[] = {{0, 0, 640, 480}, {1000, -250, 320, 180}, {-64, 32, 100, 300}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    qjMatrix view, projection;
    // The camera stands over the rectangle's centre. For {1000, -250, 320, 180} that is (1160,
    // -160), and the area has to come back from the matrices alone, with extents from 999.001,
    // -250.999 to 1320.999, -69.001.
    const qjVector3 eye{c.x + c.w / 2, c.y + c.h / 2, -16000}, target{c.x + c.w / 2, c.y + c.h / 2, 0},
        up{0, 1, 0};
    qjMatrix::LookAtLH(&view, &eye, &target, &up);
    qjMatrix::OrthoLH(&projection, c.w, c.h, 0, 32000);
    UpdateViewExtents(&view, &projection, nullptr, nullptr);
    EXPECT_NEAR(g_ViewAreaX, c.x, 0.01f);
    EXPECT_NEAR(g_ViewAreaY, c.y, 0.01f);
    EXPECT_NEAR(g_ViewAreaW, c.w, 0.01f);
    EXPECT_NEAR(g_ViewAreaH, c.h, 0.01f);
    EXPECT_NEAR(g_ViewAreaA, 0, 0.01f);
    ExpectExtents(c.x - 0.999f, c.y - 0.999f, c.x + c.w + 0.999f, c.y + c.h + 0.999f);
  }
}

TEST_F(ViewArea, ViewWithoutHeightIsTakenAsUnrotated) {
  qjMatrix view, projection, inverseView, inverseViewProjection;
  qjMatrix::SetIdentity(&view);
  qjMatrix::OrthoLH(&projection, 640, 480, 0, 32000);
  qjMatrix::SetIdentity(&inverseView);
  qjMatrix::SetIdentity(&inverseViewProjection);
  // The width is twice the length of the first row, 2 * 320 = 640. The given inverses are used as
  // they stand: the projection itself would give a height of 480, not 0.
  inverseViewProjection.m[0] = 320;
  inverseViewProjection.m[5] = 0;  // no up direction at all
  UpdateViewExtents(&view, &projection, &inverseView, &inverseViewProjection);
  EXPECT_EQ(g_ViewAreaW, 640.0f);
  EXPECT_EQ(g_ViewAreaH, 0.0f);
  EXPECT_EQ(g_ViewAreaA, 0.0f);  // not "not a number"
  ExpectExtents(-320.999f, -0.999f, 320.999f, 0.999f);
}

// The last areas worked out are kept by the matrix entries they come from:
// whatever came before, each view gives what it gives when it comes first.
// Each case changes one entry the area is read from (the inverse view's
// translation, the first two rows of the inverse view-projection), with a
// rotated view among them and a not-a-number entry.
TEST_F(ViewArea, KeptAreasAnswerAsTheFirstWorkingOut) {
  const int entries[][2] = {{0, 0}, {0, 1}, {0, 2}, {0, 4}, {0, 5}, {0, 6}, {1, 12}, {1, 13}};
  std::vector<std::array<qjMatrix, 2>> inverses;  // inverse view, inverse view-projection
  qjMatrix turned;
  qjMatrix::SetIdentity(&turned);
  // The two rows are perpendicular and equally long, so this is a clean rotation of about 26.6
  // degrees with a scale, not a skew.
  turned.m[0] = 0.5f, turned.m[1] = 0.25f, turned.m[4] = -0.25f, turned.m[5] = 0.5f;
  for (const auto& entry : entries) {
    std::array<qjMatrix, 2> pair;
    qjMatrix::SetIdentity(&pair[0]);
    pair[1] = turned;
    pair[entry[0]].m[entry[1]] += 0.125f;
    inverses.push_back(pair);
  }
  inverses.push_back(inverses[0]);
  // Not-a-number is unequal to itself, so a lookup that compares floats would miss this entry
  // where one that compares bits would find it. The answer must be the same either way.
  inverses.back()[1].m[5] = std::numeric_limits<float>::quiet_NaN();
  qjMatrix view, projection;
  qjMatrix::SetIdentity(&view);
  qjMatrix::OrthoLH(&projection, 640, 480, 0, 32000);
  auto area = [&](const std::array<qjMatrix, 2>& pair) {
    UpdateViewExtents(&view, &projection, &pair[0], &pair[1]);
    std::array<float, 9> out = {g_ViewAreaX,      g_ViewAreaY,      g_ViewAreaW,
                                g_ViewAreaH,      g_ViewAreaA,      g_roomExtents[0],
                                g_roomExtents[1], g_roomExtents[2], g_roomExtents[3]};
    // The results are compared as bits because a not-a-number result would fail an ordinary
    // equality check even against itself. Bits also tell -0 from 0.
    std::array<uint32_t, 9> bits;
    std::memcpy(bits.data(), out.data(), sizeof bits);
    return bits;
  };
  std::vector<std::array<uint32_t, 9>> first;
  for (const auto& pair : inverses) {
    // Resetting before each view makes the reference a true first working out, with nothing kept
    // from the view before.
    ViewArea_Reset();
    first.push_back(area(pair));
  }
  ViewArea_Reset();
  // From here on nothing is reset. Three rounds over nine views with four calls each give 108
  // answers, a mix of fresh, repeated and returning views.
  for (size_t round = 0; round < 3; ++round) {
    for (size_t i = 0; i < inverses.size(); ++i) {
      // Each view between two others, and each right after itself.
      for (size_t k : {i, (i + 1) % inverses.size(), i, i}) {
        SCOPED_TRACE(std::to_string(round) + ": view " + std::to_string(k));
        EXPECT_EQ(area(inverses[k]), first[k]);
      }
    }
  }
}

TEST_F(ViewArea, DegenerateMatrixGivesZeroPlanesRatherThanNotANumber) {
  // All plane normals have length zero here, so dividing by that length would give 0/0. The
  // comparison with 0 fails for not-a-number.
  qjMatrix zero{};
  qjFrustum frustum;
  frustum.FromViewProjMat(zero);
  for (const float* plane : frustum.planes)
    for (int k = 0; k < 4; ++k) EXPECT_EQ(plane[k], 0.0f);
}

TEST_F(ViewArea, FrustumFollowsTheViewAndIsCachedUntilItChanges) {
  GR_D3D_Set_View_Area(0, 0, 640, 480, 0);
  const qjFrustum* frustum = Graphics::GetViewFrustum();
  // Signed distance to a plane, positive on the inner side. The frustum pointer is captured by
  // reference, so the lambda follows it when it is fetched again below.
  auto distance = [&](int plane, float x, float y, float z) {
    const float* p = frustum->planes[plane];
    return p[0] * x + p[1] * y + p[2] * z + p[3];
  };
  for (int plane = 0; plane < 6; ++plane) EXPECT_GT(distance(plane, 320, 240, 0), 0) << plane;
  EXPECT_NEAR(distance(0, 0, 240, 0), 0, 1e-3f);  // left edge of the view
  EXPECT_LT(distance(0, -10, 240, 0), 0);
  EXPECT_LT(distance(1, 650, 240, 0), 0);
  EXPECT_LT(distance(5, 320, 240, 20000), 0);  // past the far plane

  graphics->ClearLog();
  Graphics::GetViewFrustum();
  EXPECT_EQ(graphics->Count(GraphicsOp::GetMatrix), 0u);
  // Moving the view area must drop the cached frustum. The next fetch reads two matrices again,
  // and the left plane moves from x = 0 to x = 640.
  GR_D3D_Set_View_Area(640, 0, 640, 480, 0);
  frustum = Graphics::GetViewFrustum();
  EXPECT_EQ(graphics->Count(GraphicsOp::GetMatrix), 2u);
  EXPECT_NEAR(distance(0, 640, 240, 0), 0, 1e-3f);
}

}  // namespace
