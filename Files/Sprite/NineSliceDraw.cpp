// Nine-slice layout and drawing. The insets split the frame into three
// columns and three rows; the box gets the corners at natural size and the
// edges and centre stretched, or tiled (repeat, mirror, once) through a
// vertex cache kept while box, frame and sprite stay the same. Every quad is
// two triangles of 24-byte vertices at the current depth.
#include <algorithm>
#include <cmath>

#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Graphics/Transforms3D.h"
#include "Files/Sprite/NineSlice.h"
#include "Files/Sprite/Sprite.h"

namespace {

constexpr int kNineSliceTriangleList = 4;
constexpr int kNineSliceLayout = 24;
constexpr float kNineSliceDegrees = 3.1415927f / 180.0f;

// Six 4-byte fields, written straight into the memory from Graphics::AllocVerts, so order and size
// must stay in step with kNineSliceLayout.
struct NineSliceVertex {
  float x, y, z;
  uint32_t colour;
  float u, v;
};

// Breakpoints of one axis: frame coordinates and box coordinates.
struct AxisSplit {
  float src[4];
  float dst[4];
  float k;  // scale of the middle slice
};

// The insets keep their natural size and the middle takes what is left: box 100, size 32 and
// insets of 8 give k = 84 / 16 = 5.25, src 0, 8, 24, 32 and dst 0, 8, 92, 100. box must not be
// negative; callers pass the absolute size and apply the sign later.
AxisSplit SplitAxis(float box, float size, float nearInset, float farInset) {
  const float middle = size - nearInset - farInset;
  float nearPart = nearInset, farPart = farInset, k = 0.0f;
  // A box too small for both insets serves the near one first and drops the middle (k stays 0).
  // With insets of 8, a box of 10 leaves the far slice 2 pixels, and a box of 5 leaves it none.
  if (nearInset > box) {
    nearPart = box;
    farPart = 0.0f;
  } else if (box < nearInset + farInset) {
    farPart = box - nearInset;
  } else if (middle > 0.0f) {
    k = (box - nearInset - farInset) / middle;
  }
  AxisSplit split{};
  split.src[0] = 0.0f;
  split.src[1] = nearPart;
  split.src[2] = nearPart + middle;
  split.src[3] = split.src[2] + farPart;
  split.dst[0] = 0.0f;
  split.dst[1] = nearPart;
  split.dst[2] = nearPart + middle * k;
  split.dst[3] = split.dst[2] + farPart;
  split.k = k;
  return split;
}

// Where a frame lies on its texture.
struct FrameTexture {
  TextureTableEntry* table = nullptr;
  float ex = 0, ey = 0, xo = 0, yo = 0, cw = 0, ch = 0, rx = 1, ry = 1;

  // Takes a frame coordinate, removes the trim offset, divides by the frame-to-page scale rx and
  // adds the place on the page. With rx = 2, a point 10 frame pixels into the trimmed area lies 5
  // texels right of ex.
  float U(float s) const { return (s - xo + ex * rx) / (float(table->textureWidth) * rx); }
  float V(float s) const { return (s - yo + ey * ry) / (float(table->textureHeight) * ry); }
};

// frame must already be in range when the sprite has page entries, since that array is indexed
// unchecked; Draw wraps it and the cached path tests it. On false, out may be partly filled and
// must not be used.
bool FrameTextureOf(const CSprite* sprite, int frame, FrameTexture& out) {
  if (sprite->i_pageEntries != nullptr) {
    const QJTPageEntry* entry = sprite->i_pageEntries[frame];
    if (entry == nullptr || entry->w <= 0 || entry->h <= 0) return false;
    out.table = GR_Texture_Get(entry->tp, false, false, false, true);
    out.ex = entry->x, out.ey = entry->y, out.xo = entry->XOffset, out.yo = entry->YOffset;
    out.cw = entry->CropWidth, out.ch = entry->CropHeight;
    out.rx = out.cw / float(entry->w);
    out.ry = out.ch / float(entry->h);
  } else {
    // A texture of its own holds the whole frame untrimmed, so the offsets stay 0 and the scale
    // stays 1. A negative frame becomes a huge size_t and fails the same test.
    if (size_t(frame) >= sprite->i_textures.size()) return false;
    out.table = GR_Texture_Get(sprite->i_textures[size_t(frame)], false, false, false, true);
    out.cw = float(sprite->i_width), out.ch = float(sprite->i_height);
  }
  // These tests also keep the divisions in U and V away from zero.
  return out.table != nullptr && out.table->texture != nullptr && out.table->textureWidth > 0 &&
         out.table->textureHeight > 0 && out.rx > 0.0f && out.ry > 0.0f;
}

// The top byte of colour is dropped and replaced by alpha, which is clamped before the conversion:
// 0.5 gives 127.5, stored as 127.
uint32_t VertexColour(uint32_t colour, float alpha) {
  const float scaled = std::clamp(alpha * 255.0f, 0.0f, 255.0f);
  return (colour & 0xFFFFFFu) | (uint32_t(scaled) << 24);
}

// Box coordinates to screen: the origin offset, the angle about (x, y).
struct Placement {
  float x, y, ox, oy;
  bool rotated;
  float c, s;

