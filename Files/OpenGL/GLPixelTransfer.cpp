#include "Files/OpenGL/GLPixelTransfer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Base/MemoryManager.h"
#include "Files/Base/Setting.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/ImageDecode.h"
#include "Files/Graphics/TextureDraw.h"
#include "Files/Graphics/Transforms3D.h"
#include "Files/Graphics/ViewArea.h"
#include "Files/OpenGL/GLClearedDepth.h"
#include "Files/OpenGL/GLContext.h"
#include "Files/OpenGL/GLFramebufferRecords.h"
#include "Files/OpenGL/GLFunctions.h"
#include "Files/OpenGL/GLRenderTargets.h"
#include "Files/OpenGL/GLStates.h"
#include "Files/OpenGL/GLTextureBinding.h"
#include "Files/OpenGL/GLTextures.h"
#include "Files/OpenGL/GLUnreadFrames.h"
#include "Files/OpenGL/VertexBatch.h"

namespace {

struct PixelFormat {
  unsigned format = GL_RGBA;
  unsigned type = GL_UNSIGNED_BYTE;
  int bytes = 4;
  // OpenGL moves `bytes` per pixel in `format` and `type`. False for a
  // format the context cannot hold: its texture is stored as RGBA8, so the
  // driver would move more bytes per pixel than the buffers sized by the
  // format hold.
  bool movable = true;
};

PixelFormat PixelFormatOfFormat(eTextureFormat format) {
  PixelFormat p;
  int internal = 0;
  ConvertTexFormat(format, &internal, &p.format, &p.type);
  p.bytes = Texture_BytesPerPixel(format);
  p.movable = GL_FormatMovesItsOwnBytes(format);
  return p;
}

PixelFormat PixelFormatOf(const Texture* t) { return PixelFormatOfFormat(t->m_Format); }

// Logs a pending OpenGL error with `format` (one %04X); true when there was one.
bool TransferError(const char* format) {
  const GLenum error = g_GL.GetError();
  if (error == GL_NO_ERROR) return false;
  dbg_csol->Output(format, unsigned(error));
  return true;
}

void BindCurrentFramebuffer() { g_GL.BindFramebuffer(GL_FRAMEBUFFER, g_CurrentFrameBuffer); }

bool RectInside(int width, int height, int x, int y, int w, int h) {
  return w > 0 && h > 0 && x >= 0 && y >= 0 && x <= width - w && y <= height - h;
}

uint8_t* NewPixels(int w, int h, int bytes) {
  return static_cast<uint8_t*>(QJ_MEM_ALLOC(size_t(w) * size_t(h) * size_t(bytes)));
}

// A framebuffer of its own for reading a texture, so the current target's
// attachments are never touched.
GLuint NewReadFramebuffer() {
  GLuint framebuffer = 0;
  g_GL.GenFramebuffers(1, &framebuffer);
  g_GL.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  return framebuffer;
}

void DropReadFramebuffer(GLuint framebuffer) {
  g_GL.DeleteFramebuffers(1, &framebuffer);
  GLFramebufferRecords_NamesFreed();
  BindCurrentFramebuffer();
}

void ReleaseDecoded(uint8_t* pixels, bool png, bool qoi, bool gif, bool jpeg) {
  if (png) FreePNGFile();
  if (qoi) FreeQOIFFile(pixels);
  if (gif) FreeGIFFile(pixels);
  if (jpeg) FreeJPEGFile(pixels);
}

// The rectangle from the texture's CPU pixels (decoding its file when it
// must). The rows are as wide as the pixels returned, which for a page scaled
// at load is the file's size and not the device object's. Null when it has
// none or the rectangle does not lie inside them; `refused` tells which.
uint8_t* CopyFromCPUPixels(Texture* t, int x, int y, int w, int h, int bytes, bool& refused) {
  bool png = false, qoi = false, gif = false, jpeg = false;
  int width = 0, height = 0;
  uint8_t* source = _GetCPUSideTextureData(t, png, qoi, gif, jpeg, &width, &height);
  refused = false;
  if (source == nullptr) return nullptr;
  uint8_t* out = nullptr;
  if (RectInside(width, height, x, y, w, h)) {
    out = NewPixels(w, h, bytes);
    refused = out == nullptr;  // no memory for the copy
    const size_t stride = size_t(width) * size_t(bytes);
    for (int row = 0; out != nullptr && row < h; ++row)
      std::memcpy(out + size_t(row) * size_t(w) * size_t(bytes),
                  source + size_t(y + row) * stride + size_t(x) * size_t(bytes), size_t(w) * size_t(bytes));
  } else {
    refused = true;
  }
  ReleaseDecoded(source, png, qoi, gif, jpeg);
  return out;
}

// Reverses the order of `h` rows of `row` bytes in place: the window's rows
// come bottom up.
void FlipRows(uint8_t* pixels, size_t row, int h) {
  std::vector<uint8_t> spare(row);
  for (int a = 0, b = h - 1; a < b; ++a, --b) {
    uint8_t* upper = pixels + size_t(a) * row;
    uint8_t* lower = pixels + size_t(b) * row;
    std::memcpy(spare.data(), upper, row);
    std::memcpy(upper, lower, row);
    std::memcpy(lower, spare.data(), row);
  }
}

// Depth textures share one attachment point with the stencil when packed.
GLenum DepthAttachment() {
  return g_SupportPackedDepthStencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
}

}  // namespace

