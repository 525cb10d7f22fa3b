/*
 * Turns the stored triangles of a shape into vertices in the graphics batch. SWF_DrawShapeMesh
 * walks the style groups and places each subshape's vertices in a shared scratch area; DrawFill
 * and DrawStroke then work out colours or a texture, and EmitMesh copies the corners into the
 * batch by index. The scratch area is overwritten by the next subshape, so a mesh must be emitted
 * before another is transformed. Each fill goes out before its own stroke, which leaves the line
 * on top. The wrap modes set for textured fills are not put back here; that is left to the caller.
 */
#include "Files/Sprite/SWFMesh.h"

#include <algorithm>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Graphics/DrawShapes.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/GraphicsFrame.h"
#include "Files/Graphics/RenderStateManager.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Graphics/Transforms3D.h"
#include "Files/Sprite/Sprite.h"

namespace {

constexpr uint32_t kClampAddress = 1;
constexpr uint32_t kRepeatAddress = 0;
// Despite the name this is the full width of the gradient square, which runs from -16384 to 16384.
constexpr float kGradientHalfSquare = 32768.0f;

// The structure's size is handed to the batch as the vertex stride and tells it which layout
// follows, so the fields have to stay in this order without padding.
struct Vertex16 {
  float x, y, z;
  uint32_t colour;
};
// The same layout followed by texture coordinates, for textured fills and for solids drawn with a
// texture.
struct Vertex24 {
  float x, y, z;
  uint32_t colour;
  float u, v;
};

// Transformed positions and colours, shared by every shape drawn (and by
// the point test): each vertex is transformed once and then copied into the
// batch by index, and nothing is allocated while drawing.
struct Scratch {
  // Positions take two floats per vertex. Fills and strokes have separate arrays, and the size of
  // each is the reason vertex counts are held to kSWFMaxVerts before anything is written.
  float verts[kSWFMaxVerts * 2];
  float fringeVerts[kSWFMaxVerts * 2];
  uint32_t colours[kSWFMaxVerts];
  uint32_t fringeColours[kSWFMaxVerts];
  float lineVerts[kSWFMaxVerts * 2];
  float lineFringeVerts[kSWFMaxVerts * 2];
};
Scratch g_scratch;

// Treats each pair as a row vector, with the translation in elements 12 and 13. The caller must
// ensure that `count` pairs exist in `in` and fit in `out`.
void Transform(const qjMatrix& m, const std::vector<float>& in, uint32_t count, float* out) {
  for (uint32_t i = 0; i < count; ++i) {
    const float x = in[2 * i], y = in[2 * i + 1];
    out[2 * i] = x * m.m[0] + y * m.m[4] + m.m[12];
    out[2 * i + 1] = x * m.m[1] + y * m.m[5] + m.m[13];
  }
}

// Fringe vertex i: transformed vertex i pushed along its normal by the width.
void Fringe(const qjMatrix& m, const float* placed, const std::vector<float>& normals, uint32_t count,
            float w, float* out) {
  for (uint32_t i = 0; i < count; ++i) {
    // The width is in shape units and the normal goes through the matrix, so the scale brings it
    // back to pixels: 20 units at 0.05 make a push of 1. The translation is left out because the
    // placed vertex already contains it.
    const float nx = normals[2 * i] * w, ny = normals[2 * i + 1] * w;
    out[2 * i] = placed[2 * i] + nx * m.m[0] + ny * m.m[4];
    out[2 * i + 1] = placed[2 * i + 1] + nx * m.m[1] + ny * m.m[5];
  }
}

// Takes a signed 64-bit value so that a negative added term stops at 0 instead of wrapping round
// to a large number.
uint32_t Channel(int64_t value) { return uint32_t(std::clamp<int64_t>(value, 0, 255)); }

// Expects each entry to be within 0 to 255 already; a larger one would spill into the next
// channel.
uint32_t Pack(const uint32_t (&c)[4]) { return c[0] | c[1] << 8 | c[2] << 16 | c[3] << 24; }

// A textured fill has no colour of its own: the draw colour through the terms.
uint32_t TexturedColour(const int32_t* draw, const int32_t* multiply, const int32_t* add) {
  uint32_t c[4];
  // A multiplier of 256 leaves a channel as it is and 128 halves it: 255 * 128 >> 8 = 127. The
  // product is taken in 64 bits so that large terms do not overflow.
  for (int k = 0; k < 4; ++k) c[k] = Channel(((int64_t(draw[k]) * multiply[k]) >> 8) + add[k]);
  return Pack(c);
}

qjMatrix Scaling(float sx, float sy) { return SWF_MatrixFrom(sx, 0, 0, 0, sy, 0); }
qjMatrix Translation(float x, float y) { return SWF_MatrixFrom(1, 0, x, 0, 1, y); }

// Writes `count` primitives of `per` vertices in runs the batch can take.
template <typename Vertex, typename Write>
void EmitRuns(void* texture, uint32_t count, int per, Write write) {
  // Runs are cut between primitives, so a triangle or an edge's pair of triangles is not split.
  // With room for 10000 vertices and 3 per triangle, 8000 triangles go out as 3333, 3333 and 1334.
  // The lower limit of 1 keeps the loop moving.
  const uint32_t perRun = uint32_t(std::max(1, Graphics::GetMaxDynamicVertexCount() / per));
  for (uint32_t first = 0; first < count; first += perRun) {
    const uint32_t n = std::min(perRun, count - first);
    auto* out = static_cast<Vertex*>(
        Graphics::AllocVerts(ePrimTriangleList, texture, int(sizeof(Vertex)), int(n) * per));
    if (out == nullptr) return;  // no device
    for (uint32_t i = 0; i < n; ++i) write(first + i, out + size_t(i) * size_t(per));
  }
}

// The fringe along the edges (two triangles each), then the triangles.
// `corner(fringe, index, vertex)` fills one vertex.
template <typename Vertex, typename Corner>
int EmitMesh(void* texture, const std::vector<uint16_t>& edges, bool fringe,
             const std::vector<uint16_t>& tris, Corner corner) {
  int triangles = 0;
  if (fringe && !edges.empty()) {
    const uint32_t count = uint32_t(edges.size() / 2);
    EmitRuns<Vertex>(texture, count, 6, [&](uint32_t k, Vertex* out) {
      // Each edge becomes a quad between the mesh and its pushed-out copy. The two triangles share
      // the diagonal from the outer first corner to the inner second one, so they meet without a
      // gap.
      const uint16_t i0 = edges[2 * k], i1 = edges[2 * k + 1];
      corner(false, i0, out[0]);
      corner(false, i1, out[1]);
      corner(true, i0, out[2]);
      corner(true, i0, out[3]);
      corner(false, i1, out[4]);
      corner(true, i1, out[5]);
    });
    triangles += int(count) * 2;
  }
  const uint32_t count = uint32_t(tris.size() / 3);
  EmitRuns<Vertex>(texture, count, 3, [&](uint32_t k, Vertex* out) {
    for (int j = 0; j < 3; ++j) corner(false, tris[3 * k + j], out[j]);
  });
  // Counts the triangles asked for, including those left out when the batch gives no memory.
  return triangles + int(count);
}

template <typename Vertex>
void Place(Vertex& out, const float* xy, uint32_t colour) {
  out.x = xy[0];
  out.y = xy[1];
  // All vertices get the current drawing depth, since the shapes themselves are flat.
  out.z = GR_Depth;
  out.colour = colour;
}

// Meshes coloured per vertex from `colours` / `fringeColours` (picked by
// `pick(index)`), untextured or, with texturedSolids, at the caller's (u, v).
template <typename Pick>
int EmitColoured(const ShapeDrawParams& p, const float* verts, const float* fringeVerts,
                 const uint32_t* colours, const uint32_t* fringeColours, const std::vector<uint16_t>& edges,
                 bool fringe, const std::vector<uint16_t>& tris, Pick pick) {
  // With texturedSolids each vertex carries the same (u, v), so the texture adds one constant
  // colour. Otherwise the shorter vertex without coordinates is used together with the plain white
  // texture.
  if (p.texturedSolids) {
    return EmitMesh<Vertex24>(p.texture, edges, fringe, tris, [&](bool f, uint16_t i, Vertex24& out) {
      Place(out, f ? fringeVerts + 2 * i : verts + 2 * i, f ? fringeColours[pick(i)] : colours[pick(i)]);
      out.u = p.u;
      out.v = p.v;
    });
  }
  return EmitMesh<Vertex16>(
      g_SolidWhiteTexturePtr, edges, fringe, tris, [&](bool f, uint16_t i, Vertex16& out) {
        Place(out, f ? fringeVerts + 2 * i : verts + 2 * i, f ? fringeColours[pick(i)] : colours[pick(i)]);
      });
}

// `uv` takes a position in shape units, before placement, to a texture coordinate.
struct TextureChoice {
  Texture* texture = nullptr;
  qjMatrix uv = {};
  bool clamp = true;
};

// kDrawn means a texture was found. kStrokeOnly drops this fill but keeps its line, and kSkipGroup
// gives up the rest of the style group.
enum class Choice { kDrawn, kStrokeOnly, kSkipGroup };

// The sprite's page entry at `index` and its page's table entry; false when either is missing.
bool PageOf(const CSprite& sprite, int32_t index, const QJTPageEntry*& entry, TextureTableEntry*& page) {
  if (sprite.i_pageEntries == nullptr || index < 0 || index >= sprite.PageEntryCount()) return false;
  entry = sprite.i_pageEntries[index];
  if (entry == nullptr) return false;
  page = GR_Texture_Get(entry->tp, false, true, true, false);
  // The page size is checked here because the callers divide by it.
  return page != nullptr && page->texture != nullptr && page->textureWidth > 0 && page->textureHeight > 0;
}

Choice ChooseTexture(const CSprite& sprite, const Vector_FillStyle& fill, const ShapeDrawParams& p,
                     TextureChoice& out) {
  const QJTPageEntry* entry = nullptr;
  TextureTableEntry* page = nullptr;
  if (fill.kind == FILL_GRADIENT) {
    // The fill's matrix leads from shape units into the gradient square, and the normaliser leads
    // from there to 0 to 1.
    const qjMatrix square = SWF_Product(fill.matrix, p.gradientNormaliser);
    out.clamp = true;
    if (fill.tpageIndex < 0) {
      if (fill.gradientTexture == nullptr) return Choice::kStrokeOnly;
      out.texture = fill.gradientTexture;
      out.uv = square;
      return Choice::kDrawn;
    }
    if (!PageOf(sprite, fill.tpageIndex, entry, page)) return Choice::kSkipGroup;
    const float pw = page->textureWidth, ph = page->textureHeight;
    out.texture = page->texture;
    // Shrinks the 0 to 1 range to the entry's part of the page and moves it into place. An entry
    // 257 wide at x 512 on a page of 1024 gives a scale of 256 / 1024 and an offset of 0.5, so u
    // runs from 0.5 to 0.75. The minus one keeps u at or before the entry's last column.
    out.uv = SWF_Product(SWF_Product(square, Scaling((entry->w - 1) / pw, (entry->h - 1) / ph)),
                         Translation(entry->x / pw, entry->y / ph));
    return Choice::kDrawn;
  }
  // A bitmap fill: the reader found its index among the dictionary's items.
  if (fill.bitmapIndex < 0 || size_t(fill.bitmapIndex) >= sprite.i_swfDictionary.size())
    return Choice::kStrokeOnly;
  // An index that leads to a shape item finds an untouched bitmap here, with no texture and no
  // page, and ends as kStrokeOnly.
  const SWF_Bitmap& bitmap = sprite.i_swfDictionary[size_t(fill.bitmapIndex)].bitmap;
  // Masking out bit 1 leaves zero for types 0 and 2, which repeat; 1 and 3 leave 1 and clamp.
  out.clamp = (fill.bitmapType & ~2) != 0;
  if (bitmap.tpageIndex < 0) {
    const Texture* t = bitmap.texture;
    if (t == nullptr || t->m_Width <= 0 || t->m_Height <= 0) return Choice::kStrokeOnly;
    out.texture = bitmap.texture;
    // The matrix yields texel positions, which are divided by the texture's size to give
    // coordinates.
    out.uv = SWF_Product(fill.matrix, Scaling(1.0f / float(t->m_Width), 1.0f / float(t->m_Height)));
    return Choice::kDrawn;
  }
  // The entry's sizes are used as divisors below, so a zero in one of them is handled like a
  // missing page.
  if (!PageOf(sprite, bitmap.tpageIndex, entry, page) || entry->ow == 0 || entry->oh == 0 || entry->w == 0 ||
      entry->h == 0)
    return Choice::kSkipGroup;
  // The ratio of packed to original size, for bitmaps stored smaller than they were. The offset is
  // divided by it first because the final scaling multiplies it back. With ow 128, w 64 and x 100,
  // texel 128 becomes (128 + 200) * 0.5 = 164, the entry's right edge on the page.
  const float sx = float(entry->w) / float(entry->ow), sy = float(entry->h) / float(entry->oh);
  const float pw = page->textureWidth, ph = page->textureHeight;
  out.texture = page->texture;
  out.uv = SWF_Product(SWF_Product(fill.matrix, Translation(entry->x / sx, entry->y / sy)),
                       Scaling(sx / pw, sy / ph));
  return Choice::kDrawn;
}

// Returns false when the rest of the style group is to be skipped.
bool DrawFill(const CSprite& sprite, const Vector_StyleGroup& group, const Vector_SubShape& s,
              const ShapeDrawParams& p, bool fringe, int& triangles) {
  const Vector_FillStyle& fill = group.fillStyles[size_t(s.fillStyle)];
  const float* verts = g_scratch.verts;
  const float* fringeVerts = g_scratch.fringeVerts;
  // A gradient that came with vertex colours is drawn like a solid mesh and needs no texture.
  if (fill.kind == FILL_SOLID || (fill.kind == FILL_GRADIENT && !s.vertColours.empty())) {
    const bool perVertex = fill.kind == FILL_GRADIENT;
    // A solid fill needs a single transformed colour, which every vertex then shares through
    // `pick`.
    const uint32_t entries = perVertex ? std::min<uint32_t>(uint32_t(s.vertColours.size()), kSWFMaxVerts) : 1;
    for (uint32_t i = 0; i < entries; ++i) {
      const uint32_t source = perVertex ? s.vertColours[i] : fill.colour;
      g_scratch.colours[i] = SWF_TransformColour(source, p.drawColour, p.multiply, p.add);
      if (fringe)
        g_scratch.fringeColours[i] = SWF_TransformColour(source, p.fringeColour, p.multiply, p.fringeAdd);
    }
    auto pick = [perVertex](uint16_t i) { return perVertex ? uint32_t(i) : 0u; };
    triangles += EmitColoured(p, verts, fringeVerts, g_scratch.colours, g_scratch.fringeColours,
                              s.fillAAEdges, fringe, s.fillTris, pick);
    return true;
  }
  if (fill.kind != FILL_GRADIENT && fill.kind != FILL_BITMAP) return true;  // only the stroke
  TextureChoice choice;
  const Choice chosen = ChooseTexture(sprite, fill, p, choice);
  if (chosen == Choice::kSkipGroup) return false;
  if (chosen == Choice::kStrokeOnly) return true;
  const uint32_t wrap = choice.clamp ? kClampAddress : kRepeatAddress;
  // Set before the vertices are handed over, so that the batch receives them under the right wrap
  // mode.
  g_States.SetSamplerState(0, eSamplerState_AddressU, wrap);
  g_States.SetSamplerState(0, eSamplerState_AddressV, wrap);
  const uint32_t inner = TexturedColour(p.drawColour, p.multiply, p.add);
  const uint32_t outer = TexturedColour(p.fringeColour, p.multiply, p.fringeAdd);
  const qjMatrix& t = choice.uv;
  const float w = p.aaWidth;
  triangles += EmitMesh<Vertex24>(choice.texture, s.fillAAEdges, fringe, s.fillTris,
                                  [&](bool f, uint16_t i, Vertex24& out) {
                                    // Texture coordinates come from the unplaced position, so the
                                    // image moves and turns with the shape. A fringe vertex is
                                    // pushed out in shape units first, which lets the texture run
                                    // on under the fringe instead of being stretched.
                                    float x = s.fillVerts[2 * i], y = s.fillVerts[2 * i + 1];
                                    if (f) {
                                      x += s.fillAANormals[2 * i] * w;
                                      y += s.fillAANormals[2 * i + 1] * w;
                                    }
                                    Place(out, f ? fringeVerts + 2 * i : verts + 2 * i, f ? outer : inner);
                                    out.u = x * t.m[0] + y * t.m[4] + t.m[12];
                                    out.v = x * t.m[1] + y * t.m[5] + t.m[13];
                                  });
  return true;
}

void DrawStroke(const Vector_StyleGroup& group, const Vector_SubShape& s, const ShapeDrawParams& p,
                int& triangles) {
  const uint32_t count = std::min(s.LineVertCount(), kSWFMaxVerts);
  // Strokes use their own scratch arrays, so the fill's placed vertices are left alone.
  Transform(p.matrix, s.lineVerts, count, g_scratch.lineVerts);
  const bool fringe = p.aa && !s.lineAANormals.empty();
  if (fringe)
    Fringe(p.matrix, g_scratch.lineVerts, s.lineAANormals, count, p.aaWidth, g_scratch.lineFringeVerts);
  const uint32_t colour = group.lineStyles[size_t(s.lineStyle)];
  const uint32_t inner = SWF_TransformColour(colour, p.drawColour, p.multiply, p.add);
  const uint32_t outer = SWF_TransformColour(colour, p.fringeColour, p.multiply, p.fringeAdd);
  // The two colours are passed as arrays of one entry, and the pick function answers 0 for every
  // vertex.
  triangles += EmitColoured(p, g_scratch.lineVerts, g_scratch.lineFringeVerts, &inner, &outer, s.lineAAEdges,
                            fringe, s.lineTris, [](uint16_t) { return 0u; });
}

}  // namespace

