/*
 * Holds the installed back end and the state its callers share, and wraps the calls that need
 * bookkeeping around the forwarded one. Matrix changes pass through here so that the frustum flag
 * and the matrix stamp move with them. Owed window content is a single function pointer, which a
 * later debt replaces and settling clears.
 */
#include "Files/Graphics/GraphicsBackEnd.h"

#include "Files/Graphics/NullGraphicsBackEnd.h"
#include "Files/Graphics/QuadLane.h"

bool g_GraphicsInitialised = false;
int g_RenderTargetActive = 1;
int g_DeviceWidth = 0;
int g_DeviceHeight = 0;
int g_DefaultTextureStage = 0;
OwedWindowDraw g_OwedWindowDraw = nullptr;
QuadLane g_QuadLane;

namespace Graphics {
bool m_ViewFrustumDirty = true;
uint32_t m_MatrixStamp = 0;
int m_MultisampleAvail = 0;
}  // namespace Graphics

namespace {

NullGraphicsBackEnd& NullBackEnd() {
  // Built on first use, so a call made during another file's static initialisation still finds a
  // live back end.
  static NullGraphicsBackEnd backEnd;
  return backEnd;
}

IGraphicsBackEnd* g_installedBackEnd = nullptr;

}  // namespace

void Graphics_SetBackEnd(IGraphicsBackEnd* backEnd) {
  g_installedBackEnd = backEnd;
  QuadLane_Close();  // the lane is the batch of the back end that opened it
  ++Graphics::m_MatrixStamp;
}

IGraphicsBackEnd* Graphics_BackEnd() {
  return g_installedBackEnd != nullptr ? g_installedBackEnd : &NullBackEnd();
}

// The installed back end stays installed; only the shared state around it is reset.
void GraphicsBackEnd_Reset() {
  g_GraphicsInitialised = false;
  g_RenderTargetActive = 1;
  g_DeviceWidth = 0;
  g_DeviceHeight = 0;
  g_DefaultTextureStage = 0;
  Graphics::m_ViewFrustumDirty = true;
  // Stepped on rather than zeroed, because returning to an earlier number could match a stamp that
  // a cached value still carries.
  ++Graphics::m_MatrixStamp;
  Graphics::m_MultisampleAvail = 0;
  g_OwedWindowDraw = nullptr;
  QuadLane_Close();
}

void Graphics_OweWindowContent(OwedWindowDraw draw) {
  // Owed content is drawn before the next vertices: they go through AllocVerts.
  if (draw != nullptr) QuadLane_Close();
  g_OwedWindowDraw = draw;
}

void Graphics_SettleWindowContent() {
  const OwedWindowDraw draw = g_OwedWindowDraw;
  g_OwedWindowDraw = nullptr;  // the draw's own calls must not settle it again
  if (draw != nullptr) draw();
}

namespace Graphics {

void SetMatrix(int slot, const float* matrix) {
  // A world matrix leaves the frustum as it is, but still moves the stamp below.
  if (slot == eMatrix_View || slot == eMatrix_Projection) m_ViewFrustumDirty = true;
  Graphics_BackEnd()->SetMatrix(slot, matrix);
  ++m_MatrixStamp;
}

void SetMatrices(const float* world, const float* view, const float* projection) {
  // With nothing to change, the stamp stays put and values derived under it remain valid.
  if (world == nullptr && view == nullptr && projection == nullptr) return;
  if (view != nullptr || projection != nullptr) m_ViewFrustumDirty = true;
  Graphics_BackEnd()->SetMatrices(world, view, projection);
  ++m_MatrixStamp;
}

}  // namespace Graphics
