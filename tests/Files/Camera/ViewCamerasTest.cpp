// The view cameras of the room: the cache of built 2-D cameras, 3-D cameras
// pointed at a rectangle, the default camera, and the per-frame view step
// with its window registration and display scales.
#include "tests/Files/Camera/CameraTestSupport.h"

namespace camera_test {
namespace {

using ViewCameras = CameraWorld;

// A cached camera follows nothing, so its target instance holds the frame of its last use instead;
// -1 marks a free slot. Frame 0 is a valid stamp and counts as used.
int CachedSlotsInUse() {
  int used = 0;
  for (int i = 0; i < kCachedCameraCount; ++i) used += CachedCamera(i)->GetTargetInstance() != -1;
  return used;
}

// The second request comes from another camera, so a hit depends on the rectangle and not on who
// asks.
TEST_F(ViewCameras, TheSameRectangleInALaterFrameIsCopiedFromTheCache) {
  CCamera* first = g_CM.CreateCamera();
  GraphicsPerf::ms_frameCount = 1;
  UpdateCamera(10, 20, 300, 200, 0, first);
  EXPECT_EQ(CachedSlotsInUse(), 1);
  EXPECT_EQ(CachedCamera(0)->GetTargetInstance(), 1);
  EXPECT_EQ(CachedCamera(0)->GetViewWidth(), 300);
  EXPECT_NEAR(g_ViewAreaW, 300, 1e-3);

  // Marked so that a rebuild would show.
  qjMatrix marker;
  qjMatrix::SetIdentity(&marker);
  // Building this rectangle would not give 1234, so finding it in the second camera proves that
  // the matrices were copied from the slot.
  marker.m[12] = 1234;
  CachedCamera(0)->SetViewMat(marker);
  GraphicsPerf::ms_frameCount = 2;
  CCamera* second = g_CM.CreateCamera();
  UpdateCamera(10, 20, 300, 200, 0, second);
  EXPECT_EQ(second->GetViewMat().m[12], 1234);
  EXPECT_EQ(second->GetViewX(), 10);
  // A hit moves the slot's stamp on to the current frame and takes no second slot.
  EXPECT_EQ(CachedCamera(0)->GetTargetInstance(), 2);
  EXPECT_EQ(CachedSlotsInUse(), 1);
  // The copied view is also applied: it has reached the graphics back end.
  EXPECT_EQ(m_graphics->Matrix(0)[12], 1234);
}

TEST_F(ViewCameras, RectanglesWithinTheToleranceShareASlot) {
  struct Case {
    const char* what;
    float dx, dy, dw, dh, da;
    bool shared;
  };
  const Case cases[] = {
      {"the same", 0, 0, 0, 0, 0, true},
      {"x within 1e-5", 0.5e-5f, 0, 0, 0, 0, true},
      {"every value within 1e-5", 0.5e-5f, -0.5e-5f, 0.6e-5f, -0.6e-5f, 0.5e-5f, true},
      {"x off by 1e-4", 1e-4f, 0, 0, 0, 0, false},
      {"height off by 1e-4", 0, 0, 0, 1e-4f, 0, false},
      {"angle off by 1e-4", 0, 0, 0, 0, 1e-4f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this the slots filled by earlier cases would be counted too, and could be hit.
    ViewCameras_Reset();
    UpdateCamera(1, 2, 300, 200, 0, g_CM.CreateCamera());
    // Both calls fall in the same frame, so a slot can be shared at once. Near 200 floats are
    // about 1.5e-5 apart, so a height offset of 1e-4 survives the addition.
    UpdateCamera(1 + c.dx, 2 + c.dy, 300 + c.dw, 200 + c.dh, c.da, g_CM.CreateCamera());
    EXPECT_EQ(CachedSlotsInUse(), c.shared ? 1 : 2);
  }
}

TEST_F(ViewCameras, AFullCacheReplacesTheLeastRecentlyStampedSlot) {
  CCamera* camera = g_CM.CreateCamera();
  // Slot i gets x = i and stamp i + 1, which makes slot 0 the oldest. One camera serves for all,
  // as slots are told apart by rectangle.
  for (int i = 0; i < kCachedCameraCount; ++i) {
    GraphicsPerf::ms_frameCount = uint32_t(i + 1);
    UpdateCamera(float(i), 0, 100, 100, 0, camera);
  }
  EXPECT_EQ(CachedSlotsInUse(), kCachedCameraCount);
  GraphicsPerf::ms_frameCount = 20;
  UpdateCamera(0, 0, 100, 100, 0, camera);  // a hit: slot 0 is recent again
  UpdateCamera(50, 0, 100, 100, 0, camera);
  // The hit raised slot 0 from stamp 1 to 20, so slot 1 with stamp 2 is now the oldest and gives
  // way.
  EXPECT_EQ(CachedCamera(1)->GetViewX(), 50);
  EXPECT_EQ(CachedCamera(1)->GetTargetInstance(), 20);
  EXPECT_EQ(CachedCamera(0)->GetViewX(), 0);

  // Equal stamps: the lowest index goes.
  ViewCameras_Reset();
  GraphicsPerf::ms_frameCount = 5;
  for (int i = 0; i < kCachedCameraCount; ++i) UpdateCamera(float(i), 0, 100, 100, 0, camera);
  UpdateCamera(60, 0, 100, 100, 0, camera);
  EXPECT_EQ(CachedCamera(0)->GetViewX(), 60);
  EXPECT_EQ(CachedCamera(1)->GetViewX(), 1);

  // Stamps from later frames never qualify: nothing is replaced.
  GraphicsPerf::ms_frameCount = 4;
  // The request finds neither a match nor a slot it may replace, and the cache stays as it was.
  UpdateCamera(70, 0, 100, 100, 0, camera);
  for (int i = 0; i < kCachedCameraCount; ++i) EXPECT_NE(CachedCamera(i)->GetViewX(), 70) << i;
}

TEST_F(ViewCameras, AThreeDimensionalCameraIsRebuiltUncachedAndSetsTheViewArea) {
  CCamera* camera = g_CM.CreateCamera();
  qjMatrix perspective;
  qjMatrix::PerspectiveLH(&perspective, 1, -1, 1, 32000);
  // The perspective has to be set before the update, because it is what makes the camera count as
  // 3-D and bypass the cache.
  camera->SetProjMat(perspective);
  ASSERT_FALSE(camera->Is2D());
  UpdateCamera(100, 50, 400, 300, 0, camera);
  EXPECT_EQ(CachedSlotsInUse(), 0);
  EXPECT_FALSE(camera->IsOrthoProj());
  // The centre of the rectangle, 100 + 400 / 2 and 50 + 300 / 2, seen from one view width away.
  EXPECT_NEAR(camera->GetCamPos().x, 300, 1e-2);
  EXPECT_NEAR(camera->GetCamPos().y, 200, 1e-2);
  EXPECT_NEAR(camera->GetCamPos().z, -400, 1e-2);
  EXPECT_FLOAT_EQ(g_ViewAreaX, 100);
  EXPECT_FLOAT_EQ(g_ViewAreaY, 50);
  EXPECT_FLOAT_EQ(g_ViewAreaW, 400);
  EXPECT_FLOAT_EQ(g_ViewAreaH, 300);
  // The extents lie 0.999 outside the rectangle: 100 - 0.999 on the left and 50 + 300 + 0.999 at
  // the bottom.
  EXPECT_NEAR(g_roomExtents[0], 99.001f, 1e-3);
  EXPECT_NEAR(g_roomExtents[3], 350.999f, 1e-3);
}

TEST_F(ViewCameras, TheDefaultCameraBecomesActiveAndTheTemporaryOneStandsInForIt) {
  CCamera* before = g_CM.CreateCamera();
  g_CM.SetActiveCamera(before->GetID());
  // The camera that was active is returned, so a caller can put it back later. There is no default
  // camera yet, so the temporary one is set up and made active.
  EXPECT_EQ(UpdateDefaultCamera(0, 0, 640, 480, 0), before);
  CCamera* temp = g_CM.GetActiveCamera();
  EXPECT_EQ(temp, g_CM.GetTempCamera());
  EXPECT_EQ(temp->GetViewWidth(), 640);

  CreateDefaultCamera();
  // Now that a default camera exists it is used instead, and the temporary one comes back as the
  // previously active camera.
  EXPECT_EQ(UpdateDefaultCamera(0, 0, 320, 240, 0), temp);
  EXPECT_EQ(g_CM.GetActiveCamera(), g_CM.GetCamera(g_DefaultCameraID));
  EXPECT_EQ(g_CM.GetActiveCamera()->GetViewHeight(), 240);
}

// A started room with views enabled and an application size of 1920 x 540, against which the tests
// work out the display scales.
class ViewStep : public CameraWorld {
 protected:
  void SetUp() override {
    CameraWorld::SetUp();
    m_room->m_enableViews = true;
    g_ApplicationWidth = 1920;
    g_ApplicationHeight = 540;
    g_CM.StartRoom();
  }
  // View i visible through a new camera at (0, 0) following nothing.
  CCamera* ShowView(int i, int x, int y, int w, int h) {
    // The port and the camera's rectangle get the same size. The view is changed after StartRoom,
    // so UpdateViews has to read the room's views anew at each step.
    CViewKZ& view = m_room->m_Views[i];
    view.visible = true;
    view.xport = x;
    view.yport = y;
    view.wport = w;
    view.hport = h;
    CCamera* camera = Camera(0, 0, float(w), float(h));
    view.cameraID = camera->GetID();
    return camera;
  }
};

TEST_F(ViewStep, VisibleViewsAreRegisteredAndScaleTheDisplay) {
  ShowView(0, 0, 0, 640, 360);
  ShowView(1, 640, 0, 640, 360);
  // The window view reports the view's own x, not that of its camera, which stays at 0.
  m_room->m_Views[1].xview = 25;
  m_room->m_Views[1].surfaceId = 3;
  UpdateViews();
  // The two ports side by side span 1280 x 360, so the scales are 1920 / 1280 and 540 / 360.
  EXPECT_FLOAT_EQ(g_DisplayScaleX, 1.5f);
  EXPECT_FLOAT_EQ(g_DisplayScaleY, 1.5f);
  EXPECT_EQ(WindowView_Count(), 2);
  const WindowViewRecord* second = WindowView_Get(1);
  EXPECT_TRUE(second->defined);
  EXPECT_EQ(second->portX, 640);
  EXPECT_EQ(second->viewX, 25);
  EXPECT_EQ(second->surface, 3);
  EXPECT_EQ(second->camera, m_room->m_Views[1].cameraID);

  // Hidden again: undefined at the next step.
  m_room->m_Views[1].visible = false;
  UpdateViews();
  EXPECT_EQ(WindowView_Count(), 1);
  EXPECT_FALSE(WindowView_Get(1)->defined);
  // View 0 alone is 640 wide: 1920 / 640 = 3.
  EXPECT_FLOAT_EQ(g_DisplayScaleX, 3.0f);
}

TEST_F(ViewStep, WithoutAPortAreaTheDisplayScalesStayOne) {
  struct Case {
    const char* what;
    int wport, hport;
    bool visible;
  };
  const Case cases[] = {
      {"no visible view", 640, 360, false},
      {"a port without width", 0, 360, true},
      {"a port without height", 640, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Neither 1 nor a scale these ports could give, so the checks show that the step really writes
    // 1 and does not just leave the old values.
    g_DisplayScaleX = g_DisplayScaleY = 7;
    ShowView(0, 0, 0, c.wport, c.hport);
    m_room->m_Views[0].visible = c.visible;
    UpdateViews();
    EXPECT_EQ(g_DisplayScaleX, 1.0f);
    EXPECT_EQ(g_DisplayScaleY, 1.0f);
  }
}

TEST_F(ViewStep, OnlyVisibleViewsStepTheirCamerasWhoseScriptsSeeTheirOwnView) {
  CCamera* hidden = ShowView(2, 0, 0, 200, 100);
  m_room->m_Views[2].visible = false;
  Place(700, 700, 100001);
  // A speed of -1 lets the view reach its target in a single step.
  hidden->SetViewSpeedX(-1);
  hidden->SetTargetInstance(100001);
  CCamera* scripted = ShowView(5, 0, 0, 200, 100);
  const RValue script = Real(m_script);
  scripted->SetUpdateScript(&script);
  ShowView(6, 0, 0, 200, 100);
  // The step must pass over an id without a camera and still finish.
  m_room->m_Views[6].cameraID = 77;  // names no camera

  UpdateViews();
  EXPECT_EQ(hidden->GetViewX(), 0);
  EXPECT_FALSE(WindowView_Get(2)->defined);
  ASSERT_EQ(ScriptCalls().size(), 1u);
  // While a view's camera is stepped Current_View is that view's index, and it is back at 0
  // afterwards.
  EXPECT_EQ(ScriptCalls()[0].view, 5);
  EXPECT_EQ(Current_View, 0);

  m_room->m_Views[2].visible = true;
  UpdateViews();
  // The target at x = 700 lies beyond the right edge of the 200 wide view, which moves until that
  // edge reaches it: 700 - 200 = 500, within the room's 1000.
  EXPECT_EQ(hidden->GetViewX(), 500);
}

TEST_F(ViewStep, ViewsDisabledUndefineEveryWindowViewAndStepNothing) {
  CCamera* scripted = ShowView(0, 0, 0, 640, 360);
  const RValue script = Real(m_script);
  scripted->SetUpdateScript(&script);
  UpdateViews();
  ASSERT_EQ(WindowView_Count(), 1);
  // Turning views off must take back the window view defined by the step before, not just stop
  // defining new ones.
  m_room->m_enableViews = false;
  UpdateViews();
  EXPECT_EQ(WindowView_Count(), 0);
  EXPECT_EQ(ScriptCalls().size(), 1u);
  // Without a current room the step returns early; the count of script calls stays at the one from
  // the first step.
  Run_Room = nullptr;
  UpdateViews();
  EXPECT_EQ(ScriptCalls().size(), 1u);
}

}  // namespace
}  // namespace camera_test
