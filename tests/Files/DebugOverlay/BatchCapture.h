// A recording back end that also keeps what is written into the vertex
// batch: every reservation (type, texture, layout, vertex count after any
// give-back) with its 24-byte vertices.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Graphics/RenderStateManager.h"
#include "Files/Graphics/RomDisk.h"
#include "tests/common/graphics/RecordingGraphics.h"

// Has to match the layout the drawing code writes, since that code fills these through a raw
// pointer: six fields of 4 bytes make the 24 bytes of the format.
struct CapturedVertex {
  float x, y, z;
  uint32_t colour;
  float u, v;
};

struct Reservation {
  int type = 0;
  void* texture = nullptr;
  int format = 0;
  int count = 0;
  size_t callIndex = 0;  // recorded calls before it
  std::vector<CapturedVertex> vertices;
};

class BatchCaptureGraphics : public RecordingGraphics {
 public:
  std::vector<Reservation> reservations;

  // The caller writes its vertices straight into the stored reservation. The pointer stays good
  // when more reservations are added, because moving a vector keeps its storage, but not after the
  // list is cleared.
  void* AllocVerts(int type, void* texture, int format, int count) override {
    Reservation r;
    r.type = type;
    r.texture = texture;
    r.format = format;
    r.count = count;
    r.callIndex = calls.size();
    r.vertices.resize(size_t(count));
    reservations.push_back(std::move(r));
    return reservations.back().vertices.data();
  }
  // Takes vertices off the end of the latest reservation only: 18 reserved and 6 given back leave
  // 12. Earlier reservations can no longer shrink.
  void FreeVerts(int count) override {
    if (reservations.empty()) return;
    Reservation& last = reservations.back();
    last.count -= count;
    last.vertices.resize(size_t(last.count));
  }
  int Total() const {
    int total = 0;
    for (const Reservation& r : reservations) total += r.count;
    return total;
  }
};

// Puts the capturing back end in place for its own lifetime and the previous one back afterwards.
// The render state is reset at both ends, so nothing cached under one back end carries over to the
// other.
class ScopedBatchCapture {
 public:
  ScopedBatchCapture() : m_previous(Graphics_BackEnd()) {
    GraphicsBackEnd_Reset();
    g_States = RenderStateManager();
    Graphics_SetBackEnd(&m_backEnd);
  }
  ~ScopedBatchCapture() {
    Graphics_SetBackEnd(m_previous);
    GraphicsBackEnd_Reset();
    g_States = RenderStateManager();
  }
  ScopedBatchCapture(const ScopedBatchCapture&) = delete;
  ScopedBatchCapture& operator=(const ScopedBatchCapture&) = delete;
  BatchCaptureGraphics* operator->() { return &m_backEnd; }
  BatchCaptureGraphics& operator*() { return m_backEnd; }

 private:
  BatchCaptureGraphics m_backEnd;
  IGraphicsBackEnd* m_previous;
};

// The characters of bitmap text read back from its quads' texture
// coordinates (blanks draw nothing and do not appear).
inline std::string GlyphsOf(const Reservation& r) {
  // Each glyph is six vertices, and the first carries the texture position of its top-left corner.
  // Scaling by the 256 x 128 image gives back whole pixels; the added 0.5 rounds, so a small float
  // error cannot land on the pixel before. A position that is not in the table shows as '?'.
  std::string text;
  for (size_t q = 0; q + 5 < r.vertices.size(); q += 6) {
    const int u = int(r.vertices[q].u * 256.0f + 0.5f), v = int(r.vertices[q].v * 128.0f + 0.5f);
    char found = '?';
    for (int i = 0; i < kGeneralFontCount; ++i)
      if (g_GeneralFontTable[i * 4] == u && g_GeneralFontTable[i * 4 + 1] == v)
        found = char(kGeneralFontFirst + i);
    text += found;
  }
  return text;
}

// A table entry is four bytes: left, top, width, height. The character must lie within the table,
// as the index is not checked.
inline int GlyphWidth(char c) { return g_GeneralFontTable[(c - kGeneralFontFirst) * 4 + 2]; }
inline int GlyphHeight(char c) { return g_GeneralFontTable[(c - kGeneralFontFirst) * 4 + 3]; }
