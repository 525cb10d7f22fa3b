// The drawing back end the runner talks to, and the globals it keeps.
//
// Runner code never calls OpenGL: it calls the `Graphics::` functions below,
// which forward to the installed back end. The OpenGL back end implements
// IGraphicsBackEnd; tests install a recording one (tests/common/graphics) that
// logs every call in order. With nothing installed a null back end keeps the
// contract below and the matrices but draws nothing, opens windows without a
// context (g_GraphicsInitialised stays false) and reads back no pixels, so
// code above runs headless.
//
// Contract every back end keeps (the render-state manager relies on it):
//  - Flush draws the pending vertex batch, then calls g_States.Flush() (also
//    with nothing batched), so requested states reach the device after the
//    vertices requested before them were drawn.
//  - SetTexture first records the texture with g_States.SetTexture(stage, t).
//  - FreeTexture first calls g_States.ClearTexture(t).
//  - OpenWindow sets g_DeviceWidth/g_DeviceHeight and, once a context exists,
//    g_GraphicsInitialised; Quit clears it.
//  - SetMatrix keeps the five matrices of eMatrix: world-view and
//    world-view-projection follow every change of the other three.
#pragma once

#include <cstdint>

#include "Files/Graphics/Texture.h"

// Matrix slots of SetMatrix/GetMatrix.
enum eMatrix : int {
  eMatrix_View = 0,
  eMatrix_Projection = 1,
  eMatrix_World = 2,
  eMatrix_WorldView = 3,
  eMatrix_WorldViewProjection = 4,
  eMatrix_Count = 5,
};

// Flags of Clear.
enum : int {
  kClearColour = 1,
  kClearDepth = 2,
  kClearStencil = 4,
};

class IGraphicsBackEnd {
 public:
  virtual ~IGraphicsBackEnd() = default;

  // --- Window, context and frame ---
  // Creates the context for the window; false when none could be made.
  virtual bool OpenWindow(void* window, int width, int height, int flags) = 0;
  // Set-up once the context exists (shaders, vertex buffers).
  virtual void Init() = 0;
  virtual void Quit() = 0;
  // Recreates the device state after the context was lost; false on failure.
  virtual bool GraphicsReset() = 0;
  // Whether buffer swaps wait for the vertical blank; kept by the platform.
  virtual void SetVSync(bool /*on*/) {}
  // Re-reads the window size into g_DeviceWidth/g_DeviceHeight.
  virtual void UpdateWindowSize() = 0;
  virtual void SceneBegin() = 0;
  // Draws what is still batched.
  virtual void SceneEnd() = 0;
  // Presents the back buffer.
  virtual void Flip() = 0;
  // Frees the batch and all vertex memory.
  virtual void FreeAllVertexData() = 0;

  // --- States ---
  virtual void Flush() = 0;
  virtual void SetRenderState(int state, uint32_t value) = 0;
  virtual void SetSamplerState(int stage, int state, uint32_t value) = 0;
  // Null binds the blank texture.
  virtual void SetTexture(int stage, void* texture) = 0;
  virtual void FreeTexture(void* texture) = 0;
  // 1 per-pixel fog, 2 per-vertex fog.
  virtual int FogType() = 0;
  virtual void ResetBlends() = 0;
  virtual void SetTextureBlending(bool on) = 0;

