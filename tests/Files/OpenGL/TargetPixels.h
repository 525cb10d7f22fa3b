// Render targets made and read back pixel by pixel, for the cases that follow
// a target's pixels past the back end's gates (frame dropping, kept storage).
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "Files/Base/MemoryManager.h"
#include "Files/OpenGL/GLFunctions.h"
#include "Files/OpenGL/GLRenderTargets.h"
#include "OpenGLFixtures.h"

namespace target_pixels {

// A 4x4 colour target.
inline Texture* NewTarget() {
  Texture* t = Graphics::CreateTexture(4, 4, 0, eTextureFlags_RenderTarget, eTextureFormat_RGBA8);
  EXPECT_TRUE(t != nullptr && t->HasFrameBuffer());
  return t;
}

inline std::string Hex(uint32_t pixel) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", pixel);
  return text;
}

// The first pixel of a read (freed here), or "no pixels" when the read failed.
inline std::string First(uint8_t* bytes) {
  if (bytes == nullptr) return "no pixels";
  uint32_t pixel = 0;
  std::memcpy(&pixel, bytes, 4);
  QJ_MEM_FREE(bytes);
  return Hex(pixel);
}

// A target's first pixel as the driver holds it, past every gate.
inline uint32_t RawPixel(Texture* t) {
  Graphics::Flush();
  uint32_t pixel = 0;
  g_GL.BindFramebuffer(GL_READ_FRAMEBUFFER, t->m_GLFrameBuffer);
  g_GL.ReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &pixel);
  g_GL.BindFramebuffer(GL_READ_FRAMEBUFFER, g_CurrentFrameBuffer);
  return pixel;
}

}  // namespace target_pixels
