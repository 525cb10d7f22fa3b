// The surface target stack behind surface_set_target and
// surface_reset_target.
#include "Files/Surface/SurfaceTargets.h"

#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Base/qjMatrix.h"
#include "Files/Camera/Camera.h"
#include "Files/Camera/CameraManager.h"
#include "Files/Camera/ViewCameras.h"
#include "Files/Code/ScriptError.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Graphics/ViewArea.h"
#include "Files/RoomDraw/GuiView.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Surface/Surface.h"

namespace {

constexpr int kNoCamera = -1;
// Kept apart from kNoCamera because RestoreView treats them differently: without a camera the
// renderer's own matrices come back, while for a destroyed one the saved view goes to whichever
// camera is active.
constexpr int kDestroyedCamera = -2;

// One entry holds the state from before a stage-0 set: the view, the sprite cull flag and the
// targets that the matching reset brings back.
struct SurfaceStackEntry {
  int viewport[4];
  float viewX, viewY, viewW, viewH, viewAngle;
  qjMatrix view;
  qjMatrix projection;
  int camera;
  bool ignoreCull;
  int targets[kSurfaceStages];
  int depth;
};

SurfaceStackEntry g_stack[kSurfaceStackSize];
// The index of the next free slot, so the newest entry is at g_stackSP - 1 and 0 means that
// nothing is saved.
int g_stackSP = 0;
// Surface ids by stage, with -1 for the window or an unused stage.
int g_currentTargets[kSurfaceStages] = {-1, -1, -1, -1};
int g_currentDepthBuffer = -1;

void SaveCurrent(SurfaceStackEntry& entry) {
  entry.viewport[0] = g_ViewPortX;
  entry.viewport[1] = g_ViewPortY;
  entry.viewport[2] = g_ViewPortW;
  entry.viewport[3] = g_ViewPortH;
  // An active camera is the source of the view and matrices. Otherwise they come from the view
  // area globals and the renderer, and the entry is marked kNoCamera.
  if (CCamera* camera = g_CM.GetActiveCamera()) {
    entry.viewX = camera->GetViewX();
    entry.viewY = camera->GetViewY();
    entry.viewW = camera->GetViewWidth();
    entry.viewH = camera->GetViewHeight();
    entry.viewAngle = camera->GetViewAngle();
    entry.view = camera->GetViewMat();
    entry.projection = camera->GetProjMat();
    entry.camera = camera->GetID();
  } else {
    entry.viewX = g_ViewAreaX;
    entry.viewY = g_ViewAreaY;
    entry.viewW = g_ViewAreaW;
    entry.viewH = g_ViewAreaH;
    entry.viewAngle = g_ViewAreaA;
    Graphics::GetMatrix(eMatrix_View, entry.view.m);
    Graphics::GetMatrix(eMatrix_Projection, entry.projection.m);
    entry.camera = kNoCamera;
  }
  entry.ignoreCull = CSprite::ms_ignoreCull;
  std::memcpy(entry.targets, g_currentTargets, sizeof entry.targets);
  entry.depth = g_currentDepthBuffer;
}

bool TargetsMatch(const SurfaceStackEntry& entry) {
  // All stages are compared, so an extra stage set since the entry was saved counts as a change
  // too.
  return std::memcmp(entry.targets, g_currentTargets, sizeof entry.targets) == 0 &&
         entry.depth == g_currentDepthBuffer;
}

void GiveMatrices(CCamera* camera, const SurfaceStackEntry& entry) {
  camera->SetViewMat(entry.view);
  camera->SetProjMat(entry.projection);
  camera->ApplyMatrices();
}

// Bytes are compared, not values, so 0 and -0 differ; that costs only a repeated application of
// the matrices.
bool SameMatrix(const qjMatrix& a, const qjMatrix& b) { return std::memcmp(a.m, b.m, sizeof a.m) == 0; }

// Viewport and camera as they were before the entry's set.
//
// The default camera is given the saved matrices, pointed at the saved view
// and given the matrices again. Applying them the first time is skipped
// when it cannot matter: everything it sets, the second application sets
// again (unless the camera would rebuild a dirty view on the way). The second
// is skipped when the 2-D camera's update applied those very matrices just
// before.
void RestoreView(const SurfaceStackEntry& entry) {
  GR_D3D_Set_View_Port(entry.viewport[0], entry.viewport[1], entry.viewport[2], entry.viewport[3]);
  if (entry.camera != kNoCamera && entry.camera != kDestroyedCamera) {
    // If the camera cannot be found, the active one stays in force and receives the saved view
    // below.
    if (CCamera* camera = g_CM.GetCamera(entry.camera)) {
      g_CM.SetActiveCamera(entry.camera);
      if (entry.camera != g_DefaultCameraID || camera->IsViewDirty()) {
        GiveMatrices(camera, entry);
        // A camera other than the default is finished once it has its matrices; only the default
        // camera goes on to have its view updated.
        if (entry.camera != g_DefaultCameraID) return;
      } else {
        camera->SetViewMat(entry.view);
        camera->SetProjMat(entry.projection);
      }
    }
  }
  UpdateCamera(entry.viewX, entry.viewY, entry.viewW, entry.viewH, entry.viewAngle, g_CM.GetActiveCamera());
  if (entry.camera == kNoCamera) {
    // No camera was in force: the renderer's own matrices come back.
    Graphics::SetMatrix(eMatrix_View, entry.view.m);
    Graphics::SetMatrix(eMatrix_Projection, entry.projection.m);
    return;
  }
  // Asked for again because the active camera may have been switched above.
  CCamera* camera = g_CM.GetActiveCamera();
  if (camera == nullptr) return;
  if (camera->Is2D() && !camera->IsViewDirty() && SameMatrix(camera->GetViewMat(), entry.view) &&
      SameMatrix(camera->GetProjMat(), entry.projection))
    return;
  // UpdateCamera works from position, size and angle, so the saved matrices are put back over
  // whatever it computed.
  GiveMatrices(camera, entry);
}

bool SetExtraStage(int stage, int id, bool change, Texture* colour) {
  // Extra stages push no entry and leave the depth buffer alone. Their ids are put back when the
  // stage-0 entry saved before them is popped.
  if (!change) return true;
  g_currentTargets[stage] = id;
  return Graphics::SetRenderTarget(stage, colour, nullptr);
}

}  // namespace

