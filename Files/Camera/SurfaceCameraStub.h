// What the surfaces must hear when a camera dies: no saved render-target
// state may refer to it afterwards. Replaced when the surfaces land; until
// then no state is saved, so the call only records the id (tests).
#pragma once

#include <vector>

void GR_handle_destroyed_camera(int cameraId);

// The ids told so far, oldest first; and back to none.
const std::vector<int>& SurfaceCameraStub_DestroyedIds();
void SurfaceCameraStub_Reset();
