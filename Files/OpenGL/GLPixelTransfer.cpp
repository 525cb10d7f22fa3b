#include "Files/OpenGL/GLPixelTransfer.h"

#include <algorithm>
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Base/MemoryManager.h"
#include "Files/Graphics/ImageDecode.h"
#include "Files/OpenGL/GLFunctions.h"
#include "Files/OpenGL/GLRenderTargets.h"
#include "Files/OpenGL/GLTextureBinding.h"
#include "Files/OpenGL/GLTextures.h"
#include "Files/OpenGL/VertexBatch.h"

namespace {

struct PixelFormat {
  unsigned format = GL_RGBA;
  unsigned type = GL_UNSIGNED_BYTE;
  int bytes = 4;
};

PixelFormat PixelFormatOf(const Texture* t) {
  PixelFormat p;
  int internal = 0;
  ConvertTexFormat(t->m_Format, &internal, &p.format, &p.type);
  p.bytes = Texture_BytesPerPixel(t->m_Format);
  return p;
}

// Logs a pending OpenGL error with `format` (one %04X); true when there was one.
bool TransferError(const char* format) {
  const GLenum error = g_GL.GetError();
  if (error == GL_NO_ERROR) return false;
  dbg_csol->Output(format, unsigned(error));
  return true;
}

void BindCurrentFramebuffer() { g_GL.BindFramebuffer(GL_FRAMEBUFFER, g_CurrentFrameBuffer); }

bool InsideTexture(const Texture* t, int x, int y, int w, int h) {
  return w > 0 && h > 0 && x >= 0 && y >= 0 && x <= t->m_Width - w && y <= t->m_Height - h;
}

uint8_t* NewPixels(int w, int h, int bytes) {
  return static_cast<uint8_t*>(QJ_MEM_ALLOC(size_t(w) * size_t(h) * size_t(bytes)));
}

// The rectangle from the texture's CPU pixels (decoding its file when it
// must); null when it has none.
uint8_t* CopyFromCPUPixels(Texture* t, int x, int y, int w, int h, int bytes) {
  bool png = false, qoi = false, gif = false, jpeg = false;
  uint8_t* source = _GetCPUSideTextureData(t, png, qoi, gif, jpeg);
  if (source == nullptr) return nullptr;
  uint8_t* out = NewPixels(w, h, bytes);
  const size_t stride = size_t(t->m_Width) * size_t(bytes);
  for (int row = 0; row < h; ++row)
    std::memcpy(out + size_t(row) * size_t(w) * size_t(bytes),
                source + size_t(y + row) * stride + size_t(x) * size_t(bytes), size_t(w) * size_t(bytes));
  if (png) FreePNGFile();
  if (qoi) FreeQOIFFile(source);
  if (gif) FreeGIFFile(source);
  if (jpeg) FreeJPEGFile(source);
  return out;
}

}  // namespace

uint8_t* GL_TextureGrabRect(Texture* t, int x, int y, int w, int h) {
  // A rectangle reaching outside would read past the pixels.
  if (t == nullptr || !InsideTexture(t, x, y, w, h)) return nullptr;
  const PixelFormat p = PixelFormatOf(t);
  if (!t->HasFrameBuffer() && (g_TextureScale != 1 || !t->HasGLObject())) {
    if (uint8_t* copy = CopyFromCPUPixels(t, x, y, w, h, p.bytes)) return copy;
  }
  if (!t->HasGLObject()) return nullptr;
  VertexBatch_Flush();
  g_GL.GetError();
  GLuint framebuffer = 0;
  g_GL.GenFramebuffers(1, &framebuffer);
  g_GL.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  g_GL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t->m_GLTexture, 0);
  uint8_t* out = nullptr;
  if (!TransferError("OpenGL Error: glFramebufferTexture2DOES(2): 0x%04X\n")) {
    out = NewPixels(w, h, p.bytes);
    g_GL.ReadPixels(x, y, w, h, p.format, p.type, out);
    if (TransferError("OpenGL Error: glReadPixels(2): 0x%04X\n")) {
      QJ_MEM_FREE(out);
      out = nullptr;
    }
  }
  g_GL.DeleteFramebuffers(1, &framebuffer);
  BindCurrentFramebuffer();
  if (out != nullptr) TransferError("OpenGL Error Check: glBindFramebufferOES(1): 0x%04X\n");
  return out;
}

uint8_t* GL_SurfaceGrabRect(Texture* t, int x, int y, int w, int h) {
  if (t == nullptr || !t->HasFrameBuffer() || w <= 0 || h <= 0) return nullptr;
  const PixelFormat p = PixelFormatOf(t);
  VertexBatch_Flush();
  g_GL.GetError();
  uint8_t* out = NewPixels(w, h, p.bytes);
  g_GL.BindFramebuffer(GL_FRAMEBUFFER, t->m_GLFrameBuffer);
  bool failed = TransferError("OpenGL Error: glBindFramebufferOES(1): 0x%04X\n");
  if (!failed) {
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
  VertexBatch_Flush();
  const PixelFormat p = PixelFormatOf(t);
  const int x0 = std::max(x, 0);
  const int y0 = std::max(y, 0);
  const int width = std::min(w + std::min(x, 0), t->m_Width - x0);
  const int height = std::min(h + std::min(y, 0), t->m_Height - y0);
  if (width <= 0 || height <= 0) return;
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