uint8_t* GL_GrabScreenRect(int x, int y, int w, int h, int* format) {
  if (!g_GraphicsInitialised || w <= 0 || h <= 0) return nullptr;
  VertexBatch_Flush();
  if (!GLUnread_MayReadCurrentTarget()) return nullptr;
  // The format of the target being read, not of the one below it.
  const eTextureFormat targetFormat = g_CurrentFrameBufferFormat;
  const PixelFormat p = PixelFormatOfFormat(targetFormat);
  if (!p.movable) return nullptr;
  const size_t bytes = size_t(p.bytes), row = size_t(w) * bytes;
  auto* pixels = static_cast<uint8_t*>(QJ_MEM_ALLOC(row * size_t(h)));
  if (pixels == nullptr) return nullptr;
  const bool window = g_RenderTargetActive == 1;
  const int64_t targetW = window ? g_DeviceWidth : g_CurrFBOWidth;
  const int64_t targetH = window ? g_DeviceHeight : g_CurrFBOHeight;
  const int64_t left = std::max<int64_t>(x, 0), right = std::min<int64_t>(int64_t(x) + w, targetW);
  const int64_t top = std::max<int64_t>(y, 0), bottom = std::min<int64_t>(int64_t(y) + h, targetH);
  if (left == x && top == y && right - left == w && bottom - top == h) {
    // The whole rectangle lies inside the target (any screenshot): the
    // driver writes every byte, so neither a cleared buffer nor a second one
    // for the rows is needed.
    g_GL.ReadPixels(x, int(window ? targetH - bottom : top), w, h, p.format, p.type, pixels);
    if (window) FlipRows(pixels, row, h);
    if (format != nullptr) *format = int(targetFormat);
    return pixels;
  }
  // OpenGL leaves pixels outside the target undefined: they read as
  // transparent black, and only the part inside the target is read.
  std::memset(pixels, 0, row * size_t(h));
  if (left < right && top < bottom) {
    const int cw = int(right - left), ch = int(bottom - top);
    const size_t readRow = size_t(cw) * bytes;
    auto* read = static_cast<uint8_t*>(QJ_MEM_ALLOC(readRow * size_t(ch)));
    if (read == nullptr) {
      QJ_MEM_FREE(pixels);
      return nullptr;
    }
    // The window's rows come bottom up; a surface is drawn upside down, so
    // its rows are top down already.
    g_GL.ReadPixels(int(left), int(window ? targetH - bottom : top), cw, ch, p.format, p.type, read);
    for (int r = 0; r < ch; ++r) {
      const int64_t targetRow = window ? bottom - 1 - r : top + r;
      std::memcpy(pixels + size_t(targetRow - y) * row + size_t(left - x) * bytes, read + size_t(r) * readRow,
                  readRow);
    }
    QJ_MEM_FREE(read);
  }
  if (format != nullptr) *format = int(targetFormat);
  return pixels;
}

