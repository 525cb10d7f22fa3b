#include "Files/OpenGL/OpenGLBackEnd.h"

#include <string>

#include "Files/Graphics/DisplaySyncHooks.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/RenderStateManager.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/IO/GLStrings.h"
#include "Files/OpenGL/BuiltinShaders.h"
#include "Files/OpenGL/GLContext.h"
#include "Files/OpenGL/GLFunctions.h"
#include "Files/OpenGL/GLPixelTransfer.h"
#include "Files/OpenGL/GLRenderTargets.h"
#include "Files/OpenGL/GLStates.h"
#include "Files/OpenGL/GLTargetPool.h"
#include "Files/OpenGL/GLTextureBinding.h"
#include "Files/OpenGL/GLTextures.h"
#include "Files/OpenGL/GLUnreadFrames.h"
#include "Files/OpenGL/GLViewportFill.h"
#include "Files/OpenGL/ShaderManager.h"
#include "Files/OpenGL/VertexBatch.h"

namespace {

std::string GLString(GLenum name) {
  const char* text = reinterpret_cast<const char*>(g_GL.GetString(name));
  return text != nullptr ? text : "";
}

PlatformGLStrings ContextStrings() {
  if (!g_GraphicsInitialised || !GLFunctions_Ready()) return PlatformGLStrings();
  return PlatformGLStrings{GLString(GL_VENDOR), GLString(GL_RENDERER), GLString(GL_VERSION)};
}

class OpenGLBackEnd final : public IGraphicsBackEnd {
 public:
  bool OpenWindow(void*, int width, int height, int flags) override {
    if (!GLFunctions_Ready() && !GLFunctions_LoadFromSDL()) return false;
    GL_OpenWindow(width, height, flags);
    Platform_SetGLStringSource(ContextStrings);
    return true;
  }
  void Init() override {}
  void Quit() override { g_GraphicsInitialised = false; }
  // The context survives a reset here; what the reset must bring back is
  // the window's full-screen state and the sync setting, both the shell's.
  // Kept render-target storage goes with the reset's surfaces.
  bool GraphicsReset() override {
    GLTargetPool_Empty();
    if (DisplaySyncHooks_Get().reapplyWindowState != nullptr) DisplaySyncHooks_Get().reapplyWindowState();
    return true;
  }
  void SetVSync(bool on) override {
    if (DisplaySyncHooks_Get().setVSync != nullptr) DisplaySyncHooks_Get().setVSync(on);
  }
  void UpdateWindowSize() override {}
  void SceneBegin() override { GL_SceneBegin(); }
  void SceneEnd() override { GL_SceneEnd(); }
  void Flip() override { GL_Flip(); }
  void FreeAllVertexData() override {}
  void Flush() override { VertexBatch_Flush(); }
  void SetRenderState(int state, uint32_t value) override { GL_SetRenderState(state, value); }
  void SetSamplerState(int stage, int state, uint32_t value) override {
    GL_SetSamplerState(stage, state, value);
  }
  void SetTexture(int stage, void* texture) override {
    g_States.SetTexture(stage, texture);
    GL_SetTexture(stage, static_cast<Texture*>(texture));
  }
  void FreeTexture(void* texture) override {
    g_States.ClearTexture(texture);
    GL_FreeTexture(static_cast<Texture*>(texture));
  }
  int FogType() override { return 1; }  // per vertex, in the built-in shaders
  void ResetBlends() override {}
  void SetTextureBlending(bool) override {}
  void SetMatrix(int slot, const float* matrix) override { GL_SetMatrix(slot, matrix); }
  void SetMatrices(const float* world, const float* view, const float* projection) override {
    GL_SetMatrices(world, view, projection);
  }
  void GetMatrix(int slot, float* matrix) override { GL_GetMatrix(slot, matrix); }
  void SetViewPort(int x, int y, int width, int height) override { GL_SetViewPort(x, y, width, height); }
  void ScissorRect(int x, int y, int width, int height) override { GL_ScissorRect(x, y, width, height); }
  void GetScissorRect(int rect[4]) override {
    for (int i = 0; i < 4; ++i) rect[i] = g_scissorRect[i];
  }
  void Clear(uint32_t colour, float depth, int stencil, int flags) override {
    GL_Clear(colour, depth, stencil, flags);
  }
  bool FillViewportOpaque(uint32_t colour) override { return GL_FillViewportOpaque(colour); }
  uint8_t* GrabScreenRect(int, int, int x, int y, int* width, int* height, int* format) override {
    if (width == nullptr || height == nullptr) return nullptr;
    return GL_GrabScreenRect(x, y, *width, *height, format);
  }
  uint8_t* Texture_GrabRect(Texture* texture, int x, int y, int w, int h) override {
    return GL_TextureGrabRect(texture, x, y, w, h);
  }
  uint8_t* Surface_GrabRect(Texture* texture, int x, int y, int w, int h) override {
    return GL_SurfaceGrabRect(texture, x, y, w, h);
  }
  float* Surface_GrabDepth(Texture* texture) override { return GL_SurfaceGrabDepth(texture); }
  void Surface_SetRect(const void* pixels, Texture* texture, int x, int y, int w, int h) override {
    GL_SurfaceSetRect(pixels, texture, x, y, w, h);
  }
  bool Surface_SetDepth(const float* values, Texture* texture) override {
    return GL_SurfaceSetDepth(values, texture);
  }
  void SurfaceCopy(Texture* destination, int dx, int dy, Texture* source, int sx, int sy, int w,
                   int h) override {
    GL_SurfaceCopy(destination, dx, dy, source, sx, sy, w, h);
  }

