// A back end for fuzzing text drawing: the capture's textures with CPU
// pixels, and a vertex batch that hands out exactly the room asked for (a
// write past it is a heap overflow the address sanitizer reports), traps
// when more is given back than is reserved, and traps when a flush or the
// next request finds reserved room never written (drawn, it would be
// garbage).
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

#include "tests/common/graphics/QuadCapture.h"

class CheckedBatch final : public QuadCapture {
 public:
  // Installed for the rest of the process: fonts keep their textures.
  static void Install() { static CheckedBatch batch; }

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
    QuadCapture::Flush();
  }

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