uint32_t SWF_TransformColour(uint32_t source, const int32_t* draw, const int32_t* multiply,
                             const int32_t* add) {
  uint32_t c[4];
  for (int k = 0; k < 4; ++k) {
    const int64_t s = (source >> (8 * k)) & 0xFF;
    // Each shift divides by 256, so a little is lost at each step: source 200, draw 255, multiply
    // 128 and add 10 give 199, then 99, then 109. The added term comes last and is not scaled by
    // the draw colour.
    c[k] = Channel(((((s * draw[k]) >> 8) * multiply[k]) >> 8) + add[k]);
  }
  return Pack(c);
}

qjMatrix SWF_Product(const qjMatrix& a, const qjMatrix& b) {
  qjMatrix out;
  // The order matters: the result applies `a` first and `b` second, which the chains of products
  // here and in the frame drawing depend on.
  qjMatrix::Multiply(&out, &a, &b);
  return out;
}

qjMatrix SWF_GradientNormaliser() {
  qjMatrix m = {};
  // Scaling comes first, then the shift by a half: -16384 becomes -0.5 and ends at 0, while 16384
  // ends at 1.
  m.m[0] = m.m[5] = 1.0f / kGradientHalfSquare;
  m.m[10] = m.m[15] = 1.0f;
  m.m[12] = m.m[13] = 0.5f;
  return m;
}