  // --- Matrices, viewport and clearing ---
  // 16 floats, row by row.
  virtual void SetMatrix(int slot, const float* matrix) = 0;
  // Each non-null matrix, world first, leaving what SetMatrix calls would; a
  // back end may flush and work out the products once for all of them.
  virtual void SetMatrices(const float* world, const float* view, const float* projection) {
    if (world != nullptr) SetMatrix(eMatrix_World, world);
    if (view != nullptr) SetMatrix(eMatrix_View, view);
    if (projection != nullptr) SetMatrix(eMatrix_Projection, projection);
  }
  virtual void GetMatrix(int slot, float* matrix) = 0;
  // Also sets the scissor rectangle.
  virtual void SetViewPort(int x, int y, int width, int height) = 0;
  // The scissor rectangle alone, in window coordinates from the top left,
  // and the one in force (set by either call; zeros before any).
  virtual void ScissorRect(int /*x*/, int /*y*/, int /*width*/, int /*height*/) {}
  virtual void GetScissorRect(int rect[4]) { rect[0] = rect[1] = rect[2] = rect[3] = 0; }
  virtual void Clear(uint32_t colour, float depth, int stencil, int flags) = 0;
  // Fills the viewport, within the scissor rectangle, with an opaque colour
  // (alpha in the top byte) without drawing, when the states in force would
  // leave the same pixels as drawing it; false when the caller must draw it.
  virtual bool FillViewportOpaque(uint32_t /*colour*/) { return false; }

  // --- Read-back ---
  // A rectangle of the current target in a new QJ_MEM_ALLOC block (rows top
  // down), or null. `width`, `height` and `format` come back as delivered.
  virtual uint8_t* GrabScreenRect(int targetWidth, int targetHeight, int x, int y, int* width, int* height,
                                  int* format) = 0;
  // Pixels of textures and render targets, in the texture's format and own
  // row order, in new QJ_MEM_ALLOC blocks (null when refused or failed):
  // a w x h rectangle lying inside a texture; one of a render target read
  // through its framebuffer; the whole depth texture as floats from -1 to 1.
  virtual uint8_t* Texture_GrabRect(Texture*, int /*x*/, int /*y*/, int /*w*/, int /*h*/) { return nullptr; }
  virtual uint8_t* Surface_GrabRect(Texture*, int /*x*/, int /*y*/, int /*w*/, int /*h*/) { return nullptr; }
  virtual float* Surface_GrabDepth(Texture*) { return nullptr; }
  // Writes w x h pixels at (x, y), clipped to the texture.
  virtual void Surface_SetRect(const void*, Texture*, int /*x*/, int /*y*/, int /*w*/, int /*h*/) {}
  // Writes width x height depth values (-1 to 1) into the whole depth
  // texture; false when it has no device object.
  virtual bool Surface_SetDepth(const float*, Texture*) { return false; }
  // Draws the (sx, sy, w, h) rectangle of `source` unscaled into the render
  // target `destination` at (dx, dy) under the current blend states.
  virtual void SurfaceCopy(Texture* /*destination*/, int /*dx*/, int /*dy*/, Texture* /*source*/, int /*sx*/,
                           int /*sy*/, int /*w*/, int /*h*/) {}
  // Copies the whole render target `source` (width x height pixels) into the
  // current target where a white, unblended quad of it drawn at (x, y, w, h)
  // under the matrices in force would put it, when that quad would land on
  // whole pixels at the source's own size and so leave exactly its pixels;
  // false, having drawn nothing, when the caller must draw the quad.
  virtual bool CopyTargetUnscaled(Texture* /*source*/, int /*width*/, int /*height*/, float /*x*/,
                                  float /*y*/, float /*w*/, float /*h*/) {
    return false;
  }
  // Whether CopyTargetUnscaled with the same arguments, asked now, would
  // copy and replace every pixel of the window (the current target), so
  // that nothing drawn on the window before it can show. Draws nothing.
  virtual bool CopyTargetCoversWindow(Texture* /*source*/, int /*width*/, int /*height*/, float /*x*/,
                                      float /*y*/, float /*w*/, float /*h*/) {
    return false;
  }

