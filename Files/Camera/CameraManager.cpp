/*
 * Keeps cameras in a growing table of pointers, where a null entry is a free slot, and finds them
 * by id. GetCamera tries the last slot found, then the room list, then scans the table. The
 * active, temporary and room list pointers only borrow from the table, so DestroyCamera clears
 * them before the camera is freed. StartRoom makes the script instance and roots it for the
 * collector; EndRoom drops it along with the cameras that belong to the room.
 */
#include "Files/Camera/CameraManager.h"

#include <algorithm>
#include <new>

#include "Files/Camera/Camera.h"
#include "Files/Code/Collector.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/Object/ObjectTable.h"

CCameraManager g_CM;
int g_DefaultCameraID = -1;

namespace {

CameraDestroyedListener g_destroyedListener = nullptr;

constexpr int kStartCapacity = 1;
constexpr int kSparseGrowth = 16;

QJObjectBase* CameraScriptInstanceRoot() { return g_CM.GetScriptInstance(); }

}  // namespace

CCameraManager::CCameraManager() { Grow(kStartCapacity); }

CCameraManager::~CCameraManager() {
  for (int i = 0; i < m_capacity; ++i) delete m_cameras[i];
  delete[] m_cameras;
}

// The new table starts zeroed, so the added slots read as free. The whole old table is copied, so
// the capacity must never be below the present one.
void CCameraManager::Grow(int capacity) {
  CCamera** table = new CCamera*[static_cast<size_t>(capacity)]();
  if (m_cameras != nullptr) std::copy(m_cameras, m_cameras + m_capacity, table);
  delete[] m_cameras;
  m_cameras = table;
  m_capacity = capacity;
}

void CCameraManager::Clean() {
  for (int i = 0; i < m_capacity; ++i) {
    delete m_cameras[i];
    m_cameras[i] = nullptr;
  }
  std::fill(std::begin(m_roomCameras), std::end(m_roomCameras), nullptr);
  m_active = nullptr;
  ForgetScriptInstance();
  m_lastIndex = -1;
  m_temp = nullptr;
}

// Slots below the mark are passed over even when free. With mark 3, capacity 4 and slot 3 taken,
// the table grows to 8 and the camera gets slot 4.
void CCameraManager::Place(CCamera* camera) {
  int slot = -1;
  for (int i = std::max(m_roomCameraMark, 0); i < m_capacity; ++i) {
    if (m_cameras[i] == nullptr) {
      slot = i;
      break;
    }
  }
  if (slot < 0) {
    slot = m_capacity;
    Grow(m_capacity * 2);
  }
  m_cameras[slot] = camera;
  camera->SetID(slot);
  m_lastIndex = slot;
}

CCamera* CCameraManager::CreateCamera() {
  CCamera* camera = new CCamera();
  Place(camera);
  return camera;
}

void CCameraManager::AddCameraToList(CCamera* camera, int id) {
  if (camera == nullptr) return;
  if (id == -1) {
    Place(camera);
    return;
  }
  // With capacity 4, id 6 doubles the table to 8, while id 20 is beyond the double and grows it to
  // 36.
  if (id >= m_capacity) Grow(id < m_capacity * 2 ? m_capacity * 2 : id + kSparseGrowth);
  if (id < 0) return;
  if (m_cameras[id] != nullptr) DestroyCamera(id);
  camera->SetID(id);
  m_cameras[id] = camera;
}

// The remembered slot counts only if its camera still has the wanted id, so a stale m_lastIndex
// costs a search but gives no wrong camera. A hit in the room list leaves m_lastIndex as it was.
CCamera* CCameraManager::GetCamera(int id) {
  if (m_lastIndex != -1 && m_cameras[m_lastIndex] != nullptr && m_cameras[m_lastIndex]->GetID() == id) {
    return m_cameras[m_lastIndex];
  }
  for (CCamera* camera : m_roomCameras) {
    if (camera != nullptr && camera->GetID() == id) return camera;
  }
  if (id == -1) return nullptr;
  const int slot = FindCameraInList(id);
  return slot < 0 ? nullptr : m_cameras[slot];
}

int CCameraManager::FindCameraInList(int id) {
  if (id == -1) return -1;
  for (int i = 0; i < m_capacity; ++i) {
    if (m_cameras[i] != nullptr && m_cameras[i]->GetID() == id) {
      m_lastIndex = i;
      return i;
    }
  }
  return -1;
}

void CCameraManager::DestroyCamera(int id) {
  if (id == -1) return;
  int slot = -1;
  if (m_lastIndex != -1 && m_cameras[m_lastIndex] != nullptr && m_cameras[m_lastIndex]->GetID() == id) {
    slot = m_lastIndex;
  } else {
    slot = FindCameraInList(id);
  }
  if (slot < 0) return;
  CCamera* camera = m_cameras[slot];
  if (camera == m_active) m_active = nullptr;
  if (camera == m_temp) m_temp = nullptr;
  if (g_destroyedListener != nullptr) g_destroyedListener(id);
  // The room list is rebuilt through GetCamera, which looks at the list's
  // entries first: none may still point at the freed camera.
  for (CCamera*& entry : m_roomCameras) {
    if (entry == camera) entry = nullptr;
  }
  delete camera;
  m_cameras[slot] = nullptr;
  if (m_lastIndex == slot) m_lastIndex = -1;
  // A view of the room that still names the destroyed id now gets a null entry.
  BuildRoomCameraList();
}

