// The surface target stack: setting a surface as colour target of stage 0
// saves viewport, camera view and matrices, culling switch and the targets
// in force (17 levels) and points a default camera over the surface; the
// reset brings all of it back. Stages 1 to 3 only bind an extra colour
// target. The stack runs in step with the back end's render-buffer stack,
// except that setting the stage-0 target already in force pushes a stack
// entry only, and its reset touches no binding, viewport or camera.
// Main thread only.
#pragma once

constexpr int kSurfaceStackSize = 17;
constexpr int kSurfaceStages = 4;

// -1 for a depth surface means the surface's own depth (stage 0).
bool QJKZL_surface_set_target_ext(int stage, int id, int depthId);
bool QJKZL_surface_set_target(int id, int depthId);
bool QJKZL_surface_reset_target();
int QJKZL_surface_get_target();
int QJKZL_surface_get_target_ext(int stage);  // -1 outside 0-3
int QJKZL_surface_get_target_depth();

// Entries in use.
int Surface_StackDepth();
// The surface is a current target (colour or depth) or saved in the stack.
bool FindActiveSurface(int id);
// The surface is a current target (colour or depth); saved ones do not count.
bool Surface_IsCurrentTarget(int id);
// No saved entry may bring back the camera any more.
void GR_handle_destroyed_camera(int cameraId);

// Empty stack, no targets (tests, graphics reset).
void SurfaceTargets_Reset();
