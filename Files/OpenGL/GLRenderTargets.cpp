#include "Files/OpenGL/GLRenderTargets.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/GraphicsLog.h"
#include "Files/Graphics/RenderStateManager.h"
#include "Files/Graphics/Transforms3D.h"
#include "Files/OpenGL/GLClearedDepth.h"
#include "Files/OpenGL/GLContext.h"
#include "Files/OpenGL/GLFramebufferRecords.h"
#include "Files/OpenGL/GLFunctions.h"
#include "Files/OpenGL/GLStates.h"
#include "Files/OpenGL/GLTextureBinding.h"
#include "Files/OpenGL/GLTextures.h"
#include "Files/OpenGL/GLUnreadFrames.h"
#include "Files/OpenGL/VertexBatch.h"

bool g_RenderBufferStackInitialised = false;
int g_maxColAttachments = 1;
int g_defaultDrawBuffer = GL_BACK;
uint32_t g_CurrentFrameBuffer = 0;
eTextureFormat g_CurrentFrameBufferFormat = eTextureFormat_RGBA8;
int g_CurrFBOWidth = 0;
int g_CurrFBOHeight = 0;
uint32_t g_CurrentDepthTexture = 0;
uint32_t g_defaultFramebuffer = 0;

namespace {

struct RenderBufferStack {
  RenderBufferEntry entries[kRenderBufferStackSize];
  int count = 0;
};
RenderBufferStack g_stack;

// Where the framebuffer bind in progress was asked for, for the message a
// bind of a texture without a framebuffer leaves.
struct DebugContext {
  const char* file = nullptr;
  int line = 0;
};
DebugContext g_DBG_context;

RenderBufferEntry& Current() { return g_stack.entries[g_stack.count]; }

void EnsureInitialised() {
  if (!g_RenderBufferStackInitialised) initRenderBufferStack();
}

void ResetEntries() {
  g_stack.count = 0;
  g_stack.entries[0] = RenderBufferEntry();
  g_stack.entries[0].width = g_DeviceWidth;
  g_stack.entries[0].height = g_DeviceHeight;
  g_CurrFBOWidth = g_DeviceWidth;
  g_CurrFBOHeight = g_DeviceHeight;
}

void BindFramebufferAt(uint32_t framebuffer, const char* file, int line) {
  g_DBG_context = DebugContext{file, line};
  DBG_BIND_FRAMEBUFFER(framebuffer);
}

void DetachExtraColour(RenderBufferEntry& entry, bool clearSlots) {
  for (int slot = 1; slot < g_maxColAttachments; ++slot) {
    if (entry.colour[slot] == 0) continue;
    g_GL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + slot, GL_TEXTURE_2D, 0, 0);
    GLFramebufferRecords_AttachmentsChanged(g_CurrentFrameBuffer);
    if (clearSlots) entry.colour[slot] = 0;
  }
}

bool IsWindowFramebuffer(uint32_t framebuffer) {
  return framebuffer == 0 || framebuffer == g_defaultFramebuffer;
}

void Follow(const RenderBufferEntry& entry) {
  g_CurrentFrameBuffer = entry.framebuffer;
  g_CurrentFrameBufferFormat = entry.formats[0];
  g_CurrFBOWidth = entry.width;
  g_CurrFBOHeight = entry.height;
}

// The depth attachment a depth texture makes: a texture at the depth (or
// packed depth-stencil) point, else its depth renderbuffer; its separate
// stencil renderbuffer (if any) with either. False when it has neither.
bool DepthAttachmentOf(const Texture* depth, FramebufferRecord& wanted) {
  if (depth->HasGLObject()) {
    wanted.depthPoint = g_SupportPackedDepthStencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
    wanted.depthIsTexture = true;
    wanted.depthName = depth->m_GLTexture;
  } else if (depth->m_GLDepthBuffer != kNoGLName) {
    wanted.depthPoint = GL_DEPTH_ATTACHMENT;
    wanted.depthIsTexture = false;
    wanted.depthName = depth->m_GLDepthBuffer;
  } else {
    return false;
  }
  wanted.stencilName = depth->m_GLStencilBuffer;
  return true;
}

