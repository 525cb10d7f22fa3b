/*
 * Makes, fills, flushes and frees textures, keeping each record in step with the OpenGL names it
 * owns. A plain texture starts as zeroed CPU pixels and gets its object when pixels are copied in
 * or it is first bound; depth and render targets get theirs at creation, from a pool of kept ones
 * where possible. While frames are being dropped, their storage is put off until the GiveStorage
 * functions supply it. Flushing removes the OpenGL side but keeps the record, while freeing
 * removes both. Stage, framebuffer and batch records must be told before a name or record goes
 * away, which fixes the order of calls in both.
 */
#include "Files/OpenGL/GLTextures.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "Files/Base/MemoryManager.h"
#include "Files/Graphics/GraphicsLog.h"
#include "Files/OpenGL/GLClearedDepth.h"
#include "Files/OpenGL/GLContext.h"
#include "Files/OpenGL/GLFramebufferRecords.h"
#include "Files/OpenGL/GLFunctions.h"
#include "Files/OpenGL/GLRenderTargets.h"
#include "Files/OpenGL/GLTargetPool.h"
#include "Files/OpenGL/GLTextureBinding.h"
#include "Files/OpenGL/GLUnreadFrames.h"
#include "Files/OpenGL/VertexBatch.h"

Texture* g_pBlankTexture = nullptr;
// Lets GL_FlushTexture take textures that own a framebuffer too; FlushAllTextures raises it for
// the length of its walk.
bool g_bForceSurfaceFlush = false;

namespace {

constexpr int kBlankSize = 16;
// Called only when a texture's ready flag really changes, so repeated marking or clearing stays
// silent.
TextureStatusListener g_statusListener = nullptr;

void MarkReady(Texture* t) {
  if ((t->m_Flags & kTexFlag_Ready) != 0) return;
  t->m_Flags |= kTexFlag_Ready;
  if (g_statusListener != nullptr) g_statusListener(t, true);
}

void ClearReady(Texture* t) {
  if ((t->m_Flags & kTexFlag_Ready) == 0) return;
  t->m_Flags &= ~kTexFlag_Ready;
  if (g_statusListener != nullptr) g_statusListener(t, false);
}

// A freed name may come back for another object, which no framebuffer record
// may take for the old one.
void DeleteName(void (*deleter)(GLsizei, const GLuint*), uint32_t& name) {
  // 0 is OpenGL's default object and kNoGLName means no object; neither is a name to delete.
  if (name != kNoGLName && name != 0) {
    deleter(1, &name);
    GLFramebufferRecords_NamesFreed();
  }
  // The reference is to the texture's own field, so a second delete of the same texture does
  // nothing.
  name = kNoGLName;
}

// Bookkeeping comes first because it needs the names, which DeleteName overwrites.
void DeleteDeviceObjects(Texture* t) {
  if (t->m_GLFrameBuffer != kNoGLName && t->m_GLFrameBuffer != 0) {
    GLFramebufferRecords_Deleted(t->m_GLFrameBuffer);
    GLUnread_TargetFreed(t->m_GLFrameBuffer);
  }
  if ((t->m_Flags & kTexFlag_Depth) != 0 && t->m_GLTexture != kNoGLName) GLUnread_DepthFreed(t->m_GLTexture);
  DeleteName(g_GL.DeleteTextures, t->m_GLTexture);
  DeleteName(g_GL.DeleteFramebuffers, t->m_GLFrameBuffer);
  DeleteName(g_GL.DeleteRenderbuffers, t->m_GLDepthBuffer);
  DeleteName(g_GL.DeleteRenderbuffers, t->m_GLStencilBuffer);
}

// The table is indexed from RGBA8, format 6: that one gives kBits[0], 32, and format 15 gives
// kBits[9], 128. Anything outside 6 to 15 counts as 8 bits.
int BitsPerPixelOf(eTextureFormat format) {
  static const int kBits[] = {32, 8, 32, 16, 32, 16, 8, 16, 64, 128};  // formats 6-15
  return format >= eTextureFormat_RGBA8 && format <= eTextureFormat_RGBA32F ? kBits[format - 6] : 8;
}

GLuint NewBoundTexture() {
  GLuint name = 0;
  g_GL.GenTextures(1, &name);
  GL_BindForUpload(name);
  return name;
}

// Storage for the depth texture bound for upload.
void UploadDepthStorage(int w, int h) {
  // New storage has undefined contents, so nothing noted about a cleared depth may carry over to
  // it.
  GLClearedDepth_Forget();
  if (g_SupportPackedDepthStencil)
    g_GL.TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH24_STENCIL8, w, h, 0, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8,
                    nullptr);
  else
    g_GL.TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, w, h, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                    nullptr);
  GL_CheckError("glTexImage2D");
}

