// Texture files built in memory for the texture suites, and reading a
// texture's pixels back through a framebuffer of the real driver.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "Files/Base/MemoryManager.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/Texture.h"
#include "Files/OpenGL/GLFunctions.h"
#include "Files/OpenGL/GLRenderTargets.h"
#include "ImageEncoders.h"

// Textures own their file data: a copy in runner memory.
inline unsigned char* OwnedCopy(const Bytes& bytes) {
  auto* copy = static_cast<unsigned char*>(QJ_MEM_ALLOC(bytes.size()));
  std::memcpy(copy, bytes.data(), bytes.size());
  return copy;
}

inline Texture* TextureFromBytes(const Bytes& bytes, bool allowScale = true) {
  return Graphics::CreateTextureFromFile(OwnedCopy(bytes), unsigned(bytes.size()), nullptr,
                                         eTextureFormat_None, allowScale);
}

inline void PutWord(Bytes& bytes, size_t at, uint32_t value) {
  if (bytes.size() < at + 4) bytes.resize(at + 4);
  for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = uint8_t(value >> (8 * i));
}

// "RAW ": width, height, kind, then the pixels.
inline Bytes RawFile(int width, int height, int kind, const Bytes& pixels) {
  Bytes file;
  PutWord(file, 0, 0x20574152);
  PutWord(file, 4, uint32_t(width));
  PutWord(file, 8, uint32_t(height));
  PutWord(file, 12, uint32_t(kind));
  file.insert(file.end(), pixels.begin(), pixels.end());
  return file;
}

// An ASTC header: magic, block size, 24-bit width, height and depth.
inline Bytes ASTCFile(int width, int height) {
  Bytes file = {0x13, 0xAB, 0xA1, 0x5C, 4, 4, 1};
  for (int side : {width, height, 1}) {
    for (int i = 0; i < 3; ++i) file.push_back(uint8_t(side >> (8 * i)));
  }
  file.resize(64, 0);
  return file;
}

// The legacy PowerVR header: height at byte 4, width at 8, "PVR!" at 44.
inline Bytes PVRFile(int width, int height) {
  Bytes file(64, 0);
  PutWord(file, 4, uint32_t(height));
  PutWord(file, 8, uint32_t(width));
  PutWord(file, 44, 0x21525650);
  return file;
}

// One DXT5 block of one opaque colour (RGB 5-6-5).
inline Bytes SolidDXT5Block(uint16_t colour565) {
  Bytes block = {255, 255, 0, 0, 0, 0, 0, 0};
  block.push_back(uint8_t(colour565));
  block.push_back(uint8_t(colour565 >> 8));
  block.push_back(uint8_t(colour565));
  block.push_back(uint8_t(colour565 >> 8));
  block.resize(16, 0);
  return block;
}

// Level `level` of a texture's object, rows in upload order, read through a
// scratch framebuffer; the framebuffer in force is bound again afterwards.
inline std::vector<uint8_t> ReadTextureLevel(const Texture* texture, int level, int width, int height) {
  std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
  GLuint framebuffer = 0;
  g_GL.GenFramebuffers(1, &framebuffer);
  g_GL.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  g_GL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->m_GLTexture, level);
  g_GL.ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  g_GL.BindFramebuffer(GL_FRAMEBUFFER, g_CurrentFrameBuffer);
  g_GL.DeleteFramebuffers(1, &framebuffer);
  return pixels;
}