bool SameDepth(const FramebufferRecord& a, const FramebufferRecord& b) {
  return a.depthPoint == b.depthPoint && a.depthIsTexture == b.depthIsTexture && a.depthName == b.depthName &&
         a.stencilName == b.stencilName;
}

// Attaches to the framebuffer bound now (g_CurrentFrameBuffer); the calls are
// left out when its record says this very attachment is in place.
void AttachDepth(Texture* depth) {
  if (depth == nullptr || (depth->m_Flags & kTexFlag_Depth) == 0) return;
  FramebufferRecord wanted;
  if (!DepthAttachmentOf(depth, wanted)) return;
  if (depth->m_GLDepthHost == kNoGLName) {
    depth->m_GLDepthHost = g_CurrentFrameBuffer;
  } else if (depth->m_GLDepthHost != g_CurrentFrameBuffer) {
    depth->m_GLDepthHost = kDepthHostMany;
  }
  if (wanted.depthIsTexture) g_CurrentDepthTexture = wanted.depthName;
  FramebufferRecord* record = GLFramebufferRecords_Find(g_CurrentFrameBuffer);
  if (record != nullptr && SameDepth(*record, wanted)) {
    GLFramebufferRecords_DepthAttached(g_CurrentFrameBuffer, depth);
    return;
  }
  bool attached = true;
  if (wanted.depthIsTexture) {
    g_GL.FramebufferTexture2D(GL_FRAMEBUFFER, wanted.depthPoint, GL_TEXTURE_2D, wanted.depthName, 0);
    attached = GL_CheckError("CGL_FRAMEBUFFER_TEXTURE2D");
  } else {
    g_GL.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, wanted.depthName);
    attached = GL_CheckError("CGL_FRAMEBUFFER_RENDERBUFFER");
  }
  if (wanted.stencilName != kNoGLName) {
    g_GL.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, wanted.stencilName);
    attached = GL_CheckError("CGL_FRAMEBUFFER_RENDERBUFFER") && attached;
  }
  // What the driver refused may have left the old attachment or none.
  GLFramebufferRecords_DepthAttached(g_CurrentFrameBuffer, attached ? depth : nullptr);
  if (record == nullptr) return;
  // What the driver refused is not in place: the next bind tries again.
  record->depthPoint = attached ? wanted.depthPoint : 0;
  record->depthIsTexture = wanted.depthIsTexture;
  record->depthName = wanted.depthName;
  record->stencilName = wanted.stencilName;
  record->status = 0;
}

// The completeness of the framebuffer bound now, asked of the driver only
// when its attachments changed since it last answered.
GLenum BoundFramebufferStatus() {
  FramebufferRecord* record = GLFramebufferRecords_Find(g_CurrentFrameBuffer);
  if (record != nullptr && record->status != 0) return GLenum(record->status);
  const GLenum status = g_GL.CheckFramebufferStatus(GL_FRAMEBUFFER);
  if (record != nullptr) record->status = status;
  return status;
}

}  // namespace

void initRenderBufferStack() {
  ResetEntries();
  GLint value = 1;
  g_GL.GetIntegerv(GL_MAX_COLOR_ATTACHMENTS, &value);
  g_maxColAttachments = std::clamp(int(value), 1, kMaxColourAttachments);
  value = GL_BACK;
  g_GL.GetIntegerv(GL_DRAW_BUFFER, &value);
  g_defaultDrawBuffer = value;
  g_RenderBufferStackInitialised = true;
}

void clearRenderBufferStack() { ResetEntries(); }

int countRenderBufferStack() {
  EnsureInitialised();
  return g_stack.count;
}

bool pushRenderBufferStack() {
  EnsureInitialised();
  if (g_stack.count >= kRenderBufferStackSize - 1) return false;
  GL_CheckError("pushRenderBufferStack #1");
  ++g_stack.count;
  Current() = RenderBufferEntry();
  return true;
}

void popRenderBufferStack() {
  EnsureInitialised();
  if (g_stack.count > 0) --g_stack.count;
}

RenderBufferEntry topRenderBufferStack() {
  EnsureInitialised();
  return g_stack.count > 0 ? g_stack.entries[g_stack.count - 1] : RenderBufferEntry();
}