uint8_t* GL_TextureGrabRect(Texture* t, int x, int y, int w, int h) {
  if (t == nullptr || w <= 0 || h <= 0 || x < 0 || y < 0) return nullptr;
  if (!GLUnread_MayReadTexture(t)) return nullptr;
  const PixelFormat p = PixelFormatOf(t);
  if (!t->HasFrameBuffer() && (g_TextureScale != 1 || !t->HasGLObject())) {
    bool refused = false;
    if (uint8_t* copy = CopyFromCPUPixels(t, x, y, w, h, p.bytes, refused)) return copy;
    if (refused) return nullptr;
  }
  // A rectangle reaching outside would read past the pixels.
  if (!t->HasGLObject() || !p.movable || !RectInside(t->m_Width, t->m_Height, x, y, w, h)) return nullptr;
  VertexBatch_Flush();
  g_GL.GetError();
  g_GL.Flush();
  const GLuint framebuffer = NewReadFramebuffer();
  g_GL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t->m_GLTexture, 0);
  uint8_t* out = nullptr;
  if (!TransferError("OpenGL Error: glFramebufferTexture2DOES(2): 0x%04X\n")) {
    out = NewPixels(w, h, p.bytes);
    g_GL.Flush();
    if (out != nullptr) g_GL.ReadPixels(x, y, w, h, p.format, p.type, out);
    if (TransferError("OpenGL Error: glReadPixels(2): 0x%04X\n")) {
      QJ_MEM_FREE(out);
      out = nullptr;
    }
  }
  DropReadFramebuffer(framebuffer);
  if (out != nullptr) TransferError("OpenGL Error Check: glBindFramebufferOES(1): 0x%04X\n");
  return out;
}

uint8_t* GL_SurfaceGrabRect(Texture* t, int x, int y, int w, int h) {
  if (t == nullptr || !t->HasFrameBuffer() || w <= 0 || h <= 0) return nullptr;
  if (!GLUnread_MayReadTexture(t)) return nullptr;
  const PixelFormat p = PixelFormatOf(t);
  if (!p.movable) return nullptr;
  uint8_t* out = NewPixels(w, h, p.bytes);
  if (out == nullptr) return nullptr;
  VertexBatch_Flush();
  g_GL.GetError();
  g_GL.Flush();
  g_GL.BindFramebuffer(GL_FRAMEBUFFER, t->m_GLFrameBuffer);
  bool failed = TransferError("OpenGL Error: glBindFramebufferOES(1): 0x%04X\n");
  if (!failed) {
    g_GL.Flush();
    g_GL.ReadPixels(x, y, w, h, p.format, p.type, out);
    failed = TransferError("OpenGL Error: glReadPixels: 0x%04X\n");
  }
  BindCurrentFramebuffer();
  failed = TransferError("OpenGL Error: glBindFramebufferOES(2): 0x%04X\n") || failed;
  if (failed) {
    QJ_MEM_FREE(out);
    return nullptr;
  }
  return out;
}

