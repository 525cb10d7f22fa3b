#include "Files/Graphics/ViewFrustum.h"

#include <cmath>

#include "Files/Graphics/GraphicsBackEnd.h"

namespace {

// Every plane (0, 0, 1, 0) until the first rebuild.
qjFrustum NeutralFrustum() {
  qjFrustum frustum;
  for (float* plane : frustum.planes) {
    plane[0] = plane[1] = plane[3] = 0.0f;
    plane[2] = 1.0f;
  }
  return frustum;
}

qjFrustum g_viewFrustum = NeutralFrustum();

}  // namespace

void qjFrustum::FromViewProjMat(const qjMatrix& m) {
  // Column j of the matrix: elements j, 4 + j, 8 + j, 12 + j.
  auto column = [&m](int j, int k) { return m.m[4 * k + j]; };
  for (int k = 0; k < 4; ++k) {
    planes[0][k] = column(3, k) + column(0, k);  // left
    planes[1][k] = column(3, k) - column(0, k);  // right
    planes[2][k] = column(3, k) - column(1, k);  // top
    planes[3][k] = column(3, k) + column(1, k);  // bottom
    planes[4][k] = column(2, k);                 // near
    planes[5][k] = column(3, k) - column(2, k);  // far
  }
  for (float* plane : planes) {
    const float length = std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
    if (length == 0.0f) continue;  // a degenerate plane stays as it is rather than becoming not-a-number
    for (int k = 0; k < 4; ++k) plane[k] /= length;
  }
}

namespace Graphics {

const qjFrustum* GetViewFrustum() {
  if (!m_ViewFrustumDirty) return &g_viewFrustum;
  qjMatrix view, projection, product;
  GetMatrix(eMatrix_View, view.m);
  GetMatrix(eMatrix_Projection, projection.m);
  qjMatrix::Multiply(&product, &view, &projection);
  g_viewFrustum.FromViewProjMat(product);
  m_ViewFrustumDirty = false;
  return &g_viewFrustum;
}

}  // namespace Graphics

void ViewFrustum_Reset() {
  g_viewFrustum = NeutralFrustum();
  Graphics::m_ViewFrustumDirty = true;
}