bool QJKZL_surface_set_target_ext(int stage, int id, int depthId) {
  if (stage < 0 || stage >= kSurfaceStages) {
    dbg_csol->Output("surface_set_target failing as stage not valid %d %d\n", stage, g_stackSP);
    return false;
  }
  // Without a depth surface, stage 0 uses the target's own: setting surface 5 with depth -1
  // records 5 as both colour and depth. For other stages -1 stays and means no depth.
  if (stage == 0 && depthId == -1) depthId = id;
  const bool change = g_currentTargets[stage] != id || (stage == 0 && g_currentDepthBuffer != depthId);
  if (change) {
    if (!g_GraphicsInitialised) {
      dbg_csol->Output("surface_set_target failing as graphics are not valid %d\n", g_stackSP);
      return false;
    }
    // Queued drawing belongs to the old target and must go out before the switch.
    Graphics::Flush();
  }
  RSurface* surface = GR_Surface_Get(id);
  if (surface == nullptr) {
    QJError("Trying to set a surface target that does not exist.");
    return false;
  }
  Texture* depth = nullptr;
  if (depthId != -1) {
    RSurface* depthSurface = GR_Surface_Get(depthId);
    if (depthSurface == nullptr) {
      QJError("Trying to use a depth buffer of a surface target that does not exist.");
      return false;
    }
    depth = GR_Texture_Get_Surface(depthSurface->depthTexture);
  }
  Texture* colour = GR_Texture_Get_Surface(surface->texture);
  if (colour == nullptr) {
    dbg_csol->Output("surface_set_target failing as texture is NULL\n");
    return false;
  }
  if (g_stackSP >= kSurfaceStackSize) {
    QJError("Surface stack is full - ensure surface_reset_target() is called for each surface_set_target().");
    return false;
  }
  if (stage != 0) return SetExtraStage(stage, id, change, colour);

  // The state is saved before the viewport, camera and target ids below are overwritten. An entry
  // is pushed even when the target stays the same, so that each successful stage-0 set is answered
  // by one reset.
  SaveCurrent(g_stack[g_stackSP++]);
  if (!change) return true;
  if (!Graphics::SaveRenderTarget()) {
    // The entry goes again, so the two stacks stay in step.
    --g_stackSP;
    QJError("surface stack is full - ensure surface_reset_target() is called for each surface_set_target().");
    return false;
  }
  // On failure the saved target and the stack entry are both undone, and since the ids are
  // recorded only at the end, they still name the old target.
  if (!Graphics::SetRenderTarget(0, colour, depth)) {
    Graphics::RestoreRenderTarget();
    --g_stackSP;
    dbg_csol->Output("surface_set_target failing as SetRenderTarget failed %d\n", g_stackSP);
    return false;
  }
  GR_D3D_Set_View_Port(0, 0, surface->width, surface->height);
  // The view covers the surface at one unit per pixel: a 320 x 240 surface gets a view from (0, 0)
  // of 320 by 240.
  UpdateDefaultCamera(0.0f, 0.0f, float(surface->width), float(surface->height), 0.0f);
  g_currentTargets[0] = id;
  g_currentDepthBuffer = depthId;
  return true;
}