int SWF_DrawShapeMesh(const CSprite& sprite, const Vector_Shape& shape, const ShapeDrawParams& p) {
  int triangles = 0;
  for (const Vector_StyleGroup& group : shape.groups) {
    for (const Vector_SubShape& s : group.subshapes) {
      if (s.fillStyle >= 0 && !s.fillTris.empty()) {
        const uint32_t count = s.FillVertCount();
        // The scratch arrays could not hold this mesh. The subshape is passed over together with
        // its stroke, and the loop goes on with the next one.
        if (count > kSWFMaxVerts) {
          dbg_csol->Output("SWF/Vector subshape has too many verts!!");
          continue;
        }
        Transform(p.matrix, s.fillVerts, count, g_scratch.verts);
        // Without stored normals there is no direction to push the edge in, so the mesh is drawn
        // with hard edges even when anti-aliasing is on.
        const bool fringe = p.aa && !s.fillAANormals.empty();
        if (fringe && s.fillAANormals.size() / 2 > kSWFMaxVerts) {
          dbg_csol->Output("SWF/Vector subshape has too many aa verts!!");
          continue;
        }
        if (fringe)
          Fringe(p.matrix, g_scratch.verts, s.fillAANormals, count, p.aaWidth, g_scratch.fringeVerts);
        // Leaves this group's remaining subshapes, and this one's stroke, undrawn; the next group
        // is still tried.
        if (!DrawFill(sprite, group, s, p, fringe, triangles)) break;  // a packed texture's page is missing
      }
      // Tested apart from the fill, so a subshape with a line and no fill is drawn as well.
      if (s.lineStyle >= 0 && !s.lineTris.empty()) DrawStroke(group, s, p, triangles);
    }
  }
  return triangles;
}