  // --- Textures and render targets ---
  // A back end without a device makes no textures and no targets: the
  // defaults below answer null and false and do nothing.
  // A texture of w x h (0 x 0: a record with no pixels); eTextureFlags bits.
  virtual Texture* CreateTexture(int, int, int /*mipCount*/, int /*flags*/, eTextureFormat) {
    return nullptr;
  }
  // A texture holding a copy of `pixels`; `info` receives size, bits and format.
  virtual Texture* CreateTextureFromData(const void*, int /*size*/, int, int, ImageInfo*, eTextureFormat,
                                         int) {
    return nullptr;
  }
  // Copies a w x h block of `pixels` (rows of w pixels) into the CPU buffer.
  virtual bool CopySurface(Texture*, int, int, const void*, int /*size*/, eTextureFormat) { return false; }
  // Re-uploads a rectangle of the CPU buffer.
  virtual bool UpdateRegion(Texture*, int, int, int, int) { return false; }
  // Drops the device objects; the next use re-creates them.
  virtual void FlushTexture(Texture*) {}
  virtual void UpdateTexture(Texture*) {}
  virtual int GetMaxTextureSize() { return 0; }
  // Whether surfaces of an eTextureFormat can be made and drawn into.
  virtual bool IsTextureFormatSupported(int /*format*/) { return false; }
  // A hint which textures to keep on the device; nothing on most back ends.
  virtual void SetTexturePriority(Texture*, int /*priority*/) {}
  // Creates the device object now (with decoded pixels when given).
  virtual void PrefetchTexture(Texture*) {}
  virtual void PrefetchTextureWithData(Texture*, const void* /*rgba*/, int, int) {}
  // Render-target stack: push, bind at a stage (0 pushes a colour target
  // with an optional depth texture), pop back. False when refused.
  virtual bool SaveRenderTarget() { return false; }
  virtual bool SetRenderTarget(int /*stage*/, Texture* /*colour*/, Texture* /*depth*/) { return false; }
  virtual bool RestoreRenderTarget() { return false; }

  // --- Vertex batch ---
  // Room for `count` vertices of `format` (16, 24 or 36 bytes) of primitive
  // `type` drawn with `texture`, valid until the next request or flush; null
  // without a device.
  virtual void* AllocVerts(int /*type*/, void* /*texture*/, int /*format*/, int /*count*/) { return nullptr; }
  // Gives back the last `count` vertices reserved (callers that reserved
  // more than they filled).
  virtual void FreeVerts(int /*count*/) {}
  // The largest request callers that split their meshes make.
  virtual int GetMaxDynamicVertexCount() { return 16384; }
  // The same in bytes (16384 vertices of the largest built-in layout).
  virtual int GetMaxDynamicVertexSpace() { return 16384 * 36; }
};

// Installs a back end (null: the null back end). The caller keeps ownership.
void Graphics_SetBackEnd(IGraphicsBackEnd* backEnd);
IGraphicsBackEnd* Graphics_BackEnd();  // never null

// Back-end globals (the back end sets them; runner code reads them).
extern bool g_GraphicsInitialised;  // a window and context exist
extern int g_RenderTargetActive;    // 1 drawing into the window, -1 into a surface
extern int g_DeviceWidth;           // back-buffer size in pixels
extern int g_DeviceHeight;
extern int g_DefaultTextureStage;  // stage the batch binds its texture on

// The back-end globals to their start values (tests).
void GraphicsBackEnd_Reset();

// Window content owed. With nobody to see the window (headless), the room
// drawing may leave drawing the application surface onto it until something
// depends on the window's pixels: every call below that draws, clears,
// reads back or changes the target first draws what is owed, once, so what
// is drawn over it or read from it is the same as if it had been drawn at
// once. Null: nothing owed (a frame that owed it and ends untouched cost
// nothing). Main thread only.
using OwedWindowDraw = void (*)();
extern OwedWindowDraw g_OwedWindowDraw;
void Graphics_OweWindowContent(OwedWindowDraw draw);
// Draws what is owed, if anything (the debt is cleared first).
void Graphics_SettleWindowContent();

