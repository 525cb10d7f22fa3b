// The cameras of the room's views: the per-frame step that updates each
// visible view's camera and registers the views with the window, the set-up
// of a camera from a world rectangle with a cache of built 2-D cameras, and
// the default camera used when the room has no views (and by surfaces).
#pragma once

class CCamera;

extern float g_DisplayScaleX;  // application size / size of the union of visible ports
extern float g_DisplayScaleY;
// Window position of the GUI layer's origin (0 unless something moves it).
extern int g_DisplayOffsetX;
extern int g_DisplayOffsetY;

constexpr int kCachedCameraCount = 16;

// Makes the default camera and stores its id in g_DefaultCameraID.
void CreateDefaultCamera();
// Points a camera at a world rectangle (angle in degrees) and applies it. A
// 2-D camera is copied from the cache when the rectangle was built before;
// a 3-D camera is always rebuilt and never cached. Null is ignored.
void UpdateCamera(float x, float y, float width, float height, float angle, CCamera* camera);
// The cached camera within the match tolerance (stamped with this frame), or
// null.
CCamera* FindCachedCamera(float x, float y, float width, float height, float angle);
// Keeps a copy of a built 2-D camera: a free slot, else the least recently
// stamped one (lowest index among equals).
void CacheCamera(CCamera* camera);
// Points the default camera (the temporary one when there is none) at the
// rectangle and makes it active; answers the camera that was active.
CCamera* UpdateDefaultCamera(float x, float y, float width, float height, float angle);
// The per-frame view step, before the views are drawn.
void UpdateViews();

// The cache slot (tests); its target field holds the stamp, -1 when free.
CCamera* CachedCamera(int slot);
// Empty cache, display scales of 1 and offsets of 0 (tests).
void ViewCameras_Reset();