void GL_SurfaceSetRect(const void* pixels, Texture* t, int x, int y, int w, int h) {
  if (pixels == nullptr || t == nullptr || !t->HasGLObject()) return;
  const PixelFormat p = PixelFormatOf(t);
  if (!p.movable) return;
  VertexBatch_Flush();
  const int x0 = std::max(x, 0);
  const int y0 = std::max(y, 0);
  // In 64 bits: a negative size beside a negative place must not overflow.
  const int64_t clippedW = std::min<int64_t>(int64_t(w) + std::min(x, 0), int64_t(t->m_Width) - x0);
  const int64_t clippedH = std::min<int64_t>(int64_t(h) + std::min(y, 0), int64_t(t->m_Height) - y0);
  if (clippedW <= 0 || clippedH <= 0) return;
  const int width = int(clippedW);
  const int height = int(clippedH);
  GLUnread_GiveStorage(t);
  // Uploaded pixels are real whether or not drawing is dropped.
  if (x0 == 0 && y0 == 0 && width == t->m_Width && height == t->m_Height) GLUnread_TargetWrittenWhole(t);
  t->m_Flags &= ~kTexFlag_Opaque;
  GL_BindForUpload(t->m_GLTexture);
  if (x >= 0 && y >= 0 && width == w && height == h) {
    g_GL.TexSubImage2D(GL_TEXTURE_2D, 0, x0, y0, w, h, p.format, p.type, pixels);
    return;
  }
  // Clipped: row by row, from the first row and column that lie inside.
  const int skipX = x < 0 ? -x : 0;
  const int skipY = y < 0 ? -y : 0;
  const auto* source = static_cast<const uint8_t*>(pixels);
  const size_t stride = size_t(w) * size_t(p.bytes);
  for (int row = 0; row < height; ++row)
    g_GL.TexSubImage2D(GL_TEXTURE_2D, 0, x0, y0 + row, width, 1, p.format, p.type,
                       source + size_t(row + skipY) * stride + size_t(skipX) * size_t(p.bytes));
}

float* GL_SurfaceGrabDepth(Texture* t) {
  if (!g_SupportPackedDepthStencil && !g_SupportDepthTexture) return nullptr;
  if (t == nullptr || !t->HasGLObject() || t->m_Width <= 0 || t->m_Height <= 0) return nullptr;
  VertexBatch_Flush();
  if (!GLUnread_MayReadDepth()) return nullptr;
  GLUnread_GiveStorage(t);
  g_GL.GetError();
  g_GL.Flush();
  // Read through a framebuffer of its own: the window's framebuffer cannot
  // take a texture, and a surface's must keep its own depth attached.
  const GLuint framebuffer = NewReadFramebuffer();
  g_GL.FramebufferTexture2D(GL_FRAMEBUFFER, DepthAttachment(), GL_TEXTURE_2D, t->m_GLTexture, 0);
  g_GL.DrawBuffer(GL_NONE);
  float* out = nullptr;
  const GLenum status = g_GL.CheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status == GL_FRAMEBUFFER_COMPLETE) {
    const size_t count = size_t(t->m_Width) * size_t(t->m_Height);
    out = static_cast<float*>(QJ_MEM_ALLOC(count * sizeof(float)));
    g_GL.Flush();
    if (out != nullptr) g_GL.ReadPixels(0, 0, t->m_Width, t->m_Height, GL_DEPTH_COMPONENT, GL_FLOAT, out);
    if (TransferError("OpenGL Error Check: glReadPixels: 0x%04X\n")) {
      QJ_MEM_FREE(out);
      out = nullptr;
    } else if (out != nullptr) {
      for (size_t i = 0; i < count; ++i) out[i] = out[i] * 2.0f - 1.0f;
    }
  } else {
    dbg_csol->Output("OpenGL Framebuffer Error: 0x%x\n", unsigned(status));
  }
  DropReadFramebuffer(framebuffer);
  return out;
}