// Tries the pool, then a depth texture, then a plain renderbuffer where depth cannot be a texture.
// A separate stencil buffer is added only when depth and stencil cannot be packed together.
void CreateDepthStorage(Texture* t, int w, int h) {
  if (GLTargetPool_TakeDepth(t, w, h)) {
    // Made while dropping, kept storage waits like new storage: the first
    // drawing into a target it is attached to gives it storage again.
    if (t->HasGLObject() && GLUnread_Dropping()) GLUnread_DepthMadeWithoutStorage(t);
    return;
  }
  // DeleteDeviceObjects and GL_FreeTexture go by this flag to tell the depth records when the
  // texture goes.
  t->m_Flags |= kTexFlag_Depth;
  if (g_SupportPackedDepthStencil || g_SupportDepthTexture) {
    t->m_GLTexture = NewBoundTexture();
    // Like the colour target it serves, storage made while dropping waits
    // for a drawing into it.
    if (GLUnread_Dropping())
      GLUnread_DepthMadeWithoutStorage(t);
    else
      UploadDepthStorage(w, h);
    g_GL.TexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_FALSE);
    // Unbinds the depth texture so that later calls on this unit cannot alter it by accident.
    GL_BindForUpload(0);
  } else {
    g_GL.GenRenderbuffers(1, &t->m_GLDepthBuffer);
    g_GL.BindRenderbuffer(GL_RENDERBUFFER, t->m_GLDepthBuffer);
    g_GL.RenderbufferStorage(GL_RENDERBUFFER,
                             g_Support24bitDepth ? GL_DEPTH_COMPONENT24 : GL_DEPTH_COMPONENT16, w, h);
    GL_CheckError("CGL_RENDERBUFFER_STORAGE");
  }
  if (!g_SupportPackedDepthStencil && g_SupportSeparate8bitStencil) {
    g_GL.GenRenderbuffers(1, &t->m_GLStencilBuffer);
    g_GL.BindRenderbuffer(GL_RENDERBUFFER, t->m_GLStencilBuffer);
    g_GL.RenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, w, h);
    GL_CheckError("CGL_RENDERBUFFER_STORAGE");
  }
}

}  // namespace

// Deletes the names and nothing else: the ready flag, stage records and sampler state are left to
// the caller, whereas GL_FlushTexture handles them all.
void GL_DeleteDeviceNames(Texture* t) { DeleteDeviceObjects(t); }

// The outputs are filled with 8-bit RGBA first, so they are usable even when the result is false,
// which means the context cannot hold the format. Formats past RGBA32F return true with those
// defaults; unlisted ones below it return false.
bool ConvertTexFormat(int format, int* internalFormat, unsigned* glFormat, unsigned* glType) {
  *internalFormat = GL_RGBA8;
  *glFormat = GL_RGBA;
  *glType = GL_UNSIGNED_BYTE;
  // Some contexts take sized internal formats and others only the plain ones; the flag passed in
  // picks between them.
  auto set = [&](bool sized, int sizedFormat, int plainFormat, unsigned format2, unsigned type) {
    *internalFormat = sized ? sizedFormat : plainFormat;
    *glFormat = format2;
    *glType = type;
    return true;
  };
  switch (format) {
    case eTextureFormat_RGBA8:
      return true;
    case eTextureFormat_R16F:
      // One- and two-channel surfaces need their own support flag; one-channel float ones need it
      // on top of general float support.
      if (!g_SupportHalfFloatSurfs || !g_SupportSubFourChannelHalfFloatSurfs) return false;
      return set(g_HalfFloatSurfsUseSizedFormats, GL_R16F, GL_RED, GL_RED, GL_HALF_FLOAT);
    case eTextureFormat_R32F:
      if (!g_SupportFloatSurfs || !g_SupportSubFourChannelFloatSurfs) return false;
      return set(g_FloatSurfsUseSizedFormats, GL_R32F, GL_RED, GL_RED, GL_FLOAT);
    case eTextureFormat_RGBA4:
      return set(true, GL_RGBA4, GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4);
    case eTextureFormat_R8:
      if (!g_SupportSubFourChannelIntSurfs) return false;
      return set(g_IntSurfsUseSizedFormats, GL_R8, GL_RED, GL_RED, GL_UNSIGNED_BYTE);
    case eTextureFormat_RG8:
      if (!g_SupportSubFourChannelIntSurfs) return false;
      return set(g_IntSurfsUseSizedFormats, GL_RG8, GL_RG, GL_RG, GL_UNSIGNED_BYTE);
    case eTextureFormat_RGBA16F:
      if (!g_SupportHalfFloatSurfs) return false;
      return set(g_HalfFloatSurfsUseSizedFormats, GL_RGBA16F, GL_RGBA, GL_RGBA, GL_HALF_FLOAT);
    case eTextureFormat_RGBA32F:
      if (!g_SupportFloatSurfs) return false;
      return set(g_FloatSurfsUseSizedFormats, GL_RGBA32F, GL_RGBA, GL_RGBA, GL_FLOAT);
    default:
      return format > eTextureFormat_RGBA32F;
  }
}

