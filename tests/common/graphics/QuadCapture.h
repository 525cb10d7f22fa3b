// A back end that keeps every textured vertex drawn into the batch, counts
// flushes and makes textures with CPU pixels and no device, so text and
// image drawing can be checked without OpenGL. Installed for a test's
// lifetime; the previous back end is put back afterwards.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <vector>

#include "Files/Base/MemoryManager.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/NullGraphicsBackEnd.h"
#include "Files/Graphics/Texture.h"

class QuadCapture : public NullGraphicsBackEnd {
 public:
  struct Vertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
  };
  struct Batch {
    void* texture;
    std::vector<Vertex> vertices;
  };
  std::deque<Batch> batches;  // one per AllocVerts, in order
  int flushes = 0;
  int flushedBatches = 0;  // batches requested before the last flush

  QuadCapture() : m_previous(Graphics_BackEnd()) { Graphics_SetBackEnd(this); }
  ~QuadCapture() override { Graphics_SetBackEnd(m_previous == this ? nullptr : m_previous); }
  QuadCapture(const QuadCapture&) = delete;
  QuadCapture& operator=(const QuadCapture&) = delete;

  void* AllocVerts(int, void* texture, int format, int count) override {
    if (format != int(sizeof(Vertex))) return nullptr;
    batches.push_back({texture, std::vector<Vertex>(size_t(count))});
    return batches.back().vertices.data();
  }
  // As the real batch: the last reserved vertices go back unwritten.
  void FreeVerts(int count) override {
    if (batches.empty()) return;
    std::vector<Vertex>& last = batches.back().vertices;
    last.resize(last.size() - std::min(last.size(), size_t(count)));
  }
  void Flush() override {
    ++flushes;
    flushedBatches = int(batches.size());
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

  // Every vertex in drawing order.
  std::vector<Vertex> Vertices() const {
    std::vector<Vertex> all;
    for (const Batch& b : batches) all.insert(all.end(), b.vertices.begin(), b.vertices.end());
    return all;
  }

 private:
  IGraphicsBackEnd* m_previous;
};
