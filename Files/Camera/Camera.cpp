/*
 * Keeps a camera's view and projection, their product and the three inverses in step. BuildView
 * derives view and projection from the rectangle and angle and stores them through SetViewMat and
 * SetProjMat, which refresh whatever depends on them. ApplyMatrices rebuilds if dirty, updates the
 * view extents and then hands the matrices to the renderer. Bitwise comparisons and small caches
 * spare inversions when the same matrices come back.
 */
#include "Files/Camera/Camera.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "Files/Camera/CameraGCProxy.h"
#include "Files/Code/CollectorMark.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/ViewArea.h"

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kEyeDepth2D = -16000.0f;
constexpr float kCameraFar = 32000.0f;
constexpr float kCameraNear2D = 0.0f;
constexpr float kCameraNear3D = 1.0f;

// Eye and target share x and y, so the camera looks straight along z and the angle only turns the
// up vector: 0 degrees gives (0, 1, 0), 90 gives about (-1, 0, 0).
void CameraLookAt(float cx, float cy, float eyeZ, float angle, qjMatrix* view) {
  const qjVector3 eye{cx, cy, eyeZ};
  const qjVector3 at{cx, cy, 0.0f};
  const float radians = -angle * kDegreesToRadians;
  const qjVector3 up{std::sin(radians), std::cos(radians), 0.0f};
  qjMatrix::LookAtLH(view, &eye, &at, &up);
}

// Bit for bit: an inverse cached for one matrix is exactly the one
// inverting it again would give.
bool SameMatrix(const qjMatrix& a, const qjMatrix& b) { return std::memcmp(a.m, b.m, sizeof a.m) == 0; }

}  // namespace

CCamera::CCamera() {
  // Identity everywhere is already consistent, as the product and inverses of identity are
  // identity. Its element 11 is zero, so the first BuildView makes a 2-D view.
  for (qjMatrix* matrix : {&m_projection, &m_view, &m_viewProjection, &m_inverseProjection, &m_inverseView,
                           &m_inverseViewProjection}) {
    qjMatrix::SetIdentity(matrix);
  }
  for (RValue* script : {&m_beginScript, &m_endScript, &m_updateScript}) RValue_SetReal(script, -1.0);
}

CCamera::~CCamera() {
  if (m_proxy != nullptr) m_proxy->Detach();
  for (RValue* script : {&m_beginScript, &m_endScript, &m_updateScript}) FREE_RValue(script);
}

// The slots are replaced in turn: after A and B, a new C overwrites A even if A was just used,
// since a hit does not move next. The result must not be the same object as the value, or the
// inverse would be stored as the key.
void CCamera::InverseCache::Invert(const qjMatrix& value, qjMatrix* result) {
  for (int i = 0; i < count; ++i) {
    if (SameMatrix(matrix[i], value)) {
      *result = inverse[i];
      return;
    }
  }
  *result = value;
  result->Invert();
  matrix[next] = value;
  inverse[next] = *result;
  next = 1 - next;
  count = count < 2 ? count + 1 : 2;
}

// The derived matrices are a function of view and projection alone, so a
// matrix given again unchanged (a cached camera copied in and then given its
// own matrices) changes nothing, and one seen just before comes with its
// inverse from the cache.
void CCamera::ViewProjectionChanged() {
  m_viewProjection.Multiply(&m_view, &m_projection);
  m_viewProjectionInverses.Invert(m_viewProjection, &m_inverseViewProjection);
  Update2D();
}

void CCamera::SetProjMat(const qjMatrix& matrix) {
  if (SameMatrix(m_projection, matrix)) {
    Update2D();  // a copied-in camera may not have judged its matrices yet
    return;
  }
  m_projection = matrix;
  m_projectionInverses.Invert(m_projection, &m_inverseProjection);
  ViewProjectionChanged();
}

void CCamera::SetViewMat(const qjMatrix& matrix) {
  if (SameMatrix(m_view, matrix)) {
    Update2D();
    return;
  }
  m_view = matrix;
  m_viewInverses.Invert(m_view, &m_inverseView);
  ViewProjectionChanged();
}