  Placement(float px, float py, float originX, float originY, float angle)
      : x(px), y(py), ox(originX), oy(originY), rotated(angle != 0.0f) {
    c = std::cos(angle * kNineSliceDegrees);
    s = std::sin(angle * kNineSliceDegrees);
  }
  void Apply(float bx, float by, float& outX, float& outY) const {
    if (!rotated) {
      outX = x - ox + bx;
      outY = y - oy + by;
      return;
    }
    // Turns about the origin point, which itself stays on (x, y). At 90 degrees a point 10 to the
    // right of the origin lands at y - 10.
    const float lx = bx - ox, ly = by - oy;
    outX = lx * c + ly * s + x;
    outY = -lx * s + ly * c + y;
  }
};

// A quad's six corners in emission order: top-left, top-right,
// bottom-right, bottom-right, bottom-left, top-left; reversed per triangle
// when the box is mirrored on one axis, so the winding stays the same.
template <class Emit>
void EmitQuad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, bool reverse,
              Emit emit) {
  const float corners[6][4] = {{x0, y0, u0, v0}, {x1, y0, u1, v0}, {x1, y1, u1, v1},
                               {x1, y1, u1, v1}, {x0, y1, u0, v1}, {x0, y0, u0, v0}};
  static constexpr int kForward[6] = {0, 1, 2, 3, 4, 5};
  // Each triangle is walked backwards within its own three entries, so the two triangles stay
  // separate.
  static constexpr int kReversed[6] = {2, 1, 0, 5, 4, 3};
  for (int i : reverse ? kReversed : kForward)
    emit(corners[i][0], corners[i][1], corners[i][2], corners[i][3]);
}

// One axis of one tile: where the visible part of [s0, s0 + length] (cut
// to the trimmed [low, high]) lands in the box when the tile starts at
// `start`, flipped or not, cut at `end`. False when nothing shows.
bool TileAxis(float start, float s0, float length, float low, float high, bool flip, float end, float& b0,
              float& b1, float& srcAt0, float& srcAt1) {
  const float vis0 = std::max(s0, low), vis1 = std::min(s0 + length, high);
  if (vis1 <= vis0) return false;
  // Trimmed margins still take up room inside a tile. For a slice at 8 of length 16 trimmed below
  // 12, the plain tile shows its pixels from start + 4 to start + 16, the flipped one from start
  // to start + 12 with the source running from 24 down to 12.
  if (!flip) {
    b0 = start + vis0 - s0, b1 = start + vis1 - s0, srcAt0 = vis0, srcAt1 = vis1;
  } else {
    b0 = start + (s0 + length - vis1), b1 = start + (s0 + length - vis0), srcAt0 = vis1, srcAt1 = vis0;
  }
  // The source end is cut in the same proportion as the box end, for flipped tiles too, as the
  // source difference is then negative. A tile covering 88 to 104 from source 8 to 24, cut at 92,
  // ends at source 12.
  if (b1 > end) {
    if (b0 >= end) return false;
    srcAt1 = srcAt0 + (srcAt1 - srcAt0) * (end - b0) / (b1 - b0);
    b1 = end;
  }
  return b1 > b0;
}

