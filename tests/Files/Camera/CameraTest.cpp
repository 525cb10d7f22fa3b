// A camera's matrices as the renderer gets them, what copying keeps, and its
// scripts: which values are accepted and how each kind runs.
#include <cmath>
#include <cstring>
#include <string>

#include "Files/Code/RefArray.h"
#include "Files/Code/RefString.h"
#include "Files/Code/RefTypes.h"
#include "tests/Files/Camera/CameraTestSupport.h"

namespace camera_test {
namespace {

using CameraTest = CameraWorld;

// The dirty flag makes ApplyMatrices build the view first, so the test need not call BuildView.
TEST_F(CameraTest, AppliedInTheWindowItSetsTheViewAreaAndExtentsAndFlipsY) {
  CCamera* camera = g_CM.CreateCamera();
  camera->SetViewWidth(640);
  camera->SetViewHeight(480);
  camera->SetViewDirty();
  camera->ApplyMatrices();

  EXPECT_FALSE(camera->IsViewDirty());
  EXPECT_NEAR(g_ViewAreaX, 0, 1e-3);
  EXPECT_NEAR(g_ViewAreaY, 0, 1e-3);
  EXPECT_NEAR(g_ViewAreaW, 640, 1e-3);
  EXPECT_NEAR(g_ViewAreaH, 480, 1e-3);
  EXPECT_NEAR(g_ViewAreaA, 0, 1e-3);
  // The extents are left, top, right and bottom, each 0.999 outside the view area: 0 - 0.999 and
  // 640 + 0.999.
  const float extents[4] = {-0.999f, -0.999f, 640.999f, 480.999f};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(g_roomExtents[i], extents[i], 1e-3) << i;

  // The camera's own projection has near 0 and a positive height; the
  // window gets it with y negated.
  const qjMatrix stored = camera->GetProjMat();
  EXPECT_FLOAT_EQ(stored.m[5], 2.0f / 480);
  EXPECT_FLOAT_EQ(stored.m[14], 0.0f);
  // The recorder keeps the view as matrix 0 and the projection as matrix 1.
  const auto projection = m_graphics->Matrix(1);
  EXPECT_FLOAT_EQ(projection[5], -stored.m[5]);
  EXPECT_FLOAT_EQ(projection[0], stored.m[0]);
  const auto view = m_graphics->Matrix(0);
  EXPECT_FLOAT_EQ(view[12], camera->GetViewMat().m[12]);
}

TEST_F(CameraTest, OnASurfaceTheProjectionIsHandedOverAsStored) {
  CCamera* camera = Camera(0, 0, 640, 480);
  // With -1 here the camera draws to a surface and the projection keeps the sign of its y scale,
  // unlike in the window.
  g_RenderTargetActive = -1;
  camera->ApplyMatrices();
  const auto projection = m_graphics->Matrix(1);
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(projection[i], camera->GetProjMat().m[i]) << i;
}

TEST_F(CameraTest, ARotatedViewStaysTwoDimensionalAndAPerspectiveDoesNot) {
  CCamera* camera = Camera(0, 0, 640, 480);
  camera->SetViewAngle(30);
  camera->BuildView();
  EXPECT_TRUE(camera->Is2D());
  qjMatrix perspective;
  // A negative height turns y over, and 0.75 is the 480 / 640 of the view.
  qjMatrix::PerspectiveLH(&perspective, 1, -0.75f, 1, 32000);
  camera->SetProjMat(perspective);
  EXPECT_FALSE(camera->Is2D());
  EXPECT_FALSE(camera->IsOrthoProj());
  // A rebuild keeps the perspective: the eye sits one view width away.
  camera->BuildView();
  EXPECT_FALSE(camera->IsOrthoProj());
  // At near distance 1 the frustum is 1 wide, so at distance 640 it is 640 wide: from there the
  // eye sees exactly the view's width. It stands over the centre, x = 640 / 2.
  EXPECT_NEAR(camera->GetCamPos().z, -640, 1e-2);
  EXPECT_NEAR(camera->GetCamPos().x, 320, 1e-2);
}

// Matrices given in turn, some again after others: every derived matrix is
// what a camera given only that pair computes, bit for bit, whether its
// inverses came from the cache or not.
TEST_F(CameraTest, MatricesGivenAgainDeriveWhatAFreshCameraDerives) {
  qjMatrix views[3], projections[2];
  const qjVector3 up{0, 1, 0};
  for (int i = 0; i < 3; ++i) {
    // The views differ just in x (0, 10 and 20), so a result taken from the wrong view shows in
    // the translation.
    const qjVector3 eye{10.0f * float(i), 5.0f, -16000.0f}, at{10.0f * float(i), 5.0f, 0.0f};
    qjMatrix::LookAtLH(&views[i], &eye, &at, &up);
  }
  qjMatrix::OrthoLH(&projections[0], 640, 480, 0, 32000);
  qjMatrix::PerspectiveLH(&projections[1], 1, -0.75f, 1, 32000);
  // Pairs of view and projection. Some follow a change of one matrix, some of both, and {0, 0},
  // {1, 0} and {2, 1} return after others have come between.
  const int order[][2] = {{0, 0}, {1, 0}, {0, 0}, {1, 1}, {2, 1}, {0, 0}, {1, 0}, {2, 1}, {2, 0}};
  CCamera* camera = g_CM.CreateCamera();
  for (const auto& [view, projection] : order) {
    SCOPED_TRACE(testing::Message() << "view " << view << ", projection " << projection);
    camera->SetViewMat(views[view]);
    camera->SetProjMat(projections[projection]);
    // A camera on the stack that has no slot in the manager's table and has been given no matrices
    // but this pair.
    CCamera fresh;
    fresh.SetViewMat(views[view]);
    fresh.SetProjMat(projections[projection]);
    const auto same = [](const qjMatrix& a, const qjMatrix& b) {
      // Compares bytes, which is stricter than comparing floats: 0.0 and -0.0 would count as
      // different.
      return std::memcmp(a.m, b.m, sizeof a.m) == 0;
    };
    EXPECT_TRUE(same(camera->GetInvViewMat(), fresh.GetInvViewMat()));
    EXPECT_TRUE(same(camera->GetInvProjMat(), fresh.GetInvProjMat()));
    EXPECT_TRUE(same(camera->GetViewProjMat(), fresh.GetViewProjMat()));
    EXPECT_TRUE(same(camera->GetInvViewProjMat(), fresh.GetInvViewProjMat()));
    EXPECT_EQ(camera->Is2D(), fresh.Is2D());
  }
}

// The target is made perspective and dirty before the copy, so that each flag differs from the
// source's and it shows which of the two survives.
TEST_F(CameraTest, CopyFromTakesMatricesAndRectangleButKeepsFlagsSpeedsAndTarget) {
  CCamera* source = Camera(10, 20, 300, 200);
  source->SetViewAngle(15);
  source->SetViewSpeedX(4);
  source->SetTargetInstance(100003);
  source->BuildView();
  CCamera* target = Camera(0, 0, 64, 64);
  qjMatrix perspective;
  qjMatrix::PerspectiveLH(&perspective, 1, -1, 1, 32000);
  target->SetProjMat(perspective);
  target->SetViewDirty();

  target->CopyFrom(source);
  // The copied projection is orthographic, yet the target still answers that it is not 2-D:
  // CopyFrom does not work the flag out again from the matrices.
  EXPECT_FALSE(target->Is2D());
  EXPECT_TRUE(target->IsViewDirty());
  EXPECT_EQ(target->GetViewX(), 10);
  EXPECT_EQ(target->GetViewHeight(), 200);
  EXPECT_EQ(target->GetViewAngle(), 15);
  // The source's speed of 4 and its target instance are not taken; these are the values a new
  // camera starts with.
  EXPECT_EQ(target->GetViewSpeedX(), 0);
  EXPECT_EQ(target->GetTargetInstance(), -1);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(target->GetProjMat().m[i], source->GetProjMat().m[i]);
    EXPECT_EQ(target->GetInvViewProjMat().m[i], source->GetInvViewProjMat().m[i]);
  }
}

// A function for building a method value. It is never run here, since the setters just store or
// refuse what they are given.
RValue& NothingToDo(CInstance*, CInstance*, RValue& result, int, RValue**) { return result; }

TEST_F(CameraTest, ScriptSettersAcceptNumbersMethodsAndScriptReferencesOnly) {
  CCamera* camera = g_CM.CreateCamera();
  RValue method;
  QJSetScriptRef(&method, NothingToDo, nullptr);
  QJObjectBase* plain = NewStruct();
  RValue text;
  RValue_SetUndefined(&text);
  QJCreateString(&text, "scr_camera");

  struct Case {
    const char* what;
    RValue value;
    bool accepted;
  };
  RValue undefined, int32, int64, boolean, scriptRef, instanceRef, array, structure;
  RValue_SetUndefined(&undefined);
  RValue_SetInt32(&int32, 3);
  RValue_SetInt64(&int64, 4);
  RValue_SetBool(&boolean, true);
  RValue_SetRef(&scriptRef, REFTYPE_SCRIPT, 2);
  RValue_SetRef(&instanceRef, REFTYPE_INSTANCE, 100001);
  RValue_SetArray(&array, ARRAY_RefAlloc(1));
  RValue_SetObject(&structure, plain);
  const Case cases[] = {
      {"real", Real(5), true},
      {"int32", int32, true},
      {"int64", int64, true},
      {"bool", boolean, true},
      {"method", method, true},
      {"script ref", scriptRef, true},
      {"undefined", undefined, false},
      {"string", text, false},
      {"array", array, false},
      {"struct", structure, false},
      {"instance ref", instanceRef, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Back to -1 before each case. A refused value must leave this in place, and an earlier
    // accepted one must not be mistaken for it.
    const RValue none = Real(-1);
    camera->SetEndScript(&none);
    const std::string error = ScriptErrorOf([&] { camera->SetEndScript(&c.value); });
    if (c.accepted) {
      EXPECT_EQ(error, "");
      // The value is stored in the kind it came in; a bool or an int32 is not turned into a real.
      EXPECT_EQ(camera->GetEndScript()->Kind(), c.value.Kind());
    } else {
      EXPECT_EQ(error, "camera_set_end_script :: invalid script reference");
      EXPECT_EQ(camera->GetEndScript()->val, -1.0);
    }
  }
  // Each setter puts its own function name in the error, so all three are tried.
  EXPECT_EQ(ScriptErrorOf([&] { camera->SetBeginScript(&undefined); }),
            "camera_set_begin_script :: invalid script reference");
  EXPECT_EQ(ScriptErrorOf([&] { camera->SetUpdateScript(&text); }),
            "camera_set_update_script :: invalid script reference");
  FREE_RValue(&text);
  FREE_RValue(&array);
}

TEST_F(CameraTest, AScriptIndexRunsOnTheScriptInstanceWithTheCameraAsCurrentObject) {
  CCamera* camera = g_CM.CreateCamera();
  const RValue script = Real(m_script);
  camera->SetBeginScript(&script);
  // Without a script instance nothing runs, yet a script was there.
  EXPECT_TRUE(camera->Begin());
  EXPECT_TRUE(ScriptCalls().empty());

  // Starting the room creates the script instance that scripts run on.
  g_CM.StartRoom();
  // A value unlike the camera's id, which is 0. During the call Current_Object must be that id,
  // and afterwards 7 again.
  Current_Object = 7;
  EXPECT_TRUE(camera->Begin());
  ASSERT_EQ(ScriptCalls().size(), 1u);
  EXPECT_EQ(ScriptCalls()[0].self, g_CM.GetScriptInstance());
  EXPECT_EQ(ScriptCalls()[0].other, g_CM.GetScriptInstance());
  EXPECT_EQ(ScriptCalls()[0].object, camera->GetID());
  EXPECT_EQ(Current_Object, 7);
  // -1 is no script; the end script starts as -1.
  EXPECT_FALSE(camera->End());
  EXPECT_FALSE(camera->ExecuteScript(nullptr));
  EXPECT_EQ(ScriptCalls().size(), 1u);
}

TEST_F(CameraTest, AMethodRunsWithTheScriptInstanceAsSelfAndStaysAliveThroughCollections) {
  // Switched on before the room starts, so the script instance is also made while the collector is
  // in use; the fixture has it off.
  g_fGarbageCollection = true;
  g_CM.StartRoom();
  CCamera* camera = g_CM.CreateCamera();
  {
    // The local value goes out of scope before the sweep, which leaves the camera's copy of the
    // reference.
    RValue method;
    QJSetScriptRef(&method, RecordingScript, nullptr);
    camera->SetUpdateScript(&method);
  }
  // The camera is the method's only holder.
  SweepUnreachableForTest();
  camera->CameraUpdate();
  ASSERT_EQ(ScriptCalls().size(), 1u);
  EXPECT_EQ(ScriptCalls()[0].self, g_CM.GetScriptInstance());
  EXPECT_EQ(ScriptCalls()[0].object, camera->GetID());
  // Once the camera is gone nothing holds the method any more, and the next sweep is free to
  // collect it.
  g_CM.DestroyCamera(camera->GetID());
  SweepUnreachableForTest();
  g_fGarbageCollection = false;
}

}  // namespace
}  // namespace camera_test
