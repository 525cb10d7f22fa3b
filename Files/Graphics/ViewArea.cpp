/*
 * Keeps the region, viewport, view rectangle and cull extents in globals and converts between a
 * view rectangle and matrices in both directions. GR_D3D_Set_View_Area goes forward: it stores the
 * rectangle, derives g_roomExtents and hands a view and an orthographic projection to the back
 * end. UpdateViewExtents goes backward from matrices to rectangle and extents, with a small cache
 * in front of the trigonometry. GR_D3D_Set_Region drives the viewport and the forward path
 * together.
 */
#include "Files/Graphics/ViewArea.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/PlatformWindow.h"

namespace {

constexpr int kStartRegionWidth = 640;
constexpr int kStartRegionHeight = 480;
constexpr int kNoViewPort = -1;
constexpr float kNoViewArea = -1.0f;

constexpr float kDegreeInRadians = 0.017453292f;
constexpr float kExtentMargin = 0.999f;
constexpr float kEyeDepth = -16000.0f;
constexpr float kNear2D = 1.0f;
constexpr float kFar2D = 32000.0f;
constexpr float kFullTurn = 6.2831855f;

RoomSizeSource g_roomSizeSource = nullptr;

// The view area a 2-D view and projection give depends only on the inverse
// view's translation and the first two rows of the inverse view-projection.
// A frame moving between a few targets (each surface target set and reset
// applies the surface's and then the window's matrices again) asks for the
// same few areas over and over, so the last two are kept, keyed by the exact
// bits of those entries.
struct ViewAreaKey {
  float entries[8];
};
struct ViewArea {
  float x, y, width, height, angle;
};
struct KnownViewAreas {
  ViewAreaKey keys[2];
  ViewArea areas[2];
  int count = 0;
  int next = 0;
};
KnownViewAreas g_knownViewAreas;

ViewAreaKey KeyOf(const qjMatrix& inverseView, const qjMatrix& inverseViewProjection) {
  const float* ivp = inverseViewProjection.m;
  return ViewAreaKey{{ivp[0], ivp[1], ivp[2], ivp[4], ivp[5], ivp[6], inverseView.m[12], inverseView.m[13]}};
}

const ViewArea* FindViewArea(const ViewAreaKey& key) {
  for (int i = 0; i < g_knownViewAreas.count; ++i) {
    // Comparing bits makes 0.0 and -0.0 different keys, which costs no more than a recomputation.
    // The key is eight floats without padding.
    if (std::memcmp(&g_knownViewAreas.keys[i], &key, sizeof key) == 0) return &g_knownViewAreas.areas[i];
  }
  return nullptr;
}

void KeepViewArea(const ViewAreaKey& key, const ViewArea& area) {
  KnownViewAreas& known = g_knownViewAreas;
  known.keys[known.next] = key;
  known.areas[known.next] = area;
  // Alternates between slots 0 and 1: with A and B kept, C overwrites A. A hit does not change
  // this order.
  known.next = 1 - known.next;
  known.count = std::min(known.count + 1, 2);
}

}  // namespace

int region_width = kStartRegionWidth;
int region_height = kStartRegionHeight;
int g_ViewPortX = kNoViewPort;
int g_ViewPortY = kNoViewPort;
int g_ViewPortW = kNoViewPort;
int g_ViewPortH = kNoViewPort;
float g_ViewAreaX = kNoViewArea;
float g_ViewAreaY = kNoViewArea;
float g_ViewAreaW = kNoViewArea;
float g_ViewAreaH = kNoViewArea;
float g_ViewAreaA = kNoViewArea;
float g_roomExtents[4] = {};
bool g_ProjIsOrtho = true;
float g_ProjNear = kNear2D;
float g_ProjFar = kFar2D;