eTextureFormat topRenderBufferStackFormat() {
  EnsureInitialised();
  return g_stack.count > 0 ? g_stack.entries[g_stack.count - 1].formats[0] : eTextureFormat_RGBA8;
}

const RenderBufferEntry& currentRenderBufferEntry() { return Current(); }

bool isTextureBoundAsRenderTarget(const Texture* t) {
  if (t == nullptr || !g_RenderBufferStackInitialised || g_stack.count <= 0 || !t->HasFrameBuffer())
    return false;
  const RenderBufferEntry& current = Current();
  if (current.framebuffer == t->m_GLFrameBuffer) return true;
  for (int slot = 1; slot < kMaxColourAttachments; ++slot) {
    if (current.colour[slot] == t->m_GLTexture) return true;
  }
  return false;
}

bool isSurfaceBoundAsTexture(uint32_t framebuffer) {
  if (framebuffer == 0) return false;
  for (const Texture* t : _pLastTexture) {
    if (t != nullptr && t->m_GLFrameBuffer == framebuffer) return true;
  }
  return false;
}

void DBG_BIND_FRAMEBUFFER(uint32_t framebuffer) {
  if (framebuffer == kNoGLName)
    GraphicsLog("File: %s\n, Line: %d\n\n", g_DBG_context.file != nullptr ? g_DBG_context.file : "",
                g_DBG_context.line);
  g_GL.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

void bindFBO(uint32_t framebuffer, int width, int height, eTextureFormat format) {
  RenderBufferEntry& current = Current();
  if (current.framebuffer != 0) DetachExtraColour(current, true);
  BindFramebufferAt(framebuffer, __FILE__, __LINE__);
  current.framebuffer = framebuffer;
  current.width = width;
  current.height = height;
  current.formats[0] = format;
  Follow(current);
  _UpdateActiveDrawBuffers();
}

void _UpdateActiveDrawBuffers() {
  const RenderBufferEntry& current = Current();
  if (current.framebuffer == 0) {
    g_GL.DrawBuffer(GLenum(g_defaultDrawBuffer));
    return;
  }
  GLenum buffers[kMaxColourAttachments] = {GL_COLOR_ATTACHMENT0};
  int count = 1;
  for (int slot = 1; slot < g_maxColAttachments; ++slot) {
    if (current.colour[slot] != 0) buffers[count++] = GL_COLOR_ATTACHMENT0 + slot;
  }
  // Draw buffers belong to the framebuffer object: the same list set again
  // changes nothing.
  FramebufferRecord* record = GLFramebufferRecords_Find(g_CurrentFrameBuffer);
  if (record != nullptr && record->drawBufferCount == count &&
      std::equal(buffers, buffers + count, record->drawBuffers))
    return;
  g_GL.DrawBuffers(count, buffers);
  if (record == nullptr) return;
  record->drawBufferCount = count;
  std::copy(buffers, buffers + count, record->drawBuffers);
}

namespace {

// The texture's filtering and its framebuffer (0: a new name is made),
// recorded as new for the framebuffer records and the undrawn tracking
// whether or not the name served a freed target.
void MakeTargetFramebuffer(Texture* t, uint32_t framebuffer) {
  // Drawing may leave any alpha in it.
  t->m_Flags &= ~kTexFlag_Opaque;
  GL_BindForUpload(t->m_GLTexture);
  g_GL.TexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  g_GL.TexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  g_GL.TexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  g_GL.TexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  if (framebuffer == 0) g_GL.GenFramebuffers(1, &framebuffer);
  t->m_GLFrameBuffer = framebuffer;
  GLFramebufferRecords_Made(framebuffer);
  GLClearedDepth_Forget();
  GLUnread_TargetMade(framebuffer);
  GL_CheckError("glGenFramebuffersOES");
}

void DetachDepthAndStencil() {
  g_GL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
  g_GL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
}

// Clears the bound target whole to transparent black (depth 1), whatever
// the viewport and scissor of the drawing in progress, which stay.
void ClearWholeTarget(int width, int height) {
  const int scissor[4] = {g_scissorRect[0], g_scissorRect[1], g_scissorRect[2], g_scissorRect[3]};
  g_GL.Viewport(0, 0, width, height);
  g_GL.Scissor(0, 0, width, height);
  g_GL.ClearColor(0, 0, 0, 0);
  g_GL.ClearDepth(1.0);
  g_GL.Disable(GL_SCISSOR_TEST);
  g_GL.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  g_GL.Enable(GL_SCISSOR_TEST);
  GLClearedDepth_Forget();
  GL_SetViewPort(old_view_port_x, old_view_port_y, old_view_port_w, old_view_port_h);
  GL_ScissorRect(scissor[0], scissor[1], scissor[2], scissor[3]);
}

}  // namespace

void _SetupRenderTargetFBO(Texture* t, int width, int height) {
  if (t == nullptr || !t->HasGLObject()) return;
  MakeTargetFramebuffer(t, 0);
  _AttachRenderTargetFBO(t, width, height);
}

void _SetupRenderTargetFBOWithoutStorage(Texture* t) {
  if (t == nullptr || !t->HasGLObject()) return;
  MakeTargetFramebuffer(t, 0);
  GLUnread_TargetMadeWithoutStorage(t);
}

void _AttachRenderTargetFBO(Texture* t, int width, int height) {
  const uint32_t framebuffer = t->m_GLFrameBuffer;
  BindFramebufferAt(framebuffer, __FILE__, __LINE__);
  GL_CheckError("glBindFramebufferOES(1)");
  g_GL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t->m_GLTexture, 0);
  GL_CheckError("glFramebufferTexture2DOES");
  GLFramebufferRecords_AttachmentsChanged(framebuffer);
  // A new target starts transparent black.
  ClearWholeTarget(width, height);
  const GLenum status = g_GL.CheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status != GL_FRAMEBUFFER_COMPLETE)
    GraphicsLog("CreateTexture(): Ooops frame buffer Kaput(1) 0x%04x (%d)\n", status, int(status));
  BindFramebufferAt(g_CurrentFrameBuffer, __FILE__, __LINE__);
  GL_CheckError("glBindFramebufferOES(2)");
}