CCamera* CCameraManager::CreateCameraFromView(const QJRoomView* view) {
  if (view == nullptr) return nullptr;
  CCamera* camera = CreateCamera();
  camera->SetViewX(static_cast<float>(view->xview));
  camera->SetViewY(static_cast<float>(view->yview));
  camera->SetViewWidth(static_cast<float>(view->wview));
  camera->SetViewHeight(static_cast<float>(view->hview));
  camera->SetViewSpeedX(static_cast<float>(view->hspeed));
  camera->SetViewSpeedY(static_cast<float>(view->vspeed));
  camera->SetViewBorderX(static_cast<float>(view->hborder));
  camera->SetViewBorderY(static_cast<float>(view->vborder));
  camera->SetViewAngle(0.0f);
  camera->SetTargetInstance(view->object);
  // Build2DView takes the centre, not the corner: a view at x 100 that is 640 wide is built around
  // x 420.
  camera->Build2DView(camera->GetViewX() + camera->GetViewWidth() * 0.5f,
                      camera->GetViewY() + camera->GetViewHeight() * 0.5f);
  return camera;
}

CCamera* CCameraManager::CloneCamera(int id) {
  CCamera* source = GetCamera(id);
  if (source == nullptr) return nullptr;
  // This may grow the table, but growing moves only the pointers, so source stays good.
  CCamera* clone = CreateCamera();
  clone->SetViewX(source->GetViewX());
  clone->SetViewY(source->GetViewY());
  clone->SetViewWidth(source->GetViewWidth());
  clone->SetViewHeight(source->GetViewHeight());
  clone->SetViewSpeedX(source->GetViewSpeedX());
  clone->SetViewSpeedY(source->GetViewSpeedY());
  clone->SetViewBorderX(source->GetViewBorderX());
  clone->SetViewBorderY(source->GetViewBorderY());
  clone->SetViewAngle(source->GetViewAngle());
  clone->SetTargetInstance(source->GetTargetInstance());
  clone->SetBeginScript(source->GetBeginScript());
  clone->SetEndScript(source->GetEndScript());
  clone->SetUpdateScript(source->GetUpdateScript());
  clone->SetViewMat(source->GetViewMat());
  clone->SetProjMat(source->GetProjMat());
  // EndRoom destroys the clone unless the kept flag copied from the source holds it back.
  clone->m_roomOwned = true;
  clone->m_keptWithRoom = source->m_keptWithRoom;
  return clone;
}

void CCameraManager::BuildRoomCameraList() {
  if (Run_Room == nullptr) return;
  m_roomCameras[0] = g_DefaultCameraID == -1 ? nullptr : GetCamera(g_DefaultCameraID);
  for (int i = 0; i < kRoomViewCount; ++i) {
    const int id = Run_Room->m_Views[i].cameraID;
    m_roomCameras[i + 1] = id == -1 ? nullptr : GetCamera(id);
  }
}

// The scratch camera sits in an ordinary slot, so it can be destroyed by id; DestroyCamera then
// clears m_temp and the next call here makes another.
CCamera* CCameraManager::GetTempCamera() {
  if (m_temp == nullptr) m_temp = CreateCamera();
  return m_temp;
}

void CCameraManager::StartRoom() {
  if (m_scriptInstance == nullptr) {
    m_scriptInstance = CInstance::Alloc(0.0f, 0.0f, 0, g_DummyObjectIndex, false);
    GC_AddDynamicRootSource(CameraScriptInstanceRoot);
  }
  BuildRoomCameraList();
}

// The root goes first. With the collector running, the instance is then left for it to free;
// without it, the instance is deleted here.
void CCameraManager::ForgetScriptInstance() {
  if (m_scriptInstance == nullptr) return;
  GC_RemoveDynamicRootSource(CameraScriptInstanceRoot);
  if (!g_fGarbageCollection) delete m_scriptInstance;
  m_scriptInstance = nullptr;
}

void CCameraManager::EndRoom() {
  ForgetScriptInstance();
  for (int i = std::max(m_roomCameraMark, 0); i < m_capacity; ++i) {
    CCamera* camera = m_cameras[i];
    if (camera != nullptr && camera->m_roomOwned && !camera->m_keptWithRoom) DestroyCamera(camera->GetID());
  }
  // The list is emptied after the loop because each DestroyCamera call rebuilds it from the
  // running room.
  std::fill(std::begin(m_roomCameras), std::end(m_roomCameras), nullptr);
}

void CameraManager_SetDestroyedListener(CameraDestroyedListener listener) { g_destroyedListener = listener; }

void CameraManager_Reset() {
  // Clean must come before the destructor, which deletes the cameras but neither drops the script
  // instance nor removes its root. Constructing anew also resets the capacity and the mark, which
  // Clean keeps.
  g_CM.Clean();
  g_CM.~CCameraManager();
  new (&g_CM) CCameraManager();
  g_DefaultCameraID = -1;
}
