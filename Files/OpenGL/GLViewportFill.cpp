#include "Files/OpenGL/GLViewportFill.h"

#include <algorithm>

#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/RenderStateManager.h"
#include "Files/OpenGL/GLContext.h"
#include "Files/OpenGL/GLFunctions.h"
#include "Files/OpenGL/GLRenderTargets.h"
#include "Files/OpenGL/GLStates.h"
#include "Files/OpenGL/GLUnreadFrames.h"
#include "Files/OpenGL/ShaderManager.h"
#include "Files/OpenGL/VertexBatch.h"

namespace {

constexpr uint32_t kBlendSourceAlpha = 5;
constexpr uint32_t kBlendInverseSourceAlpha = 6;
constexpr uint32_t kBlendAdd = 0;

uint32_t Requested(eRenderState state) { return g_States.GetRenderState(state); }

// An opaque source under the default blend leaves its own colour and alpha 1,
// as a clear writes them; the tests and a user program could change what a
// quad leaves, a clear ignores them.
bool OpaqueQuadWouldClear() {
  if (Shader_NextIndex() != -1) return false;
  if (Requested(eRenderState_ZTestEnable) != 0 || Requested(eRenderState_StencilEnable) != 0 ||
      Requested(eRenderState_AlphaTestEnable) != 0)
    return false;
  if (Requested(eRenderState_AlphaBlendEnable) == 0) return true;
  if (Requested(eRenderState_SrcBlend) != kBlendSourceAlpha ||
      Requested(eRenderState_DestBlend) != kBlendInverseSourceAlpha ||
      Requested(eRenderState_BlendOp) != kBlendAdd)
    return false;
  return Requested(eRenderState_SeparateAlphaBlendEnable) == 0 ||
         (Requested(eRenderState_SrcBlendAlpha) == kBlendSourceAlpha &&
          Requested(eRenderState_DestBlendAlpha) == kBlendInverseSourceAlpha &&
          Requested(eRenderState_BlendOpAlpha) == kBlendAdd);
}

}  // namespace

bool GL_FillViewportOpaque(uint32_t colour) {
  // The manual clear stands in for a driver whose glClear cannot be trusted.
  if (!g_GraphicsInitialised || g_bManualClear || (colour >> 24) != 0xFF || !OpaqueQuadWouldClear())
    return false;
  // Applies the requested states (the colour mask the clear honours among
  // them) and draws what came before.
  VertexBatch_Flush();
  GLint viewport[4], scissor[4];
  g_GL.GetIntegerv(GL_VIEWPORT, viewport);
  g_GL.GetIntegerv(GL_SCISSOR_BOX, scissor);
  const bool scissored = g_GL.IsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
  // The quad covers the viewport; the scissor test clips it.
  GLint x0 = viewport[0], y0 = viewport[1], x1 = viewport[0] + viewport[2], y1 = viewport[1] + viewport[3];
  if (scissored) {
    x0 = std::max(x0, scissor[0]);
    y0 = std::max(y0, scissor[1]);
    x1 = std::min(x1, scissor[0] + scissor[2]);
    y1 = std::min(y1, scissor[1] + scissor[3]);
  }
  if (x1 <= x0 || y1 <= y0) return true;
  // A fill into a target nobody reads is dropped like the quad it replaces;
  // one over the whole target, like a whole clear, leaves it drawn.
  const bool window = g_RenderTargetActive == 1;
  const int targetW = window ? g_DeviceWidth : g_CurrFBOWidth,
            targetH = window ? g_DeviceHeight : g_CurrFBOHeight;
  if (!GLUnread_ClearGoesAhead(x0 <= 0 && y0 <= 0 && x1 >= targetW && y1 >= targetH)) return true;
  GLfloat clearColour[4];
  g_GL.GetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
  g_GL.Scissor(x0, y0, x1 - x0, y1 - y0);
  if (!scissored) g_GL.Enable(GL_SCISSOR_TEST);
  g_GL.ClearColor(float(colour & 0xFF) / 255.0f, float((colour >> 8) & 0xFF) / 255.0f,
                  float((colour >> 16) & 0xFF) / 255.0f, 1.0f);
  g_GL.Clear(GL_COLOR_BUFFER_BIT);
  g_GL.ClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
  g_GL.Scissor(scissor[0], scissor[1], scissor[2], scissor[3]);
  if (!scissored) g_GL.Disable(GL_SCISSOR_TEST);
  return true;
}
