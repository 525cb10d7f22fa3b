// The drawing region, the viewport, the plain 2-D view that maps a rectangle
// of the world onto the viewport, and the world rectangle the current view
// can show (g_roomExtents), which drawing code culls against.
//
// 2-D views look from z = -16000 towards z = 0 with an orthographic
// projection of near 1 and far 32000. The projection's height is negated
// while drawing into the window and kept on a surface (g_RenderTargetActive),
// so y grows downwards in both.
#pragma once

#include "Files/Base/qjMatrix.h"

extern int region_width;  // the drawing region in pixels (640 x 480 at start)
extern int region_height;
extern int g_ViewPortX;  // the last viewport set here (-1 at start)
extern int g_ViewPortY;
extern int g_ViewPortW;
extern int g_ViewPortH;
extern float g_ViewAreaX;  // the current 2-D view: corner, size, angle in degrees (-1 at start)
extern float g_ViewAreaY;
extern float g_ViewAreaW;
extern float g_ViewAreaH;
extern float g_ViewAreaA;
// Left, top, right, bottom of the world the current view can show, enlarged.
extern float g_roomExtents[4];
extern bool g_ProjIsOrtho;  // kind and depth range of the current projection
extern float g_ProjNear;
extern float g_ProjFar;

// Where UpdateViewExtents takes the current room's size from for a
// perspective projection; false when there is no room. Installed by the room
// module.
using RoomSizeSource = bool (*)(int* width, int* height);
void ViewArea_SetRoomSizeSource(RoomSizeSource source);

// Nothing before graphics are initialised; otherwise flushes the batch,
// stores the four values and sets the back end's viewport.
void GR_D3D_Set_View_Port(int x, int y, int width, int height);
// Stores the view area, computes the extents and sets the plain 2-D view.
void GR_D3D_Set_View_Area(float x, float y, float width, float height, float angle);
// The region limited to the display; nothing when it does not change.
// Otherwise the viewport (when initialised) and the view area cover it.
void GR_D3D_Set_Region(int width, int height);
void GR_D3D_Get_Region(int* width, int* height);

// g_roomExtents from a view rectangle: the rectangle with a 0.999 margin when
// unrotated, else the rotated rectangle's bounding box about its centre.
void SetViewExtents(float x, float y, float width, float height, float angle);
// The view area and extents from a view and projection. A perspective
// projection gives the room's rectangle ((0, 0, 1, 1) without a room). Null
// inverses are computed.
void UpdateViewExtents(const qjMatrix* view, const qjMatrix* projection, const qjMatrix* inverseView,
                       const qjMatrix* inverseViewProjection);

// A view looking along +z at the rectangle's centre from z = eyeDepth, up
// turned by `angle` degrees so the picture rotates about the centre.
void LookAtRectangleCentre(float x, float y, float width, float height, float angle, float eyeDepth,
                           qjMatrix* view);
// The plain 2-D view of a rectangle rotated by `angle` degrees: the view and
// projection it sets, and the projection globals. The world matrix is kept.
void Build2DView(float x, float y, float width, float height, float angle, qjMatrix* view,
                 qjMatrix* projection);
void Set2DView(float x, float y, float width, float height, float angle);

// The globals of this file to their start values (tests).
void ViewArea_Reset();