bool GL_SurfaceSetDepth(const float* values, Texture* t) {
  if (values == nullptr || t == nullptr || !t->HasGLObject() || t->m_Width <= 0 || t->m_Height <= 0)
    return false;
  const size_t count = size_t(t->m_Width) * size_t(t->m_Height);
  // A packed depth-and-stencil texture takes its depth in the packed layout:
  // each value followed by a word whose low byte is the stencil.
  const size_t stride = g_SupportPackedDepthStencil ? 2 : 1;
  auto* converted = static_cast<float*>(QJ_MEM_ALLOC_ZERO(count * stride * sizeof(float)));
  if (converted == nullptr) return false;  // no memory for the converted values
  VertexBatch_Flush();
  GLUnread_GiveStorage(t);
  GLClearedDepth_Forget();
  GL_BindForUpload(t->m_GLTexture);
  GL_CheckError("glBindTexture 1");
  for (size_t i = 0; i < count; ++i) converted[i * stride] = values[i] * 0.5f + 0.5f;
  if (g_SupportPackedDepthStencil) {
    g_GL.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t->m_Width, t->m_Height, GL_DEPTH_STENCIL,
                       GL_FLOAT_32_UNSIGNED_INT_24_8_REV, converted);
  } else {
    g_GL.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t->m_Width, t->m_Height, GL_DEPTH_COMPONENT, GL_FLOAT,
                       converted);
  }
  QJ_MEM_FREE(converted);
  GL_CheckError("glTexSubImage2D");
  return true;
}

void GL_SurfaceCopy(Texture* destination, int dx, int dy, Texture* source, int sx, int sy, int w, int h) {
  if (destination == nullptr || source == nullptr || !destination->HasFrameBuffer()) return;
  if (source->m_Width <= 0 || source->m_Height <= 0) return;
  VertexBatch_Flush();
  float view[16], projection[16], world[16];
  GL_GetMatrix(eMatrix_View, view);
  GL_GetMatrix(eMatrix_Projection, projection);
  GL_GetMatrix(eMatrix_World, world);
  // The viewport and scissor in force, put back afterwards.
  const int viewport[4] = {old_view_port_x, old_view_port_y, old_view_port_w, old_view_port_h};
  const int scissor[4] = {g_scissorRect[0], g_scissorRect[1], g_scissorRect[2], g_scissorRect[3]};
  // What the projection set-up writes besides the matrices belongs to the
  // caller's projection, which comes back.
  const bool ignoreCull = g_SpriteIgnoreCull, ortho = g_ProjIsOrtho;
  const float projNear = g_ProjNear, projFar = g_ProjFar;

  g_GL.BindFramebuffer(GL_FRAMEBUFFER, destination->m_GLFrameBuffer);
  {
    const Setting<int> surfaceTarget(g_RenderTargetActive, -1);
    GR_3D_Projection_Ortho(0, 0, float(destination->m_Width), float(destination->m_Height), 0);
    GL_SetViewPort(0, 0, destination->m_Width, destination->m_Height);
  }

  // Sums in 64 bits: corners far off the surface must not overflow.
  const float x1 = float(dx), y1 = float(dy), x2 = float(int64_t(dx) + w), y2 = float(int64_t(dy) + h);
  const float iw = 1.0f / float(source->m_Width), ih = 1.0f / float(source->m_Height);
  {
    // The destination is the target while the copy is drawn (for what is
    // dropped and what is undrawn), the caller's afterwards.
    const Setting<int> surfaceTarget(g_RenderTargetActive, -1);
    const Setting<uint32_t> destinationTarget(g_CurrentFrameBuffer, destination->m_GLFrameBuffer);
    DrawIt_Color(source, x1, y1, x2, y1, x2, y2, x1, y2, float(sx) * iw, float(sy) * ih,
                 float(int64_t(sx) + w) * iw, float(int64_t(sy) + h) * ih, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF,
                 0xFFFFFFFF);
    VertexBatch_Flush();
  }

  GL_SetMatrices(world, view, projection);
  g_SpriteIgnoreCull = ignoreCull;
  g_ProjIsOrtho = ortho;
  g_ProjNear = projNear;
  g_ProjFar = projFar;
  GL_SetViewPort(viewport[0], viewport[1], viewport[2], viewport[3]);
  GL_ScissorRect(scissor[0], scissor[1], scissor[2], scissor[3]);
  BindCurrentFramebuffer();
}