// A stretched slice cut to the trimmed area: each edge moved in moves the
// box edge in proportion. False when nothing remains.
bool ClipStretch(float& s0, float& s1, float& d0, float& d1, float low, float high) {
  // Length and span are taken before any edge moves, because both cuts measure against the uncut
  // slice. Source 8 to 24 over box 8 to 92, trimmed below 12, moves d0 by 4 / 16 * 84 = 21 to 29.
  const float length = s1 - s0, span = d1 - d0;
  const float c0 = std::max(s0, low), c1 = std::min(s1, high);
  if (c1 <= c0 || length <= 0.0f) return false;
  d0 += (c0 - s0) / length * span;
  d1 -= (s1 - c1) / length * span;
  s0 = c0, s1 = c1;
  return d1 > d0;
}

// Corners have no mode of their own, so hiding or tiling the other slices leaves them drawn.
int SliceMode(const int32_t* modes, int column, int row) {
  if (column != 1 && row != 1) return NINESLICE_STRETCH;  // corners
  if (column == 1 && row == 1) return modes[NINESLICE_CENTRE];
  if (row == 0) return modes[NINESLICE_TOP];
  if (row == 2) return modes[NINESLICE_BOTTOM];
  return column == 0 ? modes[NINESLICE_LEFT] : modes[NINESLICE_RIGHT];
}

}  // namespace

void CNineSliceData::Draw(float x, float y, float w, float h, float angle, uint32_t colour, float alpha,
                          int frame, CSprite* sprite, bool ignoreOrigin) {
  if (sprite == nullptr || sprite->i_kind != SPRITE_KIND_BITMAP || sprite->i_numFrames <= 0) return;
  // Wraps in both directions: with 4 frames, 5 becomes 1 and -1 becomes 3.
  frame %= sprite->i_numFrames;
  if (frame < 0) frame += sprite->i_numFrames;
  // One mode other than stretch sends the whole sprite through the cache; pure stretching always
  // needs nine quads and is laid out afresh on each call.
  if (std::any_of(std::begin(m_tileModes), std::end(m_tileModes),
                  [](int32_t m) { return m != NINESLICE_STRETCH; })) {
    DrawComplex(x, y, w, h, angle, colour, alpha, frame, sprite, ignoreOrigin);
    return;
  }
  FrameTexture tex;
  if (!FrameTextureOf(sprite, frame, tex)) return;
  const float W = float(sprite->i_width), H = float(sprite->i_height);
  const float sx = w < 0.0f ? -1.0f : 1.0f, sy = h < 0.0f ? -1.0f : 1.0f;
  AxisSplit cols = SplitAxis(std::fabs(w), W, float(m_left), float(m_right));
  AxisSplit rows = SplitAxis(std::fabs(h), H, float(m_top), float(m_bottom));
  // Limit the source breakpoints to the trimmed area; the box follows them.
  auto limit = [](AxisSplit& a, float start, float end, float size) {
    if (start > 0.0f) {
      a.src[0] = start;
      for (int i = 1; i < 4; ++i) a.src[i] = std::max(a.src[i], start);
    }
    if (end < size)
      for (float& s : a.src) s = std::min(s, end);
    // The near slice is never scaled, so its box coordinates equal its frame coordinates. A frame
    // 32 wide with insets of 8, trimmed to 4..30 and drawn 100 wide, has src 4, 8, 24, 30 and dst
    // 4, 8, 92, 98.
    a.dst[0] = a.src[0];
    a.dst[1] = a.src[1];
    a.dst[2] = a.src[1] + (a.src[2] - a.src[1]) * a.k;
    a.dst[3] = a.dst[2] + (a.src[3] - a.src[2]);
  };
  limit(cols, tex.xo, tex.xo + tex.cw, W);
  limit(rows, tex.yo, tex.yo + tex.ch, H);
  // Carries the sign of the box: an origin of 16 on a 32 wide sprite drawn -100 wide gives -50, so
  // the mirrored box still centres on x.
  const float ox = ignoreOrigin ? 0.0f : std::fabs(w) / W * float(sprite->i_xorigin) * sx;
  const float oy = ignoreOrigin ? 0.0f : std::fabs(h) / H * float(sprite->i_yorigin) * sy;
  const Placement place(x, y, ox, oy, angle);
  auto* out = static_cast<NineSliceVertex*>(
      Graphics::AllocVerts(kNineSliceTriangleList, tex.table->texture, kNineSliceLayout, 54));
  if (out == nullptr) return;
  const uint32_t word = VertexColour(colour, alpha);
  // Mirroring on both axes equals a half turn, which keeps the winding, so only a single mirrored
  // axis reverses.
  const bool reverse = (w < 0.0f) != (h < 0.0f);
  int n = 0;
  // Nine quads of six vertices fill the 54 reserved. Slices trimmed away are emitted with no area
  // rather than skipped, which would leave reserved vertices unwritten.
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i)
      EmitQuad(sx * cols.dst[i], sy * rows.dst[j], sx * cols.dst[i + 1], sy * rows.dst[j + 1],
               tex.U(cols.src[i]), tex.V(rows.src[j]), tex.U(cols.src[i + 1]), tex.V(rows.src[j + 1]),
               reverse, [&](float bx, float by, float u, float v) {
                 NineSliceVertex& vertex = out[n++];
                 place.Apply(bx, by, vertex.x, vertex.y);
                 vertex.z = GR_Depth;
                 vertex.colour = word;
                 vertex.u = u;
                 vertex.v = v;
               });
}

