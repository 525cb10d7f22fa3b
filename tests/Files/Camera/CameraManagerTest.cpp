// The camera manager: numbering and reuse of ids, the table's growth,
// look-ups, destruction and what it clears, clones and the room's end.
#include "tests/Files/Camera/CameraTestSupport.h"

namespace camera_test {
namespace {

// Records the ids the destroyed-camera listener hears.
class CameraManager : public CameraWorld {
 protected:
  // The listener goes in after the base SetUp has reset the manager and after the list is cleared,
  // so a test sees just the ids destroyed by its own body.
  void SetUp() override {
    CameraWorld::SetUp();
    s_destroyed.clear();
    CameraManager_SetDestroyedListener([](int id) { s_destroyed.push_back(id); });
  }
  // The listener is removed first, because the base TearDown resets the manager and must not
  // report into the list any more.
  void TearDown() override {
    CameraManager_SetDestroyedListener(nullptr);
    CameraWorld::TearDown();
  }
  // Static because the listener is a lambda without captures and cannot reach a fixture object; it
  // therefore outlives each test and SetUp has to clear it.
  static inline std::vector<int> s_destroyed;
};

// Capacity starts at 1, so the second camera doubles the table to 2 and the third to 4. A freed
// slot is filled before a higher one is used.
TEST_F(CameraManager, IdsAreSlotsThatDoubleTheTableAndAreReused) {
  EXPECT_EQ(g_CM.Capacity(), 1);
  EXPECT_EQ(g_CM.CreateCamera()->GetID(), 0);
  EXPECT_EQ(g_CM.CreateCamera()->GetID(), 1);
  EXPECT_EQ(g_CM.Capacity(), 2);
  EXPECT_EQ(g_CM.CreateCamera()->GetID(), 2);
  EXPECT_EQ(g_CM.Capacity(), 4);
  g_CM.DestroyCamera(1);
  EXPECT_EQ(g_CM.GetCamera(1), nullptr);
  EXPECT_EQ(g_CM.CreateCamera()->GetID(), 1);
  // Slots below the room-camera mark are never handed out.
  g_CM.DestroyCamera(0);
  g_CM.SetRoomCameraMark(1);
  // Slot 0 is free but lies below the mark of 1, and slots 1 and 2 are taken, so the new camera
  // gets 3 and the table need not grow.
  EXPECT_EQ(g_CM.CreateCamera()->GetID(), 3);
  EXPECT_EQ(s_destroyed, (std::vector<int>{1, 0}));
}

TEST_F(CameraManager, PlacingACameraAtAnIdGrowsTheTableToReachIt) {
  struct Case {
    int id;
    int capacity;
  };
  // Three cameras leave a table of 4 with slot 3 free. Id 3 fits as it is, 5 needs 8 slots, and 40
  // ends at 56, which is not 4 doubled repeatedly. The negative ids leave the size alone.
  const Case cases[] = {{40, 56}, {5, 8}, {3, 4}, {-1, 4}, {-7, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // Each case needs the small table back: after the first one it has 56 slots, and the later
    // capacities could not show.
    CameraManager_Reset();
    for (int i = 0; i < 3; ++i) g_CM.CreateCamera();
    auto* camera = new CCamera();
    g_CM.AddCameraToList(camera, c.id);
    EXPECT_EQ(g_CM.Capacity(), c.capacity);
    if (c.id >= 0) {
      EXPECT_EQ(g_CM.GetCamera(c.id), camera);
    } else if (c.id == -1) {
      EXPECT_EQ(camera->GetID(), 3);  // placed as a new camera would be
    } else {
      // For an id below -1 the manager does not take the camera, so the caller still owns it and
      // must free it.
      delete camera;  // refused
    }
  }
}

TEST_F(CameraManager, PlacingOverACameraDestroysIt) {
  CCamera* old = g_CM.CreateCamera();
  // Making the old camera active lets the test see that it was really destroyed: the active camera
  // becomes null instead of passing to the newcomer in slot 0.
  g_CM.SetActiveCamera(old->GetID());
  auto* camera = new CCamera();
  g_CM.AddCameraToList(camera, 0);
  EXPECT_EQ(g_CM.GetCamera(0), camera);
  EXPECT_EQ(g_CM.GetActiveCamera(), nullptr);
  // Placing null is ignored; it does not empty the slot or destroy what is there.
  g_CM.AddCameraToList(nullptr, 0);
  EXPECT_EQ(g_CM.GetCamera(0), camera);
}

TEST_F(CameraManager, UnknownIdsAnswerNothing) {
  g_CM.CreateCamera();
  g_CM.StartRoom();  // the room list: every entry empty
  // With a single camera the table has one slot, so 1 is the first id past its end and 99 lies far
  // beyond it. The negative ids must not match an empty entry either.
  for (int id : {-1, -2, 1, 99}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(g_CM.GetCamera(id), nullptr);
    EXPECT_EQ(g_CM.FindCameraInList(id), -1);
    g_CM.DestroyCamera(id);
  }
  EXPECT_NE(g_CM.GetCamera(0), nullptr);
  EXPECT_TRUE(s_destroyed.empty());
}

TEST_F(CameraManager, DestroyingClearsTheActiveAndTemporaryCamerasAndTheViewsEntry) {
  CreateDefaultCamera();
  CCamera* viewCamera = g_CM.CreateCamera();
  // Entry 0 of the room list is the default camera, so view i has entry i + 1: view 3 is looked up
  // below as room camera 4.
  m_room->m_Views[3].cameraID = viewCamera->GetID();
  g_CM.StartRoom();
  EXPECT_EQ(g_CM.GetRoomCamera(0), g_CM.GetCamera(g_DefaultCameraID));
  EXPECT_EQ(g_CM.GetRoomCamera(4), viewCamera);

  g_CM.SetActiveCamera(viewCamera->GetID());
  g_CM.DestroyCamera(viewCamera->GetID());
  EXPECT_EQ(g_CM.GetActiveCamera(), nullptr);
  EXPECT_EQ(g_CM.GetRoomCamera(4), nullptr);

  CCamera* temp = g_CM.GetTempCamera();
  const int tempId = temp->GetID();
  EXPECT_EQ(g_CM.GetTempCamera(), temp);
  g_CM.DestroyCamera(tempId);
  EXPECT_EQ(g_CM.GetCamera(tempId), nullptr);
  // A new one is made on the next request.
  EXPECT_NE(g_CM.GetCamera(g_CM.GetTempCamera()->GetID()), nullptr);
}

TEST_F(CameraManager, ACameraFromAViewRecordTakesItsRectangleSpeedsBordersAndTarget) {
  EXPECT_EQ(g_CM.CreateCameraFromView(nullptr), nullptr);
  const QJRoomView record{1, 10, 20, 320, 240, 0, 0, 640, 480, 32, 16, -1, 4, 100004};
  CCamera* camera = g_CM.CreateCameraFromView(&record);
  EXPECT_EQ(camera->GetViewX(), 10);
  EXPECT_EQ(camera->GetViewY(), 20);
  EXPECT_EQ(camera->GetViewWidth(), 320);
  EXPECT_EQ(camera->GetViewHeight(), 240);
  EXPECT_EQ(camera->GetViewBorderX(), 32);
  EXPECT_EQ(camera->GetViewBorderY(), 16);
  EXPECT_EQ(camera->GetViewSpeedX(), -1);
  EXPECT_EQ(camera->GetViewSpeedY(), 4);
  EXPECT_EQ(camera->GetTargetInstance(), 100004);
  EXPECT_TRUE(camera->Is2D());
  // The camera looks at the centre of its rectangle: 10 + 320 / 2 = 170 and 20 + 240 / 2 = 140.
  EXPECT_NEAR(camera->GetCamPos().x, 170, 1e-2);
  EXPECT_NEAR(camera->GetCamPos().y, 140, 1e-2);
}

TEST_F(CameraManager, ACloneIsARoomOwnedCopyOfValuesScriptsAndMatrices) {
  EXPECT_EQ(g_CM.CloneCamera(5), nullptr);
  CCamera* source = Camera(10, 20, 320, 240);
  source->SetViewSpeedX(3);
  source->SetViewBorderY(8);
  source->SetTargetInstance(2);
  const RValue script = Real(m_script);
  source->SetUpdateScript(&script);
  qjMatrix perspective;
  qjMatrix::PerspectiveLH(&perspective, 1, -0.75f, 1, 32000);
  source->SetProjMat(perspective);
  // Set on the source to show that a clone inherits it; being room-owned, in contrast, is
  // something cloning itself sets.
  source->m_keptWithRoom = true;

  CCamera* clone = g_CM.CloneCamera(source->GetID());
  EXPECT_NE(clone->GetID(), source->GetID());
  EXPECT_TRUE(clone->m_roomOwned);
  EXPECT_TRUE(clone->m_keptWithRoom);
  EXPECT_EQ(clone->GetViewX(), 10);
  EXPECT_EQ(clone->GetViewSpeedX(), 3);
  EXPECT_EQ(clone->GetViewBorderY(), 8);
  EXPECT_EQ(clone->GetTargetInstance(), 2);
  EXPECT_EQ(clone->GetUpdateScript()->val, m_script);
  EXPECT_FALSE(clone->Is2D());
  for (int i = 0; i < 16; ++i) EXPECT_EQ(clone->GetViewProjMat().m[i], source->GetViewProjMat().m[i]);
}

TEST_F(CameraManager, AtRoomEndOnlyTheClonesKeptWithTheirRoomSurvive) {
  CCamera* loaded = g_CM.CreateCamera();
  g_CM.SetRoomCameraMark(1);
  CCamera* kept = g_CM.CloneCamera(loaded->GetID());
  kept->m_keptWithRoom = true;
  // This clone inherits a false m_keptWithRoom from its source. Its id is stored instead of the
  // pointer, since EndRoom deletes the camera.
  const int dropped = g_CM.CloneCamera(loaded->GetID())->GetID();
  CCamera* scripted = g_CM.CreateCamera();
  m_room->m_Views[0].cameraID = kept->GetID();
  g_CM.StartRoom();
  ASSERT_NE(g_CM.GetScriptInstance(), nullptr);

  g_CM.EndRoom();
  EXPECT_EQ(g_CM.GetCamera(loaded->GetID()), loaded);
  EXPECT_EQ(g_CM.GetCamera(kept->GetID()), kept);
  // A camera from CreateCamera is not room-owned, so it outlives the room even though its id is
  // above the mark and nothing marked it as kept.
  EXPECT_EQ(g_CM.GetCamera(scripted->GetID()), scripted);
  EXPECT_EQ(g_CM.GetCamera(dropped), nullptr);
  EXPECT_EQ(g_CM.GetScriptInstance(), nullptr);
  // The list is emptied even for view 0, whose camera is still alive in the table.
  for (int i = 0; i < kRoomCameraListSize; ++i) EXPECT_EQ(g_CM.GetRoomCamera(i), nullptr) << i;
}

TEST_F(CameraManager, CleanEmptiesTheTableButKeepsItsSize) {
  for (int i = 0; i < 3; ++i) g_CM.CreateCamera();
  g_CM.SetActiveCamera(2);
  g_CM.GetTempCamera();
  g_CM.Clean();
  EXPECT_EQ(g_CM.Capacity(), 4);
  EXPECT_EQ(g_CM.GetActiveCamera(), nullptr);
  EXPECT_EQ(g_CM.LastIndex(), -1);
  for (int id = 0; id < 4; ++id) EXPECT_EQ(g_CM.GetCamera(id), nullptr);
  EXPECT_EQ(g_CM.CreateCamera()->GetID(), 0);
}

}  // namespace
}  // namespace camera_test
