/*
 * Collects the vertices of one primitive in a fixed buffer and copies them to the vertex batch
 * when it ends. Begin sets the type, the texture and, for a page entry, the rectangle that later
 * texture coordinates are mapped into; the vertex calls then append, and End submits. All of this
 * is shared global state, so primitives cannot be nested.
 */
#include "Files/Graphics/UserPrimitives.h"

#include <algorithm>
#include <climits>

#include "Files/Graphics/ColourConversions.h"
#include "Files/Graphics/DrawColour.h"
#include "Files/Graphics/DrawShapes.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Graphics/Transforms3D.h"

namespace {

PrimVertex24 prim_v[kMaxPrimVertices];
int g_NumPrims = 0;
int g_PrimType = 0;
int g_primTexture = -1;
const QJTPageEntry* g_pPrimTPE = nullptr;
float g_primPageWidth = 1.0f;
float g_primPageHeight = 1.0f;

void AddVertex(float x, float y, uint32_t colour, float u, float v) {
  if (g_NumPrims >= kMaxPrimVertices) return;
  // Maps 0-1 across the entry to 0-1 across the page: with x = 64, CropWidth = 32 and a page 256
  // wide, u = 0.5 becomes (16 + 64) / 256 = 0.3125.
  if (g_pPrimTPE != nullptr) {
    u = (u * float(g_pPrimTPE->CropWidth) + float(g_pPrimTPE->x)) / g_primPageWidth;
    v = (v * float(g_pPrimTPE->CropHeight) + float(g_pPrimTPE->y)) / g_primPageHeight;
  }
  prim_v[g_NumPrims++] = PrimVertex24{x, y, GR_Depth, colour, u, v};
}

uint32_t GivenColour(uint32_t colour, float alpha) {
  return (colour & 0xFFFFFFu) | (uint32_t(ConvertAlpha(alpha)) << 24);
}

// Strips and fans give zero or less when too short (one fan vertex gives -1), so the caller tests
// for <= 0.
int WholePrimitives(int type, int count) {
  switch (type) {
    case ePrimPointList:
      return count;
    case ePrimLineList:
      return count / 2;
    case ePrimLineStrip:
      return count - 1;
    case ePrimTriangleList:
      return count / 3;
    case ePrimTriangleStrip:
    case ePrimTriangleFan:
      return count - 2;
    default:
      return 0;
  }
}

bool IsTextureId(int64_t value) {
  // The range is tested before the cast; a wider handle could otherwise be cut down to the number
  // of an existing texture.
  return value >= INT_MIN && value <= INT_MAX && GR_Texture_Exists(int(value), false, false, false, true);
}

}  // namespace

bool GR_Draw_Primitive_Begin(int type, int64_t texture) {
  g_NumPrims = 0;
  g_PrimType = type;
  g_pPrimTPE = nullptr;
  g_primTexture = -1;
  if (IsTextureId(texture)) {
    g_primTexture = int(texture);
    return true;
  }
  if (const QJTPageEntry* entry = GR_Texture_HandleEntry(texture)) {
    // Unloaded pages are accepted here, since only their sizes are needed yet.
    const TextureTableEntry* page = GR_Texture_Get(entry->tp, true, false, false, true);
    if (page == nullptr) return false;
    g_pPrimTPE = entry;
    g_primTexture = entry->tp;
    // The back-end texture's sides (it may be larger than the image).
    g_primPageWidth = page->inverseTextureWidth > 0.0f ? 1.0f / page->inverseTextureWidth : 1.0f;
    g_primPageHeight = page->inverseTextureHeight > 0.0f ? 1.0f / page->inverseTextureHeight : 1.0f;
    return true;
  }
  return texture == -1;
}

void GR_Draw_Vertex(float x, float y) { AddVertex(x, y, Draw_Color, 0.0f, 0.0f); }

void GR_Draw_Vertex_Color(float x, float y, uint32_t colour, float alpha) {
  AddVertex(x, y, GivenColour(colour, alpha), 0.0f, 0.0f);
}

void GR_Draw_Vertex_Texture(float x, float y, float u, float v) { AddVertex(x, y, Draw_Color, u, v); }

void GR_Draw_Vertex_Texture_Color(float x, float y, float u, float v, uint32_t colour, float alpha) {
  AddVertex(x, y, GivenColour(colour, alpha), u, v);
}

void GR_Draw_Primitive_End() {
  if (WholePrimitives(g_PrimType, g_NumPrims) <= 0) return;
  void* texture = nullptr;
  if (g_primTexture != -1) {
    // Looked up again by id, because the texture may have been loaded or freed since Begin;
    // without one the primitive is submitted untextured.
    const TextureTableEntry* entry = GR_Texture_Get(g_primTexture, false, false, false, true);
    texture = entry != nullptr ? entry->texture : nullptr;
  }
  auto* v = static_cast<PrimVertex24*>(
      Graphics::AllocVerts(g_PrimType, texture, int(sizeof(PrimVertex24)), g_NumPrims));
  if (v != nullptr) std::copy(prim_v, prim_v + g_NumPrims, v);
}