namespace Graphics {

inline void SettleOwed() {
  if (g_OwedWindowDraw != nullptr) Graphics_SettleWindowContent();
}

// Set by SetMatrix for the view or projection; the frustum is rebuilt from the
// matrices when it is next asked for.
extern bool m_ViewFrustumDirty;

// Bumped by every matrix change made through SetMatrix or inside the OpenGL
// back end, and by a change of back end, so values derived from the world
// matrix (the sprite culling) know when to derive them again.
extern uint32_t m_MatrixStamp;

// Multisample levels the display offers. The OpenGL back end asks for no
// multisampled buffers (its SetMultiSample does nothing), so it stays 0.
extern int m_MultisampleAvail;

inline bool OpenWindow(void* window, int width, int height, int flags) {
  return Graphics_BackEnd()->OpenWindow(window, width, height, flags);
}
inline void Init() { Graphics_BackEnd()->Init(); }
inline void Quit() { Graphics_BackEnd()->Quit(); }
inline bool GraphicsReset() { return Graphics_BackEnd()->GraphicsReset(); }
inline void SetVSync(bool on) { Graphics_BackEnd()->SetVSync(on); }
inline void UpdateWindowSize() { Graphics_BackEnd()->UpdateWindowSize(); }
inline void SceneBegin() { Graphics_BackEnd()->SceneBegin(); }
inline void SceneEnd() { Graphics_BackEnd()->SceneEnd(); }
inline void Flip() { Graphics_BackEnd()->Flip(); }
inline void FreeAllVertexData() { Graphics_BackEnd()->FreeAllVertexData(); }
inline void Flush() { Graphics_BackEnd()->Flush(); }
inline void SetRenderState(int state, uint32_t value) { Graphics_BackEnd()->SetRenderState(state, value); }
inline void SetSamplerState(int stage, int state, uint32_t value) {
  Graphics_BackEnd()->SetSamplerState(stage, state, value);
}
inline void SetTexture(int stage, void* texture) { Graphics_BackEnd()->SetTexture(stage, texture); }
inline void FreeTexture(void* texture) { Graphics_BackEnd()->FreeTexture(texture); }
inline int FogType() { return Graphics_BackEnd()->FogType(); }
inline void ResetBlends() { Graphics_BackEnd()->ResetBlends(); }
inline void SetTextureBlending(bool on) { Graphics_BackEnd()->SetTextureBlending(on); }
// Marks the frustum stale when the view or projection changes.
void SetMatrix(int slot, const float* matrix);
inline void GetMatrix(int slot, float* matrix) { Graphics_BackEnd()->GetMatrix(slot, matrix); }
// Each non-null matrix, world first, in one back-end call; the frustum and
// the matrix stamp change as through SetMatrix.
void SetMatrices(const float* world, const float* view, const float* projection);
inline void SetViewPort(int x, int y, int width, int height) {
  Graphics_BackEnd()->SetViewPort(x, y, width, height);
}
inline void ScissorRect(int x, int y, int width, int height) {
  Graphics_BackEnd()->ScissorRect(x, y, width, height);
}
inline void GetScissorRect(int rect[4]) { Graphics_BackEnd()->GetScissorRect(rect); }
inline void Clear(uint32_t colour, float depth, int stencil, int flags) {
  SettleOwed();
  Graphics_BackEnd()->Clear(colour, depth, stencil, flags);
}
inline bool FillViewportOpaque(uint32_t colour) {
  SettleOwed();
  return Graphics_BackEnd()->FillViewportOpaque(colour);
}
inline uint8_t* GrabScreenRect(int targetWidth, int targetHeight, int x, int y, int* width, int* height,
                               int* format) {
  SettleOwed();
  return Graphics_BackEnd()->GrabScreenRect(targetWidth, targetHeight, x, y, width, height, format);
}

inline uint8_t* Texture_GrabRect(Texture* texture, int x, int y, int w, int h) {
  return Graphics_BackEnd()->Texture_GrabRect(texture, x, y, w, h);
}
inline uint8_t* Surface_GrabRect(Texture* texture, int x, int y, int w, int h) {
  return Graphics_BackEnd()->Surface_GrabRect(texture, x, y, w, h);
}
inline float* Surface_GrabDepth(Texture* depthTexture) {
  return Graphics_BackEnd()->Surface_GrabDepth(depthTexture);
}
inline void Surface_SetRect(const void* pixels, Texture* texture, int x, int y, int w, int h) {
  SettleOwed();  // the texture may be the one the owed draw shows
  Graphics_BackEnd()->Surface_SetRect(pixels, texture, x, y, w, h);
}
inline bool Surface_SetDepth(const float* values, Texture* depthTexture) {
  SettleOwed();
  return Graphics_BackEnd()->Surface_SetDepth(values, depthTexture);
}
inline void SurfaceCopy(Texture* destination, int dx, int dy, Texture* source, int sx, int sy, int w, int h) {
  SettleOwed();
  Graphics_BackEnd()->SurfaceCopy(destination, dx, dy, source, sx, sy, w, h);
}
inline bool CopyTargetUnscaled(Texture* source, int width, int height, float x, float y, float w, float h) {
  SettleOwed();
  return Graphics_BackEnd()->CopyTargetUnscaled(source, width, height, x, y, w, h);
}
// A question only: what the window owes stays owed.
inline bool CopyTargetCoversWindow(Texture* source, int width, int height, float x, float y, float w,
                                   float h) {
  return Graphics_BackEnd()->CopyTargetCoversWindow(source, width, height, x, y, w, h);
}

inline Texture* CreateTexture(int width, int height, int mipCount, int flags, eTextureFormat format) {
  return Graphics_BackEnd()->CreateTexture(width, height, mipCount, flags, format);
}
inline Texture* CreateTextureFromData(const void* pixels, int size, int width, int height, ImageInfo* info,
                                      eTextureFormat format, int flags) {
  return Graphics_BackEnd()->CreateTextureFromData(pixels, size, width, height, info, format, flags);
}
inline bool CopySurface(Texture* texture, int width, int height, const void* pixels, int size,
                        eTextureFormat format) {
  SettleOwed();
  return Graphics_BackEnd()->CopySurface(texture, width, height, pixels, size, format);
}
inline bool UpdateRegion(Texture* texture, int x, int y, int width, int height) {
  SettleOwed();
  return Graphics_BackEnd()->UpdateRegion(texture, x, y, width, height);
}
inline void FlushTexture(Texture* texture) { Graphics_BackEnd()->FlushTexture(texture); }
inline void UpdateTexture(Texture* texture) { Graphics_BackEnd()->UpdateTexture(texture); }
inline int GetMaxTextureSize() { return Graphics_BackEnd()->GetMaxTextureSize(); }
inline bool IsTextureFormatSupported(int format) {
  return Graphics_BackEnd()->IsTextureFormatSupported(format);
}
inline void SetTexturePriority(Texture* texture, int priority) {
  Graphics_BackEnd()->SetTexturePriority(texture, priority);
}
inline void PrefetchTexture(Texture* texture) { Graphics_BackEnd()->PrefetchTexture(texture); }
inline void PrefetchTextureWithData(Texture* texture, const void* rgba, int width, int height) {
  Graphics_BackEnd()->PrefetchTextureWithData(texture, rgba, width, height);
}
inline void* AllocVerts(int type, void* texture, int format, int count) {
  SettleOwed();
  return Graphics_BackEnd()->AllocVerts(type, texture, format, count);
}
inline void FreeVerts(int count) { Graphics_BackEnd()->FreeVerts(count); }
inline int GetMaxDynamicVertexCount() { return Graphics_BackEnd()->GetMaxDynamicVertexCount(); }
inline int GetMaxDynamicVertexSpace() { return Graphics_BackEnd()->GetMaxDynamicVertexSpace(); }
inline bool SaveRenderTarget() {
  SettleOwed();
  return Graphics_BackEnd()->SaveRenderTarget();
}
inline bool SetRenderTarget(int stage, Texture* colour, Texture* depth) {
  SettleOwed();
  return Graphics_BackEnd()->SetRenderTarget(stage, colour, depth);
}
inline bool RestoreRenderTarget() {
  SettleOwed();
  return Graphics_BackEnd()->RestoreRenderTarget();
}

}  // namespace Graphics