bool CCamera::Update2D() {
  const float* p = m_projection.m;
  const float* v = m_view.m;
  // Elements 2 and 6 of the view carry x and y into depth, so zero there means depth depends on z
  // alone. Rotation about z uses elements 0, 1, 4 and 5, which stay free, as do the projection's
  // offsets from 12 on.
  m_is2D = p[1] == 0 && p[2] == 0 && p[4] == 0 && p[6] == 0 && p[8] == 0 && p[9] == 0 && p[11] == 0 &&
           v[2] == 0 && v[6] == 0;
  return m_is2D;
}

qjVector3 CCamera::GetCamPos() const {
  // The inverse view carries the view's origin back to the room, so its translation row is the
  // eye. Pending changes of a dirty camera do not show here.
  return {m_inverseView.m[12], m_inverseView.m[13], m_inverseView.m[14]};
}

void CCamera::BuildView() {
  // Corner 100, 50 and size 640 by 480 give the centre 420, 290.
  const float cx = m_viewX + m_viewWidth / 2;
  const float cy = m_viewY + m_viewHeight / 2;
  if (IsOrthoProj()) {
    Build2DView(cx, cy);
  } else {
    Build3DView(cx, cy);
  }
}

void CCamera::Build2DView(float cx, float cy) {
  qjMatrix view, projection;
  CameraLookAt(cx, cy, kEyeDepth2D, m_angle, &view);
  // Measured from the eye at -16000, this range covers room depths from -16000 to 16000.
  qjMatrix::OrthoLH(&projection, m_viewWidth, m_viewHeight, kCameraNear2D, kCameraFar);
  // Until the projection is stored too, the product pairs the new view with the old projection, so
  // nothing should read it between these calls.
  SetViewMat(view);
  SetProjMat(projection);
  m_viewDirty = false;
}

void CCamera::Build3DView(float cx, float cy) {
  qjMatrix view, projection;
  CameraLookAt(cx, cy, -m_viewWidth, m_angle, &view);
  // The window at near distance 1 is 1 wide and height / width high. For 640 by 480 that is 1 by
  // 0.75, which grows to 640 by 480 at distance 640, where z is 0.
  qjMatrix::PerspectiveLH(&projection, 1.0f, -m_viewHeight / m_viewWidth, kCameraNear3D, kCameraFar);
  SetViewMat(view);
  SetProjMat(projection);
  m_viewDirty = false;
}

qjMatrix CCamera::RendererProjection() const {
  if (g_RenderTargetActive == -1) return m_projection;
  qjMatrix flip;
  qjMatrix::SetIdentity(&flip);
  // Multiplied on the right, this negates the projection's second column and so the output y. The
  // stored projection is unchanged, so matrix queries and view extents never see the flip.
  flip.m[5] = -1.0f;
  qjMatrix flipped;
  qjMatrix::Multiply(&flipped, &m_projection, &flip);
  return flipped;
}

void CCamera::ApplyMatrices() {
  if (m_viewDirty) BuildView();
  UpdateViewExtents(&m_view, &m_projection, &m_inverseView, &m_inverseViewProjection);
  const qjMatrix projection = RendererProjection();
  Graphics::SetMatrices(nullptr, m_view.m, projection.m);
}

// The inverse caches are not copied and stay right, being keyed by matrix value. The 2-D flag is
// not copied either, so Is2D speaks for the earlier matrices until Update2D runs.
void CCamera::CopyFrom(const CCamera* other) {
  m_projection = other->m_projection;
  m_view = other->m_view;
  m_viewProjection = other->m_viewProjection;
  m_inverseProjection = other->m_inverseProjection;
  m_inverseView = other->m_inverseView;
  m_inverseViewProjection = other->m_inverseViewProjection;
  m_viewX = other->m_viewX;
  m_viewY = other->m_viewY;
  m_viewWidth = other->m_viewWidth;
  m_viewHeight = other->m_viewHeight;
  m_angle = other->m_angle;
}

void CCamera::Mark4GC() {
  for (const RValue* script : {&m_beginScript, &m_endScript, &m_updateScript})
    AddGCRefRValue(script, m_proxy);
}