namespace {

// Bytes a pixel OpenGL reads or writes in a format and type ConvertTexFormat
// gives; 0 for any other pair.
int PixelBytesOf(unsigned glFormat, unsigned glType) {
  // The packed type puts all four channels in 2 bytes, so counting components times a size would
  // be wrong here.
  if (glType == GL_UNSIGNED_SHORT_4_4_4_4) return glFormat == GL_RGBA ? 2 : 0;
  int components = 0;
  switch (glFormat) {
    case GL_RED:
      components = 1;
      break;
    case GL_RG:
      components = 2;
      break;
    case GL_RGBA:
      components = 4;
      break;
    default:
      return 0;
  }
  switch (glType) {
    case GL_UNSIGNED_BYTE:
      return components;
    case GL_HALF_FLOAT:
      return components * 2;
    case GL_FLOAT:
      return components * 4;
    default:
      return 0;
  }
}

}  // namespace

bool ConvertTargetFormat(int format, int* internalFormat, unsigned* glFormat, unsigned* glType) {
  // The test below looks at the converted values, so a format that fell back to 8-bit RGBA is
  // switched to BGRA as well.
  const bool held = ConvertTexFormat(format, internalFormat, glFormat, glType);
  // An unsized internal format lets the driver store the target as the
  // pixels it is given are laid out: BGRA. Mesa's llvmpipe presents a
  // same-sized BGRA target on the window as a plain copy and an RGBA one as a
  // drawn quad (1280 x 720: 0.3 ms against 2.7 to 3.8 ms). What is drawn and
  // read back is the same.
  if (*internalFormat == GL_RGBA8 && *glFormat == GL_RGBA && *glType == GL_UNSIGNED_BYTE) {
    *internalFormat = GL_RGBA;
    *glFormat = GL_BGRA;
  }
  return held;
}

// Compares what OpenGL would move for a pixel with what the CPU copy holds. RGBA8 matches at 4 and
// 4; R8 on a context without one-channel surfaces falls back to 4 against 1, and its pixels must
// not be handed over.
bool GL_FormatMovesItsOwnBytes(int format) {
  int internalFormat = 0;
  unsigned glFormat = 0, glType = 0;
  ConvertTexFormat(format, &internalFormat, &glFormat, &glType);
  return PixelBytesOf(glFormat, glType) == Texture_BytesPerPixel(eTextureFormat(format));
}

// Caps the upper end only; GL_CreateTexture has turned away zero and negative sizes before it
// calls this.
int GetSize(int n) { return std::min(n, MAX_TEXTURE_SIZE); }