void _ReuseRenderTargetFBO(Texture* t, int width, int height, uint32_t framebuffer, bool withOwnDepth) {
  MakeTargetFramebuffer(t, framebuffer);
  BindFramebufferAt(framebuffer, __FILE__, __LINE__);
  GL_CheckError("glBindFramebufferOES(1)");
  // Depth that is not its own may be another live target's: let go of it
  // before the clear.
  if (!withOwnDepth) DetachDepthAndStencil();
  // Storage used before is cleared whatever the write masks (a new
  // target's storage is empty to begin with).
  GLboolean colourMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
  GLboolean depthMask = GL_TRUE;
  GLint stencilMask = -1;
  g_GL.GetBooleanv(GL_COLOR_WRITEMASK, colourMask);
  g_GL.GetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
  g_GL.GetIntegerv(GL_STENCIL_WRITEMASK, &stencilMask);
  g_GL.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  g_GL.DepthMask(GL_TRUE);
  g_GL.StencilMask(0xFFFFFFFFu);
  g_GL.ClearStencil(0);
  ClearWholeTarget(width, height);
  g_GL.ColorMask(colourMask[0], colourMask[1], colourMask[2], colourMask[3]);
  g_GL.DepthMask(depthMask);
  g_GL.StencilMask(GLuint(stencilMask));
  // A new target starts with no depth attached.
  if (withOwnDepth) DetachDepthAndStencil();
  BindFramebufferAt(g_CurrentFrameBuffer, __FILE__, __LINE__);
  GL_CheckError("glBindFramebufferOES(2)");
}

bool GL_RenderTargetStackHolds(uint32_t framebuffer, uint32_t texture) {
  if (framebuffer == g_CurrentFrameBuffer) return true;
  for (int i = 0; i <= g_stack.count; ++i) {
    const RenderBufferEntry& entry = g_stack.entries[i];
    if (entry.framebuffer == framebuffer) return true;
    for (int slot = 1; slot < kMaxColourAttachments; ++slot) {
      if (entry.colour[slot] == texture) return true;
    }
  }
  return false;
}

bool GL_SaveRenderTarget() { return pushRenderBufferStack(); }

