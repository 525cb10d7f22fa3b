// A back end for fuzzing text drawing: textures with CPU pixels, and a
// vertex batch that hands out exactly the room asked for (a write past it is
// a heap overflow the address sanitizer reports), traps when more is given
// back than is reserved, and traps when a flush or the next request finds
// reserved room never written (drawn, it would be garbage).
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

#include "Files/Base/MemoryManager.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/NullGraphicsBackEnd.h"
#include "Files/Graphics/Texture.h"

class CheckedBatch final : public NullGraphicsBackEnd {
 public:
  // Installed for the rest of the process: fonts keep their textures.
  static void Install() {
    static CheckedBatch batch;
    Graphics_SetBackEnd(&batch);
  }

  void* AllocVerts(int, void*, int format, int count) override {
    CheckWritten();
    m_vertexSize = size_t(format);
    m_count = count;
    m_room.reset(new uint8_t[m_vertexSize * size_t(count)]);
    std::memset(m_room.get(), kUnwritten, m_vertexSize * size_t(count));
    return m_room.get();
  }
  void FreeVerts(int count) override {
    if (count < 0 || count > m_count) __builtin_trap();
    m_count -= count;
  }
  void Flush() override {
    CheckWritten();
    m_count = 0;
    NullGraphicsBackEnd::Flush();
  }
  Texture* CreateTexture(int width, int height, int, int, eTextureFormat format) override {
    Texture* t = Texture_NewRecord();
    t->m_Width = width;
    t->m_Height = height;
    t->m_Format = format;
    const size_t bytes = size_t(width) * size_t(height) * 4;
    t->m_pPixelAlloc = static_cast<uint8_t*>(QJ_MEM_ALLOC(bytes > 0 ? bytes : 1));
    t->m_pPixels = t->m_pPixelAlloc;
    std::memset(t->m_pPixels, 0, bytes);
    return t;
  }
  bool UpdateRegion(Texture*, int, int, int, int) override { return true; }

 private:
  static constexpr uint8_t kUnwritten = 0xA5;

  void CheckWritten() const {
    for (int i = 0; i < m_count; ++i) {
      const uint8_t* vertex = m_room.get() + size_t(i) * m_vertexSize;
      size_t same = 0;
      while (same < m_vertexSize && vertex[same] == kUnwritten) ++same;
      if (same == m_vertexSize) __builtin_trap();
    }
  }

  std::unique_ptr<uint8_t[]> m_room;
  size_t m_vertexSize = 0;
  int m_count = 0;  // vertices reserved by the last request and not given back
};
