/*
 * Steps the cameras of the room's views, defines the view windows and prepares a camera's matrices
 * for drawing. UpdateCamera builds a 3-D camera afresh each time; a 2-D one is copied from a small
 * cache when its rectangle and angle match, or else built and then cached. Cache slots are stamped
 * from the frame counter, so the one unused longest gives way first. UpdateDefaultCamera does this
 * for the default camera and makes it active.
 */
#include "Files/Camera/ViewCameras.h"

#include <algorithm>
#include <cmath>

#include "Files/Camera/Camera.h"
#include "Files/Camera/CameraManager.h"
#include "Files/Camera/WindowViews.h"
#include "Files/Code/Compare.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/Graphics/GraphicsPerf.h"
#include "Files/Graphics/TextureDraw.h"
#include "Files/Graphics/ViewArea.h"
#include "Files/Instance/Room.h"

float g_DisplayScaleX = 1.0f;
float g_DisplayScaleY = 1.0f;
int g_DisplayOffsetX = 0;
int g_DisplayOffsetY = 0;

namespace {

constexpr float kDegreesToRadians3D = 0.017453292f;
constexpr float kPerspectiveNear = 1.0f;
constexpr float kPerspectiveFar = 32000.0f;
constexpr int kNoPortUnion = 999999;

// A slot's stamp lives in its target field; a new camera's -1 marks it free.
CCamera g_cachedCameras[kCachedCameraCount];

int CurrentFrame() { return static_cast<int>(GraphicsPerf::ms_frameCount); }

bool WithinEpsilon(float a, float b) { return static_cast<double>(std::fabs(a - b)) <= g_KZLMathEpsilon; }

// The eye stands one view width in front of depth 0, and the frustum is 1 wide at near distance 1.
// So a view 640 wide, seen from 640 away, spans 640 units at depth 0, and images drawn there keep
// their 2-D size. The width must not be zero, since the height is divided by it.
void Build3DCamera(float x, float y, float width, float height, float angle, CCamera* camera) {
  const qjVector3 eye{x + width * 0.5f, y + height * 0.5f, -width};
  const qjVector3 at{eye.x, eye.y, 0.0f};
  const float radians = -angle * kDegreesToRadians3D;
  const qjVector3 up{std::sin(radians), std::cos(radians), 0.0f};
  qjMatrix view, projection;
  qjMatrix::LookAtLH(&view, &eye, &at, &up);
  qjMatrix::PerspectiveLH(&projection, 1.0f, -height / width, kPerspectiveNear, kPerspectiveFar);
  camera->SetViewMat(view);
  camera->SetProjMat(projection);
  camera->ApplyMatrices();
  g_ViewAreaX = x;
  g_ViewAreaY = y;
  g_ViewAreaW = width;
  g_ViewAreaH = height;
  g_ViewAreaA = angle;
  SetViewExtents(x, y, width, height, angle);
}

// Current_View is set before the camera runs, so an update script sees the index of its own view.
// Cameras are looked up by id at each view, so one destroyed by an earlier view's script comes
// back null. A camera shared by two visible views is updated twice.
void StepViewCameras(CRoom* room) {
  for (int i = 0; i < kRoomViewCount; ++i) {
    const CViewKZ& view = room->m_Views[i];
    if (!view.visible) continue;
    Current_View = i;
    if (view.cameraID == -1) continue;
    CCamera* camera = g_CM.GetCamera(view.cameraID);
    if (camera != nullptr) camera->CameraUpdate();
  }
}

// The view index goes back to 0 after the step, also when an update script
// raises.
class ViewStepScope {
 public:
  ViewStepScope() = default;
  ~ViewStepScope() { Current_View = 0; }
  ViewStepScope(const ViewStepScope&) = delete;
  ViewStepScope& operator=(const ViewStepScope&) = delete;
};

}  // namespace

namespace {
// With no active camera the answer is false, the same as for a 2-D camera.
bool ActiveCameraIs3DForTiling() {
  const CCamera* camera = g_CM.GetActiveCamera();
  return camera != nullptr && !camera->Is2D();
}
}  // namespace

void CreateDefaultCamera() {
  g_DefaultCameraID = g_CM.CreateCamera()->GetID();
  // Tiled images are drawn once while a 3-D camera looks at them.
  TextureDraw_SetCameraTest(ActiveCameraIs3DForTiling);
}

CCamera* FindCachedCamera(float x, float y, float width, float height, float angle) {
  for (CCamera& slot : g_cachedCameras) {
    if (slot.GetTargetInstance() == -1) continue;
    if (WithinEpsilon(height, slot.GetViewHeight()) && WithinEpsilon(width, slot.GetViewWidth()) &&
        WithinEpsilon(x, slot.GetViewX()) && WithinEpsilon(y, slot.GetViewY()) &&
        WithinEpsilon(angle, slot.GetViewAngle())) {
      // A hit renews the stamp, which keeps a view in steady use from being the oldest.
      slot.SetTargetInstance(CurrentFrame());
      return &slot;
    }
  }
  return nullptr;
}

