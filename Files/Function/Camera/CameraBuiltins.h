// The camera and view built-ins ("camera_create" ... "view_set_surface_id"):
// cameras addressed by their id in the camera manager, and the per-view
// settings of the current room through the view variable routines.
#pragma once

// Registers the 48 names in their order; start-up's camera entry runs it.
void InitCameraFunctions();