bool QJKZL_surface_set_target(int id, int depthId) { return QJKZL_surface_set_target_ext(0, id, depthId); }

bool QJKZL_surface_reset_target() {
  if (g_stackSP <= 0) {
    QJError("Unbalanced surface stack. you are trying to pop a surface that has not been set.");
    return false;
  }
  // The reference stays usable after g_stackSP drops, because the slot keeps its contents until
  // the next push.
  const SurfaceStackEntry& entry = g_stack[g_stackSP - 1];
  // If nothing changed, the back end and the view are left alone and only the bookkeeping below is
  // restored.
  const bool change = !TargetsMatch(entry);
  if (change) {
    if (!g_GraphicsInitialised) {
      dbg_csol->Output("surface_reset_target failing as graphics not valid %d\n", g_stackSP);
      return false;
    }
    Graphics::Flush();
    // The entry is popped only after this succeeds, so a failed reset leaves the stack and the
    // target ids as they were.
    if (!Graphics::RestoreRenderTarget()) {
      dbg_csol->Output("surface_reset_target failing as RestoreRenderTarget fails %d\n", g_stackSP);
      return false;
    }
  }
  --g_stackSP;
  std::memcpy(g_currentTargets, entry.targets, sizeof g_currentTargets);
  g_currentDepthBuffer = entry.depth;
  CSprite::ms_ignoreCull = entry.ignoreCull;
  // Back at the bottom of the stack while the GUI is drawn, the GUI view is set up afresh instead
  // of restoring the saved view.
  if (g_InGUI_Zone && g_stackSP == 0) {
    SetGuiView();
    return true;
  }
  if (change) RestoreView(entry);
  return true;
}

int QJKZL_surface_get_target() { return g_currentTargets[0]; }

int QJKZL_surface_get_target_ext(int stage) {
  // A stage out of range answers -1, the same as a stage with no surface.
  return stage >= 0 && stage < kSurfaceStages ? g_currentTargets[stage] : -1;
}

int QJKZL_surface_get_target_depth() { return g_currentDepthBuffer; }

int Surface_StackDepth() { return g_stackSP; }

bool Surface_IsCurrentTarget(int id) {
  if (id < 0) return false;  // -1 stands for the window in every slot
  // A surface lent only as a depth buffer counts as a target too, so freeing it also triggers a
  // reset.
  if (id == g_currentDepthBuffer) return true;
  for (int target : g_currentTargets)
    if (target == id) return true;
  return false;
}

bool FindActiveSurface(int id) {
  if (id < 0) return false;
  if (Surface_IsCurrentTarget(id)) return true;
  // Only the slots below g_stackSP are live; those above may still hold ids from entries already
  // popped.
  for (int i = 0; i < g_stackSP; ++i) {
    const SurfaceStackEntry& entry = g_stack[i];
    if (entry.depth == id) return true;
    for (int target : entry.targets)
      if (target == id) return true;
  }
  return false;
}

// Saved entries must not look up a camera that is gone. Only the id is replaced, so the saved view
// and matrices can still be applied to the active camera.
void GR_handle_destroyed_camera(int cameraId) {
  for (int i = 0; i < g_stackSP; ++i)
    if (g_stack[i].camera == cameraId) g_stack[i].camera = kDestroyedCamera;
}

void SurfaceTargets_Reset() {
  // This drops the entries without restoring them: no back end call is made and no view or camera
  // changes.
  g_stackSP = 0;
  for (int& target : g_currentTargets) target = -1;
  g_currentDepthBuffer = -1;
}