void CacheCamera(CCamera* camera) {
  const int frame = CurrentFrame();
  CCamera* chosen = nullptr;
  for (CCamera& slot : g_cachedCameras) {
    if (slot.GetTargetInstance() == -1) {
      chosen = &slot;
      break;
    }
  }
  if (chosen == nullptr) {
    for (CCamera& slot : g_cachedCameras) {
      const int stamp = slot.GetTargetInstance();
      // Stamps later than the current frame are not candidates. At frame 8 with stamps 5, 3 and 9,
      // the slot stamped 3 is replaced; if all were later than 8, nothing would be cached.
      if (stamp > frame) continue;
      if (chosen == nullptr || stamp < chosen->GetTargetInstance()) chosen = &slot;
    }
  }
  if (chosen == nullptr) return;
  chosen->SetTargetInstance(frame);
  chosen->CopyFrom(camera);
}

// The cache test compares the five view values only, so it must come after the 3-D case, whose
// matrices are built differently.
void UpdateCamera(float x, float y, float width, float height, float angle, CCamera* camera) {
  if (camera == nullptr) return;
  if (!camera->Is2D()) {
    Build3DCamera(x, y, width, height, angle, camera);
    return;
  }
  if (CCamera* cached = FindCachedCamera(x, y, width, height, angle)) {
    camera->CopyFrom(cached);
    camera->ApplyMatrices();
    return;
  }
  camera->SetViewX(x);
  camera->SetViewY(y);
  camera->SetViewWidth(width);
  camera->SetViewHeight(height);
  camera->SetViewAngle(angle);
  camera->Build2DView(x + width * 0.5f, y + height * 0.5f);
  camera->ApplyMatrices();
  CacheCamera(camera);
}

// Returns the camera that was active before, which may be null, so it has to be read before the
// switch. If the default camera cannot be found, the scratch camera takes its place.
CCamera* UpdateDefaultCamera(float x, float y, float width, float height, float angle) {
  CCamera* previous = g_CM.GetActiveCamera();
  CCamera* camera = g_CM.GetCamera(g_DefaultCameraID);
  if (camera == nullptr) camera = g_CM.GetTempCamera();
  UpdateCamera(x, y, width, height, angle, camera);
  g_CM.SetActiveCamera(camera->GetID());
  return previous;
}

void UpdateViews() {
  CRoom* room = Run_Room;
  if (room == nullptr) return;
  if (!room->m_enableViews) {
    for (int i = 0; i < kRoomViewCount; ++i) GR_Window_View_UnDefine(i);
    return;
  }
  {
    // The cameras step before the windows are defined, so the loop below reads the view fields as
    // the update scripts left them.
    ViewStepScope scope;
    StepViewCameras(room);
  }

  // The union starts inside out, so the first visible view sets all four sides.
  int left = kNoPortUnion, top = kNoPortUnion, right = -kNoPortUnion, bottom = -kNoPortUnion;
  for (int i = 0; i < kRoomViewCount; ++i) {
    // Undefining comes before the visibility test, so a view that was hidden since the last call
    // loses its window.
    GR_Window_View_UnDefine(i);
    const CViewKZ& view = room->m_Views[i];
    if (!view.visible) continue;
    GR_Window_View_Define(i, float(view.xport), float(view.yport), float(view.wport), float(view.hport),
                          view.xview, view.yview, view.wview, view.hview, view.angle, view.surfaceId,
                          view.cameraID);
    left = std::min(left, view.xport);
    top = std::min(top, view.yport);
    right = std::max(right, view.xport + view.wport);
    bottom = std::max(bottom, view.yport + view.hport);
  }
  // No visible view, or a union without width or height, leaves nothing to
  // scale by: the window shows the application surface one to one.
  if (right - left <= 0 || bottom - top <= 0) {
    g_DisplayScaleX = g_DisplayScaleY = 1.0f;
    return;
  }
  // Two ports side by side, 0 to 320 and 320 to 640, make a union 640 wide; an application width
  // of 1280 then gives a scale of 2.
  g_DisplayScaleX = static_cast<float>(g_ApplicationWidth) / static_cast<float>(right - left);
  g_DisplayScaleY = static_cast<float>(g_ApplicationHeight) / static_cast<float>(bottom - top);
}

CCamera* CachedCamera(int slot) {
  return slot >= 0 && slot < kCachedCameraCount ? &g_cachedCameras[slot] : nullptr;
}

// Setting the target to -1 is enough to free a slot; its old view values are skipped by the search
// until CacheCamera overwrites them.
void ViewCameras_Reset() {
  for (CCamera& slot : g_cachedCameras) slot.SetTargetInstance(-1);
  g_DisplayScaleX = g_DisplayScaleY = 1.0f;
  g_DisplayOffsetX = g_DisplayOffsetY = 0;
}