namespace {

void StoreViewArea(float x, float y, float width, float height, float angle) {
  g_ViewAreaX = x;
  g_ViewAreaY = y;
  g_ViewAreaW = width;
  g_ViewAreaH = height;
  g_ViewAreaA = angle;
}

void StoreAndSetViewPort(int x, int y, int width, int height) {
  g_ViewPortX = x;
  g_ViewPortY = y;
  g_ViewPortW = width;
  g_ViewPortH = height;
  Graphics::SetViewPort(x, y, width, height);
}

float RowLength(const qjMatrix& m, int row) {
  const float squared =
      m.m[4 * row] * m.m[4 * row] + m.m[4 * row + 1] * m.m[4 * row + 1] + m.m[4 * row + 2] * m.m[4 * row + 2];
  return squared > 0.0f ? std::sqrt(squared) : 0.0f;
}

}  // namespace

void ViewArea_SetRoomSizeSource(RoomSizeSource source) { g_roomSizeSource = source; }

void GR_D3D_Set_View_Port(int x, int y, int width, int height) {
  if (!g_GraphicsInitialised) return;
  // What is batched so far belongs to the old viewport, so it has to go out before the change.
  Graphics::Flush();
  StoreAndSetViewPort(x, y, width, height);
}

void LookAtRectangleCentre(float x, float y, float width, float height, float angle, float eyeDepth,
                           qjMatrix* view) {
  const float centreX = x + width / 2;
  const float centreY = y + height / 2;
  const float radians = -angle * kDegreeInRadians;
  const qjVector3 eye{centreX, centreY, eyeDepth};
  const qjVector3 target{centreX, centreY, 0.0f};
  // At 0 degrees up is (0, 1, 0); at 90 the negated angle makes it about (-1, 0, 0).
  const qjVector3 up{std::sin(radians), std::cos(radians), 0.0f};
  qjMatrix::LookAtLH(view, &eye, &target, &up);
}

void Build2DView(float x, float y, float width, float height, float angle, qjMatrix* view,
                 qjMatrix* projection) {
  LookAtRectangleCentre(x, y, width, height, angle, kEyeDepth, view);
  g_ProjIsOrtho = true;
  g_ProjNear = kNear2D;
  g_ProjFar = kFar2D;
  // g_RenderTargetActive acts as a sign: 1 negates the height, -1 cancels the minus and keeps it.
  qjMatrix::OrthoLH(projection, width, -height * float(g_RenderTargetActive), kNear2D, kFar2D);
}

void Set2DView(float x, float y, float width, float height, float angle) {
  qjMatrix view, projection;
  Build2DView(x, y, width, height, angle, &view, &projection);
  Graphics::SetMatrices(nullptr, view.m, projection.m);
}

void SetViewExtents(float x, float y, float width, float height, float angle) {
  // 640 x 480 at (0, 0) gives -0.999, -0.999, 640.999, 480.999. An angle of 360 is not caught here
  // and gets the bounding box without a margin.
  if (std::fabs(angle) < 0.001f) {
    g_roomExtents[0] = x - kExtentMargin;
    g_roomExtents[1] = y - kExtentMargin;
    g_roomExtents[2] = x + width + kExtentMargin;
    g_roomExtents[3] = y + height + kExtentMargin;
    return;
  }
  const float radians = angle * kDegreeInRadians;
  const float c = std::fabs(std::cos(radians));
  const float s = std::fabs(std::sin(radians));
  // Absolute sine and cosine keep the two terms from cancelling in any quadrant. 640 x 480 at (0,
  // 0) turned by 90 degrees needs 480 x 640, so the extents become about 80, -80, 560, 560.
  const float boundingWidth = c * width + s * height;
  const float boundingHeight = s * width + c * height;
  g_roomExtents[0] = x + (width - boundingWidth) / 2;
  g_roomExtents[1] = y + (height - boundingHeight) / 2;
  g_roomExtents[2] = x + (width + boundingWidth) / 2;
  g_roomExtents[3] = y + (height + boundingHeight) / 2;
}

void GR_D3D_Set_View_Area(float x, float y, float width, float height, float angle) {
  StoreViewArea(x, y, width, height, angle);
  SetViewExtents(x, y, width, height, angle);
  Set2DView(x, y, width, height, angle);
}

