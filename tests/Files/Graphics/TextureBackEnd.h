// A recording back end that also makes texture records, as a device would
// (sides rounded up to powers of two), and keeps every vertex request, so the
// texture table and page-entry drawing can be checked without a context.
#pragma once

#include <cstring>
#include <utility>
#include <vector>

#include "Files/Graphics/Texture.h"
#include "common/graphics/RecordingGraphics.h"

struct BatchVertex {
  float x, y, z;
  uint32_t colour;
  float u, v;
};

struct VertexRequest {
  int type = 0;
  void* texture = nullptr;
  int format = 0;
  std::vector<BatchVertex> vertices;
};

class TextureBackEnd : public RecordingGraphics {
 public:
  int fromDataCalls = 0;
  std::vector<uint8_t> lastData;  // the pixels of the last CreateTextureFromData
  int maxVertices = 16384;
  std::vector<Texture*> freed;
  std::vector<VertexRequest> requests;
  // Textures asked to be on the device, dropped from it, and given priorities.
  std::vector<Texture*> prefetched;
  std::vector<Texture*> flushed;
  std::vector<std::pair<Texture*, int>> priorities;
  // Pixels copied into textures: the texture and the size it was given.
  bool copySucceeds = false;
  std::vector<std::pair<Texture*, int>> copies;

  static int NextPowerOfTwo(int n) {
    int p = 1;
    while (p < n) p <<= 1;
    return p;
  }

  Texture* CreateTexture(int w, int h, int, int, eTextureFormat format) override {
    Texture* t = Texture_NewRecord();
    t->m_Width = NextPowerOfTwo(w);
    t->m_Height = NextPowerOfTwo(h);
    t->m_Format = format;
    return t;
  }
  Texture* CreateTextureFromData(const void* data, int size, int w, int h, ImageInfo* info,
                                 eTextureFormat format, int flags) override {
    ++fromDataCalls;
    const auto* bytes = static_cast<const uint8_t*>(data);
    lastData.assign(bytes, bytes + size);
    Texture* t = CreateTexture(w, h, 0, flags, format);
    *info = ImageInfo{t->m_Width, t->m_Height, 32, format};
    return t;
  }
  void FreeTexture(void* texture) override {
    RecordingGraphics::FreeTexture(texture);
    freed.push_back(static_cast<Texture*>(texture));
    Texture_DeleteRecord(static_cast<Texture*>(texture));
  }
  // Vertices are written into the newest request; its memory stays put until
  // the next one.
  void* AllocVerts(int type, void* texture, int format, int count) override {
    requests.push_back(VertexRequest{type, texture, format, std::vector<BatchVertex>(size_t(count))});
    std::memset(requests.back().vertices.data(), 0xCD, sizeof(BatchVertex) * size_t(count));
    return requests.back().vertices.data();
  }
  int GetMaxDynamicVertexCount() override { return maxVertices; }
  void PrefetchTexture(Texture* t) override { prefetched.push_back(t); }
  void FlushTexture(Texture* t) override { flushed.push_back(t); }
  void SetTexturePriority(Texture* t, int priority) override { priorities.emplace_back(t, priority); }
  bool CopySurface(Texture* t, int width, int height, const void*, int, eTextureFormat) override {
    copies.emplace_back(t, width * 1000 + height);
    return copySucceeds;
  }

  // Every vertex of every request, in order.
  std::vector<BatchVertex> Vertices() const {
    std::vector<BatchVertex> all;
    for (const VertexRequest& r : requests) all.insert(all.end(), r.vertices.begin(), r.vertices.end());
    return all;
  }
};