bool GL_SetRenderTarget(int stage, Texture* colour, Texture* depth) {
  VertexBatch_Flush();
  Texture* depthSource = stage == 0 && depth == nullptr ? colour : depth;
  if (stage < 0 || stage >= g_maxColAttachments || colour == nullptr) return false;
  if (!colour->HasGLObject()) {
    GL_FlushTexture(colour);
    _CreateTexture(colour, true, eMipEnable_Never, nullptr, 0, 0);
  }
  RenderBufferEntry& current = Current();
  if (stage > 0) {
    if (current.framebuffer != 0 && current.framebuffer != g_defaultFramebuffer) {
      // An extra target is written by whatever draws into the framebuffer,
      // which may leave any alpha in it.
      GLUnread_GiveStorage(colour);
      colour->m_Flags &= ~kTexFlag_Opaque;
      g_GL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + stage, GL_TEXTURE_2D,
                                colour->m_GLTexture, 0);
      GLFramebufferRecords_AttachmentsChanged(g_CurrentFrameBuffer);
      current.colour[stage] = colour->m_GLTexture;
      _UpdateActiveDrawBuffers();
    }
  } else {
    if (colour->m_GLFrameBuffer != 0) {
      bindFBO(colour->m_GLFrameBuffer, colour->m_Width, colour->m_Height, colour->m_Format);
      g_RenderTargetActive = -1;
    }
    AttachDepth(depthSource);
  }
  // A target whose storage waits for its first drawing has nothing attached.
  const GLenum status = BoundFramebufferStatus();
  if (status != GL_FRAMEBUFFER_COMPLETE && GLUnread_HasStorage(colour))
    GraphicsLog("Framebuffer error: 0x%x\n", status);
  return true;
}

bool GL_RestoreRenderTarget() {
  EnsureInitialised();
  GL_CheckError("RestoreRenderTarget #1");
  VertexBatch_Flush();
  if (g_stack.count == 0) return false;
  DetachExtraColour(Current(), false);
  const RenderBufferEntry below = topRenderBufferStack();
  BindFramebufferAt(below.framebuffer, __FILE__, __LINE__);
  Follow(below);
  popRenderBufferStack();
  GL_CheckError("RestoreRenderTarget #2");
  // The binding now in force says which way up drawing goes, not the depth
  // of the stack: a surface set outside a frame sits at entry 1, just above
  // the window's own entry.
  g_RenderTargetActive = IsWindowFramebuffer(below.framebuffer) ? 1 : -1;
  return true;
}

namespace {

constexpr double kPixelSlack = 1.0 / 1024;
constexpr uint32_t kAllChannels = 15;

struct TargetPoint {
  double x = 0, y = 0;
  bool ok = false;
};

// Where a point of world space lands in the current target, in OpenGL's
// window coordinates.
TargetPoint ToTargetPixels(const float m[16], const GLint viewport[4], float x, float y, float z) {
  const double cx = double(m[0]) * x + double(m[4]) * y + double(m[8]) * z + double(m[12]);
  const double cy = double(m[1]) * x + double(m[5]) * y + double(m[9]) * z + double(m[13]);
  const double cw = double(m[3]) * x + double(m[7]) * y + double(m[11]) * z + double(m[15]);
  if (!(cw > 0)) return {};
  return {viewport[0] + (cx / cw + 1) * 0.5 * viewport[2], viewport[1] + (cy / cw + 1) * 0.5 * viewport[3],
          true};
}

bool Near(double a, double b) { return std::fabs(a - b) <= kPixelSlack; }

bool OnWholePixel(double v) { return Near(v, std::round(v)); }

}  // namespace