void CNineSliceData::DrawComplex(float x, float y, float w, float h, float angle, uint32_t colour,
                                 float alpha, int frame, CSprite* sprite, bool ignoreOrigin) {
  // The sizes are compared with their signs, since a mirrored box has other vertices. Position,
  // angle, colour, alpha and ignoreOrigin are applied while drawing and need no new layout; a
  // change of insets or modes must go through MarkChanged.
  const bool current = !m_cache.outOfDate && m_cache.width == w && m_cache.height == h &&
                       m_cache.frame == frame &&
                       (sprite == nullptr || m_cache.spriteIndex == sprite->i_index);
  if (!current) GenerateCacheData(w, h, frame, sprite);
  DrawFromCache(colour, sprite, ignoreOrigin, x, y, angle, alpha);
}

void CNineSliceData::GenerateCacheData(float w, float h, int frame, CSprite* sprite) {
  // Done before the checks, so a null sprite or an unusable frame leaves an empty cache that draws
  // nothing.
  m_cache.Reset(w, h, sprite != nullptr ? sprite->i_index : -1, frame);
  if (sprite == nullptr || sprite->i_width <= 0 || sprite->i_height <= 0) return;
  const float W = float(sprite->i_width), H = float(sprite->i_height);
  const float sx = w < 0.0f ? -1.0f : 1.0f, sy = h < 0.0f ? -1.0f : 1.0f;
  // Stored even if the caller ignores the origin, so one layout serves both kinds of call.
  m_cache.originX = std::fabs(w) / W * float(sprite->i_xorigin) * sx;
  m_cache.originY = std::fabs(h) / H * float(sprite->i_yorigin) * sy;
  FrameTexture tex;
  if (frame < 0 || frame >= sprite->i_numFrames || !FrameTextureOf(sprite, frame, tex)) return;
  const AxisSplit cols = SplitAxis(std::fabs(w), W, float(m_left), float(m_right));
  const AxisSplit rows = SplitAxis(std::fabs(h), H, float(m_top), float(m_bottom));
  const bool reverse = (w < 0.0f) != (h < 0.0f);
  // The layout works on a positive box, which the end tests in TileAxis rely on; the mirroring
  // signs go on only as a vertex is stored.
  auto add = [&](float bx, float by, float u, float v) { m_cache.AddVert(bx * sx, by * sy, u, v); };
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) {
      const int mode = SliceMode(m_tileModes, i, j);
      if (mode == NINESLICE_HIDE) continue;
      float s0 = cols.src[i], s1 = cols.src[i + 1], t0 = rows.src[j], t1 = rows.src[j + 1];
      float d0 = cols.dst[i], d1 = cols.dst[i + 1], e0 = rows.dst[j], e1 = rows.dst[j + 1];
      // Skipping empty slices also keeps the tile counts below from dividing by zero.
      if (s1 <= s0 || t1 <= t0 || s1 < tex.xo || t1 < tex.yo) continue;
      if (mode == NINESLICE_STRETCH) {
        if (!ClipStretch(s0, s1, d0, d1, tex.xo, tex.xo + tex.cw) ||
            !ClipStretch(t0, t1, e0, e1, tex.yo, tex.yo + tex.ch))
          continue;
        EmitQuad(d0, e0, d1, e1, tex.U(s0), tex.V(t0), tex.U(s1), tex.V(t1), reverse, add);
        continue;
      }
      // Tiles at natural size from the part's top-left corner; any mode
      // other than repeat and mirror draws the first tile only.
      const float tw = s1 - s0, th = t1 - t0;
      const bool tiled = mode == NINESLICE_REPEAT || mode == NINESLICE_MIRROR;
      // Rounded up so that a part tile fills the remainder: 84 / 16 = 5.25 gives 6 tiles, and
      // TileAxis cuts the last to 4 pixels. A middle squeezed to nothing gives 0 tiles.
      const int across = tiled ? int(std::ceil((d1 - d0) / tw)) : 1;
      const int down = tiled ? int(std::ceil((e1 - e0) / th)) : 1;
      for (int b = 0; b < down; ++b) {
        for (int a = 0; a < across; ++a) {
          // Flipping every odd tile makes neighbours meet on the same source edge.
          const bool flipX = mode == NINESLICE_MIRROR && a % 2 == 1;
          const bool flipY = mode == NINESLICE_MIRROR && b % 2 == 1;
          float bx0, bx1, u0, u1, by0, by1, v0, v1;
          if (!TileAxis(d0 + float(a) * tw, s0, tw, tex.xo, tex.xo + tex.cw, flipX, d1, bx0, bx1, u0, u1) ||
              !TileAxis(e0 + float(b) * th, t0, th, tex.yo, tex.yo + tex.ch, flipY, e1, by0, by1, v0, v1))
            continue;
          EmitQuad(bx0, by0, bx1, by1, tex.U(u0), tex.V(v0), tex.U(u1), tex.V(v1), reverse, add);
        }
      }
    }
  }
}