Texture* GL_CreateTexture(int w, int h, int mipCount, int flags, eTextureFormat format) {
  GL_CheckError("CreateTexture");
  Texture* t = Texture_NewRecord();
  t->m_Format = format;
  // The record keeps its zero size, which _CreateTexture treats as having nothing to build.
  if (w <= 0 || h <= 0) return t;  // no pixels and never an object
  if (!g_SupportNPOT) {
    w = GetSize(w);
    h = GetSize(h);
  }
  t->m_Width = w;
  t->m_Height = h;
  t->m_MipCount = mipCount;
  // Done before any new name is bound, so the stage record names the blank texture and not one
  // that the creation below displaces.
  _InvalidateTextureState();
  int internalFormat = 0;
  unsigned glFormat = 0, glType = 0;
  ConvertTexFormat(format, &internalFormat, &glFormat, &glType);
  // Size, format and level count are set, but there are neither pixels nor an object.
  if ((flags & eTextureFlags_RecordOnly) != 0) return t;
  // Depth wins when both the depth and render-target flags are given.
  if ((flags & eTextureFlags_DepthBuffer) != 0) {
    CreateDepthStorage(t, w, h);
  } else if ((flags & eTextureFlags_RenderTarget) != 0) {
    // A kept target already has its names, so only its size flags and, while dropping, its waiting
    // state remain to be set.
    if (GLTargetPool_TakeColour(t, w, h, format)) {
      _SetTextureNPOTFlags(t);
      // Made while dropping, a kept target is undrawn and waits for its
      // first drawing exactly as a new one does (its storage is given again
      // then, cleared).
      if (GLUnread_Dropping()) GLUnread_TargetMadeWithoutStorage(t);
      return t;
    }
    t->m_GLTexture = NewBoundTexture();
    GL_CheckError("glBindTexture");
    if (GLUnread_Dropping()) {
      // Nothing drawn into it reaches the driver while dropping: storage
      // (and the driver's work to clear it) waits for the first drawing.
      _SetTextureNPOTFlags(t);
      _SetupRenderTargetFBOWithoutStorage(t);
      return t;
    }
    ConvertTargetFormat(format, &internalFormat, &glFormat, &glType);
    g_GL.TexImage2D(GL_TEXTURE_2D, 0, internalFormat, w, h, 0, glFormat, glType, nullptr);
    GL_CheckError("glTexImage2D");
    _SetTextureNPOTFlags(t);
    _SetupRenderTargetFBO(t, w, h);
  } else {
    // Widened before multiplying, so large sizes do not overflow an int.
    const size_t bytes = size_t(w) * size_t(h) * size_t(Texture_BytesPerPixel(format));
    t->m_pPixelAlloc = static_cast<uint8_t*>(QJ_MEM_ALLOC_ZERO(bytes));
    t->m_pPixels = t->m_pPixelAlloc;
  }
  return t;
}

Texture* GL_CreateTextureFromData(const void* pixels, int size, int w, int h, ImageInfo* info,
                                  eTextureFormat format, int flags) {
  if (info != nullptr) {
    // Repeats the capping GL_CreateTexture applies, so the reported size is that of the texture
    // made.
    info->width = g_SupportNPOT ? w : GetSize(w);
    info->height = g_SupportNPOT ? h : GetSize(h);
    info->bitsPerPixel = BitsPerPixelOf(format);
    info->format = format;
  }
  Texture* t = GL_CreateTexture(w, h, 0, flags, format);
  // The texture is returned whatever the copy reports; if the data is too short, a plain texture
  // keeps its zeroed pixels.
  if ((flags & eTextureFlags_RecordOnly) == 0) GL_CopySurface(t, w, h, pixels, size, format);
  return t;
}

// Copies the part both sizes share into the CPU pixels, then builds the object if there is none.
// An existing object is left alone; GL_UpdateRegion is what sends changed pixels to it. Empty
// sizes and a null texture count as success.
bool GL_CopySurface(Texture* t, int w, int h, const void* pixels, int size, eTextureFormat format) {
  if (t == nullptr || t->m_Width == 0 || t->m_Height == 0 || w == 0 || h == 0) return true;
  if (format != t->m_Format) {
    GraphicsLog("Graphics::CopySurface - source buffer does not match format of destination texture\n");
    return false;
  }
  const int bpp = Texture_BytesPerPixel(format);
  const int copyW = std::min(w, t->m_Width), copyH = std::min(h, t->m_Height);
  // Only the rows copied must be present, but at full source width: 64 x 64 RGBA8 into a 32 x 32
  // texture needs 32 * 64 * 4 = 8192 bytes. The 64-bit product keeps huge sizes from wrapping
  // round and passing the check.
  if (w < 0 || h < 0 || pixels == nullptr || int64_t(size) < int64_t(copyH) * w * bpp) {
    GraphicsLog(
        "Graphics::CopySurface - source buffer does not have enough data for specified width/height\n");
    return false;
  }
  if (t->m_pPixels == nullptr) {
    GraphicsLog("Graphics::CopySurface - destination texture has no pixel buffer\n");
    return false;
  }
  const size_t dstRow = size_t(t->m_Width) * size_t(bpp), srcRow = size_t(w) * size_t(bpp);
  // Clears what a smaller source will not cover, so no old pixels remain beside it.
  if (w < t->m_Width || h < t->m_Height) std::memset(t->m_pPixels, 0, dstRow * size_t(t->m_Height));
  const auto* src = static_cast<const uint8_t*>(pixels);
  for (int y = 0; y < copyH; ++y)
    std::memcpy(t->m_pPixels + dstRow * size_t(y), src + srcRow * size_t(y), size_t(copyW) * size_t(bpp));
  if (!t->HasGLObject()) {
    // Resets the ready flag and the cached sampler state before the new object is made.
    GL_FlushTexture(t);
    _CreateTexture(t, true, eMipEnable_Never, nullptr, 0, 0);
  }
  return true;
}