namespace {

// Where the unscaled copy of a source of width x height drawn at (x, y, w,
// h) lands in the current target (OpenGL window coordinates, corner first
// drawn first), or false when it cannot be copied.
struct CopyRect {
  GLint x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

bool PlanUnscaledCopy(Texture* source, int width, int height, float x, float y, float w, float h,
                      CopyRect* rect) {
  if (!g_GraphicsInitialised || source == nullptr || source->m_GLFrameBuffer == 0 || width <= 0 ||
      height <= 0 || source->m_Width != width || source->m_Height != height)
    return false;
  if (g_States.GetRenderState(eRenderState_ColourWriteEnable) != kAllChannels) return false;
  GLint viewport[4];
  g_GL.GetIntegerv(GL_VIEWPORT, viewport);
  const float* m = GL_GetMatrixPtr(eMatrix_WorldViewProjection);
  const TargetPoint first = ToTargetPixels(m, viewport, x, y, GR_Depth);
  const TargetPoint last = ToTargetPixels(m, viewport, x + w, y + h, GR_Depth);
  const TargetPoint right = ToTargetPixels(m, viewport, x + w, y, GR_Depth);
  const TargetPoint below = ToTargetPixels(m, viewport, x, y + h, GR_Depth);
  if (!first.ok || !last.ok || !right.ok || !below.ok) return false;
  if (!Near(right.x, last.x) || !Near(right.y, first.y) || !Near(below.x, first.x) || !Near(below.y, last.y))
    return false;
  if (!OnWholePixel(first.x) || !OnWholePixel(first.y) || !OnWholePixel(last.x) || !OnWholePixel(last.y))
    return false;
  *rect = {GLint(std::lround(first.x)), GLint(std::lround(first.y)), GLint(std::lround(last.x)),
           GLint(std::lround(last.y))};
  return std::abs(rect->x1 - rect->x0) == width && std::abs(rect->y1 - rect->y0) == height;
}

}  // namespace

bool GL_CopyTargetUnscaled(Texture* source, int width, int height, float x, float y, float w, float h) {
  // Draws what is batched and puts the requested states (the colour mask
  // among them) in force.
  if (g_GraphicsInitialised) VertexBatch_Flush();
  CopyRect rect;
  if (!PlanUnscaledCopy(source, width, height, x, y, w, h, &rect)) return false;
  // Dropped like the quad it stands for (handled: nothing is drawn).
  if (!GLUnread_DrawGoesAhead(source)) return true;
  // The quad's texture coordinates start, at the texture's first row, on the
  // corner drawn at (x, y): the blit's source starts there too.
  g_GL.BindFramebuffer(GL_READ_FRAMEBUFFER, source->m_GLFrameBuffer);
  g_GL.BlitFramebuffer(0, 0, width, height, rect.x0, rect.y0, rect.x1, rect.y1, GL_COLOR_BUFFER_BIT,
                       GL_NEAREST);
  g_GL.BindFramebuffer(GL_READ_FRAMEBUFFER, g_CurrentFrameBuffer);
  return true;
}

bool GL_CopyTargetCoversWindow(Texture* source, int width, int height, float x, float y, float w, float h) {
  if (!IsWindowFramebuffer(g_CurrentFrameBuffer) || g_DeviceWidth <= 0 || g_DeviceHeight <= 0) return false;
  CopyRect rect;
  if (!PlanUnscaledCopy(source, width, height, x, y, w, h, &rect)) return false;
  // Dropped like the quad it stands for (handled: nothing is drawn).
  if (!GLUnread_DrawGoesAhead(source)) return true;
  if (std::min(rect.x0, rect.x1) > 0 || std::max(rect.x0, rect.x1) < g_DeviceWidth ||
      std::min(rect.y0, rect.y1) > 0 || std::max(rect.y0, rect.y1) < g_DeviceHeight)
    return false;
  // The copy honours the scissor test: a rectangle short of the window
  // leaves pixels that only the window's own clear would set.
  if (g_GL.IsEnabled(GL_SCISSOR_TEST) != GL_TRUE) return true;
  return g_scissorRect[0] <= 0 && g_scissorRect[1] <= 0 &&
         g_scissorRect[0] + g_scissorRect[2] >= g_DeviceWidth &&
         g_scissorRect[1] + g_scissorRect[3] >= g_DeviceHeight;
}

void GLRenderTargets_Reset() {
  for (RenderBufferEntry& entry : g_stack.entries) entry = RenderBufferEntry();
  g_stack.count = 0;
  g_RenderBufferStackInitialised = false;
  g_maxColAttachments = 1;
  g_defaultDrawBuffer = GL_BACK;
  g_CurrentFrameBuffer = 0;
  g_CurrentFrameBufferFormat = eTextureFormat_RGBA8;
  g_CurrFBOWidth = g_CurrFBOHeight = 0;
  g_CurrentDepthTexture = 0;
  g_defaultFramebuffer = 0;
  g_DBG_context = DebugContext();
  GLFramebufferRecords_Reset();
}