void CNineSliceData::DrawFromCache(uint32_t colour, CSprite* sprite, bool ignoreOrigin, float x, float y,
                                   float angle, float alpha) {
  if (sprite == nullptr || m_cache.Count() == 0) return;
  FrameTexture tex;
  // Checked again because the sprite may have fewer frames than when the layout was made.
  if (m_cache.frame < 0 || m_cache.frame >= sprite->i_numFrames ||
      !FrameTextureOf(sprite, m_cache.frame, tex))
    return;
  const uint32_t word = VertexColour(colour, alpha);
  const Placement place(x, y, ignoreOrigin ? 0.0f : m_cache.originX, ignoreOrigin ? 0.0f : m_cache.originY,
                        angle);
  // Tiling has no fixed vertex count, so the draw is split by the back end's limit, rounded down
  // to whole triangles: 1000 becomes 999. The minimum of 3 keeps the loop advancing.
  const int perBatch = std::max(1, Graphics::GetMaxDynamicVertexCount() / 3) * 3;
  const int total = m_cache.Count() / 3 * 3;
  for (int first = 0; first < total; first += perBatch) {
    const int count = std::min(perBatch, total - first);
    auto* out = static_cast<NineSliceVertex*>(
        Graphics::AllocVerts(kNineSliceTriangleList, tex.table->texture, kNineSliceLayout, count));
    if (out == nullptr) return;
    for (int i = 0; i < count; ++i) {
      // Both arrays hold two floats per vertex, so one index serves positions and uvs.
      const size_t at = size_t(first + i) * 2;
      place.Apply(m_cache.positions[at], m_cache.positions[at + 1], out[i].x, out[i].y);
      out[i].z = GR_Depth;
      out[i].colour = word;
      out[i].u = m_cache.uvs[at];
      out[i].v = m_cache.uvs[at + 1];
    }
  }
}