// Sends a rectangle of the CPU pixels to the existing object, clipped to the texture. Without an
// object there is nothing to send: creating it later uploads all the pixels.
bool GL_UpdateRegion(Texture* t, int x, int y, int w, int h) {
  if (t == nullptr || t->m_pPixels == nullptr) return false;
  if (!t->HasGLObject()) return true;
  // A region at x = -4 that is 10 wide becomes 0 to 6. The far edges are added in 64 bits so that
  // a huge width cannot wrap round.
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int x1 = int(std::min<int64_t>(int64_t(x) + w, t->m_Width));
  const int y1 = int(std::min<int64_t>(int64_t(y) + h, t->m_Height));
  if (x0 >= t->m_Width || y0 >= t->m_Height || x1 <= x0 || y1 <= y0) return true;
  // OpenGL would read more bytes a pixel than the pixels hold.
  if (!GL_FormatMovesItsOwnBytes(t->m_Format)) return false;
  const size_t bpp = size_t(Texture_BytesPerPixel(t->m_Format));
  const size_t row = size_t(x1 - x0) * bpp;
  // The rectangle's rows are gathered into one block, since in the CPU pixels they are a full
  // texture width apart.
  auto* block = static_cast<uint8_t*>(QJ_MEM_ALLOC(row * size_t(y1 - y0)));
  for (int r = y0; r < y1; ++r)
    std::memcpy(block + row * size_t(r - y0),
                t->m_pPixels + (size_t(r) * size_t(t->m_Width) + size_t(x0)) * bpp, row);
  int internalFormat = 0;
  unsigned glFormat = 0, glType = 0;
  ConvertTexFormat(t->m_Format, &internalFormat, &glFormat, &glType);
  _InvalidateTextureState();
  GL_BindForUpload(t->m_GLTexture);
  // The new pixels may hold alpha below 255 and are not scanned, so the texture goes back to being
  // drawn with blending.
  t->m_Flags &= ~kTexFlag_Opaque;
  g_GL.TexSubImage2D(GL_TEXTURE_2D, 0, x0, y0, x1 - x0, y1 - y0, glFormat, glType, block);
  QJ_MEM_FREE(block);
  return true;
}

// Supplies the storage put off while dropping. The image is specified first and attached to the
// framebuffer afterwards.
void GL_GiveTargetStorage(Texture* t) {
  int internalFormat = 0;
  unsigned glFormat = 0, glType = 0;
  ConvertTargetFormat(t->m_Format, &internalFormat, &glFormat, &glType);
  // Called as a draw starts: the texture it samples stays bound.
  GLint bound = 0;
  // Asks OpenGL itself, so exactly what was bound on this unit is put back.
  g_GL.GetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  GL_BindForUpload(t->m_GLTexture);
  g_GL.TexImage2D(GL_TEXTURE_2D, 0, internalFormat, t->m_Width, t->m_Height, 0, glFormat, glType, nullptr);
  GL_CheckError("glTexImage2D");
  g_GL.BindTexture(GL_TEXTURE_2D, GLuint(bound));
  _AttachRenderTargetFBO(t, t->m_Width, t->m_Height);
}

// Same bind and restore as for a colour target, but no framebuffer is attached here.
void GL_GiveDepthStorage(Texture* t) {
  GLint bound = 0;
  g_GL.GetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  GL_BindForUpload(t->m_GLTexture);
  UploadDepthStorage(t->m_Width, t->m_Height);
  g_GL.BindTexture(GL_TEXTURE_2D, GLuint(bound));
}

