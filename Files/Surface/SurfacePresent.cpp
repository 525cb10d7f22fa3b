#include "Files/Surface/SurfacePresent.h"

#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/RenderStateManager.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/Shader/ShaderSelection.h"
#include "Files/Surface/Surface.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr eRenderState kPresentStatesOff[] = {
    eRenderState_CullMode,      eRenderState_ZTestEnable,      eRenderState_Lighting,
    eRenderState_FogEnable,     eRenderState_AlphaBlendEnable, eRenderState_AlphaTestEnable,
    eRenderState_StencilEnable,
};

bool s_allowCopy = true;

// The rectangle of the window the surface is drawn into: (x, y, width,
// height) letterboxed to the surface's aspect when keepAspect.
struct PresentRect {
  float x, y, w, h;
};

PresentRect AspectAdjusted(int surface, int x, int y, int width, int height, bool keepAspect) {
  const float sw = float(GR_Surface_Get_Width(surface)), sh = float(GR_Surface_Get_Height(surface));
  float w = float(width), h = float(height), ox = 0, oy = 0;
  if (keepAspect && sw > 0 && sh > 0) {
    const float aspect = sw / sh;
    if (h > w / aspect) {
      const float drawn = sh / sw * w;
      oy = (h - drawn) * 0.5f;
      h = drawn;
    } else if (w / aspect > h) {
      const float drawn = aspect * h;
      ox = (w - drawn) * 0.5f;
      w = drawn;
    }
  }
  return {float(x) + ox, float(y) + oy, w, h};
}

// The quad drawn with the states off leaves the surface's own pixels when it
// lands at the surface's size, which the back end may copy instead.
bool CopyUnscaled(const PresentRect& rect) {
  const RSurface* record = GR_Surface_Get(g_ApplicationSurface);
  if (!s_allowCopy || record == nullptr) return false;
  return Graphics::CopyTargetUnscaled(GR_Texture_Get_Surface(record->texture), record->width, record->height,
                                      rect.x, rect.y, rect.w, rect.h);
}

}  // namespace

void RenderSurface_AspectAdjusted(int surface, int x, int y, int width, int height, bool keepAspect, bool,
                                  bool setStates) {
  Graphics::Flush();
  if (GR_Texture_Get_Surface(GR_Surface_Get_Texture(g_ApplicationSurface)) == nullptr) return;
  Shader* userShader = g_ActiveUserShader;
  if (setStates) {
    for (eRenderState state : kPresentStatesOff) Graphics::SetRenderState(state, 0);
    Shader_Set(nullptr);
    FlushShader();
  }
  const PresentRect rect = AspectAdjusted(surface, x, y, width, height, keepAspect);
  const bool copied = setStates && CopyUnscaled(rect);
  if (!copied) GR_Surface_DrawStretched(g_ApplicationSurface, rect.x, rect.y, rect.w, rect.h, kWhite, 1.0f);
  Graphics::Flush();
  if (setStates) {
    // The states were switched off behind the manager's back. A copy changed
    // nothing else, so only they go back to what the manager holds, which the
    // flush before the present had put in force; a drawn quad may have changed
    // more, and every state is sent again.
    if (copied) {
      for (eRenderState state : kPresentStatesOff)
        Graphics::SetRenderState(state, g_States.GetRenderState(state));
    } else {
      g_States.Force();
    }
    Shader_Set(userShader);
    FlushShader();
  }
}

bool RenderSurface_CoversWindow(int surface, int x, int y, int width, int height, bool keepAspect) {
  const RSurface* record = GR_Surface_Get(g_ApplicationSurface);
  if (!s_allowCopy || record == nullptr) return false;
  Texture* texture = GR_Texture_Get_Surface(record->texture);
  if (texture == nullptr) return false;
  const PresentRect rect = AspectAdjusted(surface, x, y, width, height, keepAspect);
  return Graphics::CopyTargetCoversWindow(texture, record->width, record->height, rect.x, rect.y, rect.w,
                                          rect.h);
}

void SurfacePresent_AllowCopy(bool allow) { s_allowCopy = allow; }