  Texture* CreateTexture(int width, int height, int mipCount, int flags, eTextureFormat format) override {
    return GL_CreateTexture(width, height, mipCount, flags, format);
  }
  Texture* CreateTextureFromData(const void* pixels, int size, int width, int height, ImageInfo* info,
                                 eTextureFormat format, int flags) override {
    return GL_CreateTextureFromData(pixels, size, width, height, info, format, flags);
  }
  bool CopySurface(Texture* texture, int width, int height, const void* pixels, int size,
                   eTextureFormat format) override {
    return GL_CopySurface(texture, width, height, pixels, size, format);
  }
  bool UpdateRegion(Texture* texture, int x, int y, int width, int height) override {
    return GL_UpdateRegion(texture, x, y, width, height);
  }
  void FlushTexture(Texture* texture) override { GL_FlushTexture(texture); }
  void UpdateTexture(Texture* texture) override { GL_UpdateTexture(texture); }
  int GetMaxTextureSize() override { return MAX_TEXTURE_SIZE; }
  bool IsTextureFormatSupported(int format) override { return GL_IsTextureFormatSupported(format); }
  void PrefetchTexture(Texture* texture) override { GL_PrefetchTexture(texture); }
  void PrefetchTextureWithData(Texture* texture, const void* rgba, int width, int height) override {
    GL_PrefetchTextureWithData(texture, rgba, width, height);
  }
  bool SaveRenderTarget() override { return GL_SaveRenderTarget(); }
  bool SetRenderTarget(int stage, Texture* colour, Texture* depth) override {
    return GL_SetRenderTarget(stage, colour, depth);
  }
  bool RestoreRenderTarget() override { return GL_RestoreRenderTarget(); }
  bool CopyTargetUnscaled(Texture* source, int width, int height, float x, float y, float w,
                          float h) override {
    return GL_CopyTargetUnscaled(source, width, height, x, y, w, h);
  }
  bool CopyTargetCoversWindow(Texture* source, int width, int height, float x, float y, float w,
                              float h) override {
    return GL_CopyTargetCoversWindow(source, width, height, x, y, w, h);
  }
  void* AllocVerts(int type, void* texture, int format, int count) override {
    void* room = VertexBatch_AllocVerts(type, texture, format, count);
    VertexBatch_OpenQuadLane();
    return room;
  }
  void FreeVerts(int count) override { VertexBatch_FreeVerts(count); }
  int GetMaxDynamicVertexCount() override { return kMaxDynamicVertexCount; }
  int GetMaxDynamicVertexSpace() override { return kMaxDynamicVertexSpace; }
};

}  // namespace

IGraphicsBackEnd* OpenGL_BackEnd() {
  static OpenGLBackEnd backEnd;
  return &backEnd;
}

void OpenGL_Install() {
  Graphics_SetBackEnd(OpenGL_BackEnd());
  // The texture table follows which of its textures have device objects.
  GLTextures_SetStatusListener(GR_Texture_StatusChanged);
}

void OpenGL_Reset() {
  GLTargetPool_Forget();
  VertexBatch_FreeAll();
  ShaderManager_Reset();
  DeleteVertexBuilderResources();
  GLStates_Reset();
  GLContext_Reset();
  GLTextures_Reset();
  GLTextureBinding_Reset();
  GLRenderTargets_Reset();
  GLUnread_Reset();
}