// Drops the OpenGL side and keeps the record with its pixels or file data, from which a later bind
// can build the object again.
void GL_FlushTexture(Texture* t) {
  if (t == nullptr) return;
  // A render target has no CPU copy, so its contents would be lost; it is spared unless the flush
  // is forced.
  if (t->HasFrameBuffer() && !g_bForceSurfaceFlush) return;
  ClearReady(t);
  t->m_Flags &= ~kTexFlag_HasMips;
  // Must come before the delete, which resets the name that HasGLObject goes by.
  if (t->HasGLObject()) GL_ForgetStageTexture(t);
  DeleteDeviceObjects(t);
  t->m_SettingsDirty = true;
  // A new object starts with OpenGL's default sampler parameters, so the cached ones must not let
  // the next settings pass be skipped.
  t->m_ParamUpdateId = -1;
}

// The batch and the stages let go of the texture first, while it is still whole, and the listener
// hears of it before the record goes. The pointer is dead afterwards.
void GL_FreeTexture(Texture* t) {
  if (t == nullptr) return;
  VertexBatch_ForgetTexture(t);
  GL_ForgetStageTexture(t);
  ClearReady(t);
  // If the pool keeps the names for reuse, they must not be deleted here.
  if (!GLTargetPool_Keep(t)) DeleteDeviceObjects(t);
  if ((t->m_Flags & kTexFlag_Depth) != 0) GLFramebufferRecords_DepthGone(t);
  // Stops InitTextureResources and FreeTextureResources from freeing the same record twice.
  if (t == g_pBlankTexture) g_pBlankTexture = nullptr;
  const bool found = Texture_DeleteRecord(t);
  assert(found && "(pCurr != NULL) && \"Should have found the texture in this list\"");
  (void)found;
}

// Clears a flag and sends no pixels.
void GL_UpdateTexture(Texture* t) {
  if (t != nullptr) t->m_Flags &= ~kTexFlag_Updated;
}

void SetupBlankTexture() {
  GL_CheckError("SetupBlankTexture");
  // The global has to be set before the copy: _CreateTexture recognises the blank texture by it
  // and then skips binding the blank one first, which would otherwise lead back into creating it.
  g_pBlankTexture = GL_CreateTexture(kBlankSize, kBlankSize, 1, 0, eTextureFormat_RGBA8);
  uint8_t white[kBlankSize * kBlankSize * 4];
  std::memset(white, 0xFF, sizeof white);
  GL_CopySurface(g_pBlankTexture, kBlankSize, kBlankSize, white, int(sizeof white), eTextureFormat_RGBA8);
}

void InitTextureResources() {
  GL_CheckError("FreeTextureResources");
  // Freeing also nulls the global, so calling this again replaces the blank texture instead of
  // leaking it.
  if (g_pBlankTexture != nullptr) GL_FreeTexture(g_pBlankTexture);
  SetupBlankTexture();
}

void FreeTextureResources() {
  GL_CheckError("FreeTextureResources");
  if (g_pBlankTexture != nullptr) GL_FreeTexture(g_pBlankTexture);
}

// Flushing unlinks no record, so the walk can read m_pNext after each call. Render targets are
// included and come back empty.
void FlushAllTextures() {
  g_bForceSurfaceFlush = true;
  for (Texture* t = Texture::ms_pFirst; t != nullptr; t = t->m_pNext) GL_FlushTexture(t);
  g_bForceSurfaceFlush = false;
}

void GLTextures_SetStatusListener(TextureStatusListener listener) { g_statusListener = listener; }

// Last step of each creation, successful or not. A failure does not clear an earlier ready flag;
// flushing does that.
void _CreateTextureFinish(Texture* t, bool ready) {
  if (ready) MarkReady(t);
  _SetTextureNPOTFlags(t);
  t->m_SettingsDirty = true;
  t->m_ParamUpdateId = -1;
}

// Relies on Texture_DeleteRecord unlinking the first record, or the loop would not end. Records go
// without any OpenGL delete calls and without telling the listener.
void GLTextures_Reset() {
  while (Texture::ms_pFirst != nullptr) Texture_DeleteRecord(Texture::ms_pFirst);
  g_pBlankTexture = nullptr;
  g_bForceSurfaceFlush = false;
  g_statusListener = nullptr;
  GLTextures_SetPVRUpload(nullptr);
}