void GR_D3D_Set_Region(int width, int height) {
  width = std::min(width, Graphics_DisplayWidth());
  height = std::min(height, Graphics_DisplayHeight());
  // Compared after the limit, so an oversized request repeated on the same display ends here and
  // leaves a viewport or view area set in the meantime alone.
  if (width == region_width && height == region_height) return;
  region_width = width;
  region_height = height;
  if (g_GraphicsInitialised) {
    Graphics::Flush();
    StoreAndSetViewPort(0, 0, width, height);
  }
  GR_D3D_Set_View_Area(0.0f, 0.0f, float(width), float(height), 0.0f);
}

void GR_D3D_Get_Region(int* width, int* height) {
  *width = region_width;
  *height = region_height;
}

void UpdateViewExtents(const qjMatrix* view, const qjMatrix* projection, const qjMatrix* inverseView,
                       const qjMatrix* inverseViewProjection) {
  // Element 11 is 0 in an orthographic projection and non-zero in a perspective one. This branch
  // ends before the cache, so a changed room size counts on the next call even with the same
  // matrices.
  if (projection->m[11] != 0.0f) {
    int width = 1, height = 1;
    // Both are set again because the source may have written to them before answering false.
    if (g_roomSizeSource == nullptr || !g_roomSizeSource(&width, &height)) width = height = 1;
    StoreViewArea(0.0f, 0.0f, float(width), float(height), 0.0f);
    SetViewExtents(0.0f, 0.0f, float(width), float(height), 0.0f);
    return;
  }
  qjMatrix computedView, computedViewProjection;
  if (inverseView == nullptr) {
    computedView = *view;
    computedView.Invert();
    inverseView = &computedView;
  }
  if (inverseViewProjection == nullptr) {
    qjMatrix::Multiply(&computedViewProjection, view, projection);
    computedViewProjection.Invert();
    inverseViewProjection = &computedViewProjection;
  }
  const ViewAreaKey key = KeyOf(*inverseView, *inverseViewProjection);
  // A hit saves the roots and the arc cosine, but the globals are still written: other calls may
  // have changed them since.
  if (const ViewArea* known = FindViewArea(key)) {
    StoreViewArea(known->x, known->y, known->width, known->height, known->angle);
    SetViewExtents(known->x, known->y, known->width, known->height, known->angle);
    return;
  }
  // Clip space runs from -1 to 1, so a row of the inverse spans half the view: a 640 wide view has
  // a first row of length 320.
  const float across = RowLength(*inverseViewProjection, 0);
  const float down = RowLength(*inverseViewProjection, 1);
  const float width = 2 * across;
  const float height = 2 * down;
  // The inverse view's translation is the eye, which sits over the rectangle's centre: eye x 320
  // and width 640 give a left edge of 0.
  const float x = inverseView->m[12] - width / 2;
  const float y = inverseView->m[13] - height / 2;
  // A view with no height has no up direction: it is taken as unrotated.
  float radians = 0.0f;
  if (down > 0.0f) {
    // Rounding can push the quotient just past 1, where acos has no answer, hence the clamp. acos
    // covers only half a turn; a negative element 4 selects the other half, so a quotient of 0
    // means 90 degrees, or 270 when that element is negative.
    radians = std::acos(std::clamp(inverseViewProjection->m[5] / down, -1.0f, 1.0f));
    if (inverseViewProjection->m[4] / down < 0.0f) radians = kFullTurn - radians;
  }
  const float angle = radians / kFullTurn * 360.0f;
  KeepViewArea(key, ViewArea{x, y, width, height, angle});
  StoreViewArea(x, y, width, height, angle);
  SetViewExtents(x, y, width, height, angle);
}

// Writes the globals only: the back end keeps its viewport and matrices, and the room size source
// stays installed.
void ViewArea_Reset() {
  region_width = kStartRegionWidth;
  region_height = kStartRegionHeight;
  g_ViewPortX = g_ViewPortY = g_ViewPortW = g_ViewPortH = kNoViewPort;
  StoreViewArea(kNoViewArea, kNoViewArea, kNoViewArea, kNoViewArea, kNoViewArea);
  for (float& edge : g_roomExtents) edge = 0.0f;
  g_ProjIsOrtho = true;
  g_ProjNear = kNear2D;
  g_ProjFar = kFar2D;
  g_knownViewAreas = KnownViewAreas();
}
