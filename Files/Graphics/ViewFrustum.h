// The view frustum of the current view and projection, for culling.
#pragma once

#include "Files/Base/qjMatrix.h"

// Six planes (a, b, c, d) with (a, b, c) of length 1, in the order left,
// right, top, bottom, near, far.
struct qjFrustum {
  float planes[6][4];

  // The planes of a view x projection matrix.
  void FromViewProjMat(const qjMatrix& m);
};

namespace Graphics {

// The frustum of the current view and projection, rebuilt when either has
// changed since it was last asked for (m_ViewFrustumDirty).
const qjFrustum* GetViewFrustum();

}  // namespace Graphics

// Every plane back to (0, 0, 1, 0) and stale (tests).
void ViewFrustum_Reset();
