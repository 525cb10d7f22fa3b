/*
 * Keeps the ids of destroyed cameras in one list, repeats included, until the reset empties it.
 */
#include "Files/Camera/SurfaceCameraStub.h"

namespace {
std::vector<int> g_destroyedCameraIds;
}

void GR_handle_destroyed_camera(int cameraId) { g_destroyedCameraIds.push_back(cameraId); }

const std::vector<int>& SurfaceCameraStub_DestroyedIds() { return g_destroyedCameraIds; }

void SurfaceCameraStub_Reset() { g_destroyedCameraIds.clear(); }
