// Drawing SWF frames and vector drawings: every placed object in order
// through the mesh drawer, with clipping layers kept in the stencil buffer
// (an object inside n clips draws where the stencil holds n) and an
// optional fringe along the edges; tiling; single items with masks that
// live across calls; and the point test against an item's fill meshes.
// Every render and sampler state touched is put back. Main thread only.
#include <algorithm>
#include <cmath>
#include <vector>

#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/GraphicsFrame.h"
#include "Files/Graphics/RenderStateManager.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Graphics/Transforms3D.h"
#include "Files/Graphics/VectorAntiAlias.h"
#include "Files/Graphics/ViewArea.h"
#include "Files/Shader/ShaderSelection.h"
#include "Files/Sprite/SWFMesh.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Support/Geometry.h"

namespace {

// Two names share the value 8 because they go to different states: kStencilAlways is a comparison
// for StencilFunc, kStencilDecrement an operation for StencilPass. Keep each with its own state.
enum : uint32_t {
  kStencilAlways = 8,
  kStencilEqual = 3,
  kStencilIncrement = 7,
  kStencilDecrement = 8,
  kStencilKeep = 1,
};
// Both marks travel in DrawShape's id argument and are tested before the dictionary is searched,
// so an item stored under id -1 or -2 cannot be drawn through DrawShape.
constexpr int kBeginMasks = -1;
constexpr int kEndMasks = -2;
// Once this many masks are open, DrawShape treats a further mask as an ordinary shape: it is drawn
// in colour and not recorded.
constexpr int kMaxActiveMasks = 256;

// The states a frame or a masking pass changes, as they were.
struct SavedStates {
  // Restore writes all six values whether or not Save has run, and the zeros here would switch
  // colour and depth writes off. Save therefore has to come first.
  uint32_t ref = 0, enable = 0, func = 0, pass = 0, colourWrite = 0, zWrite = 0;
  void Save() {
    ref = g_States.GetRenderState(eRenderState_StencilRef);
    enable = g_States.GetRenderState(eRenderState_StencilEnable);
    func = g_States.GetRenderState(eRenderState_StencilFunc);
    pass = g_States.GetRenderState(eRenderState_StencilPass);
    colourWrite = g_States.GetRenderState(eRenderState_ColourWriteEnable);
    zWrite = g_States.GetRenderState(eRenderState_ZWriteEnable);
  }
  void Restore() const {
    g_States.SetRenderState(eRenderState_StencilRef, ref);
    g_States.SetRenderState(eRenderState_StencilEnable, enable);
    g_States.SetRenderState(eRenderState_StencilFunc, func);
    g_States.SetRenderState(eRenderState_StencilPass, pass);
    g_States.SetRenderState(eRenderState_ColourWriteEnable, colourWrite);
    g_States.SetRenderState(eRenderState_ZWriteEnable, zWrite);
  }
};

// Restores the wrap of stage 0 and, for whole frames, the stencil states.
class StateScope {
 public:
  // With renderStates false the stencil states are left as the drawing sets them, which DrawShape
  // needs because its masks stay open from one call to the next.
  explicit StateScope(bool renderStates) : m_renderStates(renderStates) {
    m_wrapU = g_States.GetSamplerState(0, eSamplerState_AddressU);
    m_wrapV = g_States.GetSamplerState(0, eSamplerState_AddressV);
    if (renderStates) saved.Save();
  }
  // Running in the destructor puts the states back after the last draw of the scope, including the
  // draws that close the clips still open at the end of a frame.
  ~StateScope() {
    g_States.SetSamplerState(0, eSamplerState_AddressU, m_wrapU);
    g_States.SetSamplerState(0, eSamplerState_AddressV, m_wrapV);
    if (m_renderStates) saved.Restore();
  }
  StateScope(const StateScope&) = delete;
  StateScope& operator=(const StateScope&) = delete;
  SavedStates saved;

 private:
  bool m_renderStates;
  uint32_t m_wrapU = 0, m_wrapV = 0;
};

// Shapes drawn into the stencil only: increment to open a clip, decrement to close it.
void StencilWriting(uint32_t pass) {
  // The test passes everywhere, so each covered pixel is counted whatever it held before. Colour
  // and depth writes are off, which keeps the clip shape itself invisible. StencilEnable is not
  // touched here; the caller has to have switched it on.
  g_States.SetRenderState(eRenderState_StencilFunc, kStencilAlways);
  g_States.SetRenderState(eRenderState_StencilPass, pass);
  g_States.SetRenderState(eRenderState_ColourWriteEnable, 0);
  g_States.SetRenderState(eRenderState_ZWriteEnable, 0);
}

// Drawing where the stencil equals `depth` (the open clips).
void StencilTesting(uint32_t depth, uint32_t colourWrite, uint32_t zWrite) {
  // Equality works because each open clip adds one to the pixels it covers: with two clips open, a
  // pixel inside just one of them holds 1 and fails against 2. This relies on the stencil being
  // zero before the first clip opens.
  g_States.SetRenderState(eRenderState_StencilRef, depth);
  g_States.SetRenderState(eRenderState_StencilFunc, kStencilEqual);
  g_States.SetRenderState(eRenderState_StencilPass, kStencilKeep);
  g_States.SetRenderState(eRenderState_ColourWriteEnable, colourWrite);
  g_States.SetRenderState(eRenderState_ZWriteEnable, zWrite);
}

// translation(-origin) x scale x rotation x translation(x, y).
qjMatrix Placement(float ox, float oy, float xs, float ys, float angle, float x, float y) {
  // Vectors are multiplied from the left, so the first factor acts first. The origin has to be
  // removed before scaling and rotation, or the shape would turn about its own zero point instead
  // of its origin.
  qjMatrix rotation;
  qjMatrix::SetZRotation(&rotation, angle);
  const qjMatrix scaled =
      SWF_Product(SWF_MatrixFrom(1, 0, -ox, 0, 1, -oy), SWF_MatrixFrom(xs, 0, 0, 0, ys, 0));
  return SWF_Product(SWF_Product(scaled, rotation), SWF_MatrixFrom(1, 0, x, 0, 1, y));
}

// The negated comparison also sends NaN to 0, and the upper limit is tested before the conversion
// so that a huge value does not overflow the integer. An alpha of 0.5 gives 127.5 and is cut to
// 127.
int32_t AlphaByte(float alpha) {
  const float a = alpha * 255.0f;
  if (!(a >= 0.0f)) return 0;
  return a >= 256.0f ? 255 : int32_t(a);
}

// The top byte of `colour` is ignored, since alpha comes from the separate argument. The fringe
// gets the same red, green and blue but alpha 0, so an edge fades out across the fringe without
// changing hue.
void Colours(uint32_t colour, float alpha, ShapeDrawParams& p) {
  for (int k = 0; k < 3; ++k) p.drawColour[k] = p.fringeColour[k] = int32_t((colour >> (8 * k)) & 0xFF);
  p.drawColour[3] = AlphaByte(alpha);
  p.fringeColour[3] = 0;
}

// The fringe width in shape units: one pixel on screen, times `extra`.
float FringeWidth(const qjMatrix& m, float extra) {
  // Three points, the shape's zero and one unit along each axis, are sent through the whole
  // transform to see how far a unit reaches on screen. With a twip scale of 0.05 and one world
  // unit per pixel, a unit covers 0.05 pixels and the result is 20 units.
  qjMatrix world, view, projection;
  Graphics::GetMatrix(eMatrix_World, world.m);
  Graphics::GetMatrix(eMatrix_View, view.m);
  Graphics::GetMatrix(eMatrix_Projection, projection.m);
  const qjMatrix p = SWF_Product(SWF_Product(SWF_Product(m, world), view), projection);
  // Before any viewport is set the window's size stands in.
  const float viewW = float(g_ViewPortW > 0 ? g_ViewPortW : g_DeviceWidth);
  const float viewH = float(g_ViewPortH > 0 ? g_ViewPortH : g_DeviceHeight);
  float screen[3][2];
  const float points[3][2] = {{0, 0}, {1, 0}, {0, 1}};
  for (int i = 0; i < 3; ++i) {
    const float in[4] = {points[i][0], points[i][1], GR_Depth, 1.0f};
    float out[4] = {};
    for (int j = 0; j < 4; ++j)
      for (int k = 0; k < 4; ++k) out[j] += in[k] * p.m[4 * k + j];
    // A zero w is replaced by 1 so that the division below stays defined.
    const float w = out[3] != 0.0f ? out[3] : 1.0f;
    screen[i][0] = out[0] / w * viewW;
    screen[i][1] = out[1] / w * viewH;
  }
  const float lx = std::hypot(screen[1][0] - screen[0][0], screen[1][1] - screen[0][1]);
  const float ly = std::hypot(screen[2][0] - screen[0][0], screen[2][1] - screen[0][1]);
  // Clip space runs from -1 to 1, two units across the viewport, hence the half. The more
  // stretched axis decides, so under uneven scaling the fringe is thinner than a pixel along the
  // other axis.
  const float h = 0.5f * std::max(lx, ly);
  // A shape scaled to nothing, or a transform that is not finite, has no usable pixel size; the
  // width then falls back to one unit.
  return (h > 0.0f && std::isfinite(h) ? 1.0f / h : 1.0f) * extra;
}

// An active mask of DrawShape: the draw that opened it, kept to close it.
struct ActiveMask {
  // The parameters are a full copy, matrix included, because closing the mask must cover exactly
  // the pixels that opening it did, even though later calls draw with other positions.
  int id = 0, depth = 0, maskDepth = 0;
  ShapeDrawParams params;
};
// The list is shared by all sprites, while closing a mask looks its id up in the sprite of the
// closing call. The calls from the begin mark to the end mark should therefore all go to the same
// sprite.
ActiveMask g_activeMasks[kMaxActiveMasks];
int g_numActiveMasks = 0;
// Filled by the begin mark. Its colour and depth write values are what drawing returns to after
// each mask, so the begin mark must come before the first mask.
SavedStates g_oldStates;

// Ids need not be unique: the first item with the id wins. The result is null when there is none,
// and it points into the dictionary, so it lasts only as long as the dictionary is unchanged.
const SWF_DictionaryItem* ItemById(const std::vector<SWF_DictionaryItem>& items, int id) {
  for (const SWF_DictionaryItem& item : items)
    if (item.id == id) return &item;
  return nullptr;
}

}  // namespace

// Chooses what solid fills and strokes sample. All their vertices share one (u, v), so a single
// spot of the texture serves the whole mesh. The outputs are set to null, zero and false first,
// which is what a missing or empty page leaves behind.
void CSprite::SolidTextureContext(Texture** texture, float* u, float* v, bool* texturedSolids) const {
  *texture = nullptr;
  *u = *v = 0.0f;
  *texturedSolids = false;
  if (i_pageEntries == nullptr) {
    *texture = g_SolidWhiteTexturePtr;
    *texturedSolids = g_ActiveUserShader != nullptr && g_SolidWhiteTexturePtr != nullptr;
    return;
  }
  // The top left corner of the first page entry is the spot used. An entry at x 512 on a page 2048
  // wide gives u = 0.25.
  const QJTPageEntry* entry = PageEntryCount() > 0 ? i_pageEntries[0] : nullptr;
  TextureTableEntry* page = entry != nullptr ? GR_Texture_Get(entry->tp, false, true, true, false) : nullptr;
  if (page == nullptr || page->texture == nullptr || page->textureWidth <= 0 || page->textureHeight <= 0)
    return;
  *texture = page->texture;
  *u = float(entry->x) / float(page->textureWidth);
  *v = float(entry->y) / float(page->textureHeight);
  *texturedSolids = g_ActiveUserShader != nullptr;
}

namespace {

// One placed object with the frame's world matrix; nothing for placement 0.
void DrawObject(const CSprite& sprite, const SWF_TimelineObject& o, const qjMatrix& world,
                const ShapeDrawParams& frame, bool aa) {
  if (o.placement == 0) return;
  // Starts from the frame's shared colour and texture settings; the object replaces its matrix,
  // its colour terms and its fringe settings.
  ShapeDrawParams p = frame;
  p.matrix = SWF_Product(o.matrix, world);
  p.aa = aa;
  // Worked out per object, because each object's own matrix changes how many shape units make a
  // pixel.
  p.aaWidth = aa ? FringeWidth(p.matrix, g_SWF_AA_extrascale) : 1.0f;
  std::copy(std::begin(o.multiply), std::end(o.multiply), p.multiply);
  std::copy(std::begin(o.add), std::end(o.add), p.add);
  std::copy(std::begin(o.fringeAdd), std::end(o.fringeAdd), p.fringeAdd);
  const SWF_DictionaryItem& item = sprite.i_swfDictionary[size_t(o.itemIndex)];  // checked by the reader
  // A bitmap item placed directly draws nothing here; bitmaps reach the screen as fills of shapes.
  if (item.kind == SWF_ITEM_SHAPE) SWF_DrawShapeMesh(sprite, item.shape, p);
}

// Tiling of one axis: the step, the start and the count of tiles.
struct SWFTiles {
  // `start` is where the sprite's origin goes for the first tile, not the tile's left or top edge,
  // as the drawing calls take off the origin themselves.
  float step = 0, start = 0;
  int count = 0;
};

// Traced for a tiled axis with size 100, origin 10, scale 1, position 30, edge 0 and extent 250:
// the step is 100, o is 10, p is 20, the start is 0 + 10 + 20 - 100 = -70 and the count is 4. Less
// the origin, the tiles begin at -80, 20, 120 and 220, which covers 0 to 250.
SWFTiles SWFTileAxis(float size, float origin, float scale, float position, float edge, float extent,
                     bool tiled) {
  SWFTiles axis;
  const float w = size * std::fabs(scale);
  float o = origin * scale;
  // A mirrored sprite extends to the other side of its origin, so the offset is moved by a whole
  // tile to be positive again.
  if (o < 0.0f) o += w;
  if (!tiled) edge = 0.0f;
  float p = position - edge - o;
  // fmod keeps the sign of its argument, so one step is added and the remainder taken again to
  // land in 0 to w. For p = -30 and w = 100 this goes -30, 70, 70.
  if (w > 0.0f && (p < 0.0f || p >= w)) p = std::fmod(std::fmod(p, w) + w, w);
  if (tiled) {
    // The extra tile makes up for the first one, which may start up to a whole step before the
    // edge. A sprite of zero size gets no tiles.
    const float tiles = w > 0.0f ? std::ceil(extent / w) + 1.0f : 0.0f;
    axis.count =
        tiles >= 1.0f && tiles < 1.0e6f ? int(tiles) : 0;  // a tiling past a million tiles draws nothing
  } else {
    axis.count = 1;
  }
  axis.step = w;
  axis.start = edge + o + p - (p > 0.0f ? w : 0.0f);
  return axis;
}

}  // namespace

void CSprite::DrawSWF(int frame, float xOrigin, float yOrigin, float x, float y, float xScale, float yScale,
                      float angle, uint32_t colour, float alpha) {
  if (i_swfDictionary.empty() || i_swfTimeline == nullptr || i_swfTimeline->frames.empty()) return;
  const int count = int(i_swfTimeline->frames.size());
  // The remainder of a negative number is negative in C++, so the count is added back: with 10
  // frames, frame -1 becomes 9 and frame 12 becomes 2.
  int index = frame % count;
  if (index < 0) index += count;
  const SWF_Frame& f = i_swfTimeline->frames[size_t(index)];
  StateScope scope(true);
  ShapeDrawParams base;
  Colours(colour, alpha, base);
  base.gradientNormaliser = SWF_GradientNormaliser();
  SolidTextureContext(&base.texture, &base.u, &base.v, &base.texturedSolids);
  // The origin arrives in pixels and is turned into twips because it is subtracted before scaling.
  // With origin 10 and scale 2, a vertex at 300 twips goes to (300 - 200) * 0.1 = 10 pixels from
  // x.
  const qjMatrix world = Placement(xOrigin * kSWFInvTwipScale, yOrigin * kSWFInvTwipScale,
                                   xScale * kSWFTwipScale, yScale * kSWFTwipScale, angle, x, y);
  // Opening and closing clips turns these two off, so the caller's values are kept at hand for the
  // objects drawn in between.
  const uint32_t colourWrite = scope.saved.colourWrite, zWrite = scope.saved.zWrite;
  // The open clips in the order they were opened, as pointers into the frame's own objects. Their
  // number is the stencil value a visible pixel must hold.
  std::vector<const SWF_TimelineObject*> clips;
  clips.reserve(f.objects.size());
  for (const SWF_TimelineObject& o : f.objects) {
    // Before an object is drawn, every clip that ends below its depth is closed. A clip with
    // clipDepth 5 still masks an object at depth 5 and is closed when one at depth 6 arrives.
    for (size_t k = 0; k < clips.size();) {
      if (clips[k]->clipDepth >= o.depth) {
        ++k;
        continue;
      }
      // A clip is closed by drawing it again with the opposite stencil operation. Both draws go
      // without a fringe, so that the same pixels are counted up and down.
      StencilWriting(kStencilDecrement);
      DrawObject(*this, *clips[k], world, base, false);
      // The clip is still in the list at this point, hence the minus one. After the erase the next
      // clip sits in slot k, which is why k stays as it is.
      StencilTesting(uint32_t(clips.size() - 1), colourWrite, zWrite);
      clips.erase(clips.begin() + std::ptrdiff_t(k));
    }
    const bool clip = o.clipDepth > 0;
    if (clip) {
      // Added before it is drawn, so that the size used as the reference afterwards already
      // includes this clip.
      clips.push_back(&o);
      g_States.SetRenderState(eRenderState_StencilEnable, 1);
      StencilWriting(kStencilIncrement);
    }
    // With no clip open the stencil test is switched off, and the object draws regardless of what
    // the stencil holds.
    if (clips.empty()) g_States.SetRenderState(eRenderState_StencilEnable, 0);
    DrawObject(*this, o, world, base, g_SWF_AA && !clip);
    // The clip shape has been counted; from here colour is written again, limited to the pixels
    // inside all the open clips.
    if (clip) StencilTesting(uint32_t(clips.size()), colourWrite, zWrite);
  }
  if (!clips.empty()) {
    // The open clips are taken out again, so the stencil is as before the frame.
    StencilWriting(kStencilDecrement);
    for (const SWF_TimelineObject* clip : clips) DrawObject(*this, *clip, world, base, false);
  }
}

void CSprite::DrawSWFTiled(int frame, float x, float y, float xScale, float yScale, bool hTiled, bool vTiled,
                           float left, float top, float width, float height, uint32_t colour, float alpha) {
  // A zero scale gives a step of zero, from which no tiling can be laid out.
  if (xScale == 0.0f || yScale == 0.0f) return;
  const SWFTiles columns = SWFTileAxis(float(i_width), float(i_xorigin), xScale, x, left, width, hTiled);
  const SWFTiles rows = SWFTileAxis(float(i_height), float(i_yorigin), yScale, y, top, height, vTiled);
  if (columns.count <= 0 || rows.count <= 0) return;
  // Each tile is a complete DrawSWF call that opens and closes its own clips, so the stencil is
  // level again before the next tile starts.
  for (int i = 0; i < rows.count; ++i)
    for (int j = 0; j < columns.count; ++j)
      DrawSWF(frame, float(i_xorigin), float(i_yorigin), columns.start + float(j) * columns.step,
              rows.start + float(i) * rows.step, xScale, yScale, 0.0f, colour, alpha);
}

void CSprite::DrawShape(int id, int depth, int maskDepth, float x, float y, float xScale, float yScale,
                        float angle, uint32_t colour, uint32_t addColour, float alpha) {
  // This test comes before the marks, so a sprite without a dictionary or a timeline ignores the
  // begin and end calls as well.
  if (i_swfDictionary.empty() || i_swfTimeline == nullptr) return;
  if (id == kBeginMasks) {
    g_oldStates.Save();
    return;
  }
  if (id == kEndMasks) {
    if (g_numActiveMasks > 0) {
      StencilWriting(kStencilDecrement);
      // Closing order does not matter, since each mask takes off just what it added. A mask whose
      // id matched no shape drew nothing when it was opened and is skipped here too, which keeps
      // the counts level.
      for (int i = 0; i < g_numActiveMasks; ++i) {
        const ActiveMask& mask = g_activeMasks[i];
        const SWF_DictionaryItem* item = ItemById(i_swfDictionary, mask.id);
        if (item != nullptr && item->kind == SWF_ITEM_SHAPE)
          SWF_DrawShapeMesh(*this, item->shape, mask.params);
      }
    }
    g_numActiveMasks = 0;
    g_oldStates.Restore();
    return;
  }
  // Just the wrap modes are put back at the end of the call. The stencil states have to stay for
  // the next shape and are restored by the end mark.
  StateScope scope(false);
  ShapeDrawParams p;
  Colours(colour, alpha, p);
  for (int k = 0; k < 4; ++k) p.multiply[k] = 255;
  for (int k = 0; k < 3; ++k) p.add[k] = p.fringeAdd[k] = int32_t((addColour >> (8 * k)) & 0xFF);
  p.add[3] = p.drawColour[3];
  // Together with the zero fringe alpha this makes the outer edge fully transparent, whatever the
  // added colour is.
  p.fringeAdd[3] = 0;
  p.matrix = Placement(0, 0, xScale * kSWFTwipScale, yScale * kSWFTwipScale, angle, x, y);
  p.gradientNormaliser = SWF_GradientNormaliser();
  SolidTextureContext(&p.texture, &p.u, &p.v, &p.texturedSolids);
  // The rule is the same as for the clips of a frame: a mask holds up to and including its
  // maskDepth. Shapes should come in ascending depth, because a mask closed for a deeper shape is
  // not opened again.
  for (int i = 0; i < g_numActiveMasks;) {
    if (g_activeMasks[i].maskDepth >= depth) {
      ++i;
      continue;
    }
    StencilWriting(kStencilDecrement);
    const SWF_DictionaryItem* item = ItemById(i_swfDictionary, g_activeMasks[i].id);
    if (item != nullptr && item->kind == SWF_ITEM_SHAPE)
      SWF_DrawShapeMesh(*this, item->shape, g_activeMasks[i].params);
    StencilTesting(uint32_t(g_numActiveMasks - 1), g_oldStates.colourWrite, g_oldStates.zWrite);
    // Moves the later masks down one place and keeps their order; i then refers to the next one.
    std::copy(g_activeMasks + i + 1, g_activeMasks + g_numActiveMasks, g_activeMasks + i);
    --g_numActiveMasks;
  }
  const SWF_DictionaryItem* item = ItemById(i_swfDictionary, id);
  const bool masking = maskDepth > 0 && g_numActiveMasks < kMaxActiveMasks;
  if (masking) {
    g_States.SetRenderState(eRenderState_StencilEnable, 1);
    StencilWriting(kStencilIncrement);
  }
  // Outside any mask the stencil is switched off. A shape given a maskDepth gets no fringe, as its
  // soft edge would count whole pixels outside the mesh.
  if (g_numActiveMasks == 0 && !masking) {
    g_States.SetRenderState(eRenderState_StencilEnable, 0);
    p.aa = g_SWF_AA;
  } else {
    p.aa = g_SWF_AA && maskDepth < 1;
  }
  p.aaWidth = p.aa ? FringeWidth(p.matrix, g_SWF_AA_extrascale) : 1.0f;
  if (masking) {
    ShapeDrawParams maskParams = p;
    maskParams.aa = false;
    maskParams.aaWidth = 1.0f;
    // Recorded before the draw, so the count used as the reference below includes the new mask.
    g_activeMasks[g_numActiveMasks++] = ActiveMask{id, depth, maskDepth, maskParams};
  }
  if (item != nullptr && item->kind == SWF_ITEM_SHAPE) SWF_DrawShapeMesh(*this, item->shape, p);
  if (masking) StencilTesting(uint32_t(g_numActiveMasks), g_oldStates.colourWrite, g_oldStates.zWrite);
}

void CSprite::DrawVector(float xOrigin, float yOrigin, float x, float y, float xScale, float yScale,
                         float angle, uint32_t colour, float alpha) {
  if (i_vectorShape == nullptr) return;
  StateScope scope(true);
  ShapeDrawParams p;
  Colours(colour, alpha, p);
  // Vector sprites are already in pixels, so neither the origin nor the scale goes through the
  // twip factors used for SWF.
  p.matrix = Placement(xOrigin, yOrigin, xScale, yScale, angle, x, y);
  p.gradientNormaliser = SWF_GradientNormaliser();
  p.aa = g_SVG_AA;
  p.aaWidth = p.aa ? FringeWidth(p.matrix, g_SVG_AA_extrascale) : 1.0f;
  for (int k = 0; k < 4; ++k) p.multiply[k] = 255;
  SolidTextureContext(&p.texture, &p.u, &p.v, &p.texturedSolids);
  SWF_DrawShapeMesh(*this, *i_vectorShape, p);
}

void CSprite::DrawVectorTiled(float x, float y, float xScale, float yScale, bool hTiled, bool vTiled,
                              float left, float top, float width, float height, uint32_t colour,
                              float alpha) {
  // Tiles are laid out as for SWF frames, from the sprite's size and origin, and drawn without
  // rotation.
  if (xScale == 0.0f || yScale == 0.0f) return;
  const SWFTiles columns = SWFTileAxis(float(i_width), float(i_xorigin), xScale, x, left, width, hTiled);
  const SWFTiles rows = SWFTileAxis(float(i_height), float(i_yorigin), yScale, y, top, height, vTiled);
  if (columns.count <= 0 || rows.count <= 0) return;
  for (int i = 0; i < rows.count; ++i)
    for (int j = 0; j < columns.count; ++j)
      DrawVector(float(i_xorigin), float(i_yorigin), columns.start + float(j) * columns.step,
                 rows.start + float(i) * rows.step, xScale, yScale, 0.0f, colour, alpha);
}

bool CSprite::Collision(int id, float x, float y, float angle, float xScale, float yScale, float px,
                        float py) {
  const SWF_DictionaryItem* item = ItemById(i_swfDictionary, id);
  if (item == nullptr || item->kind != SWF_ITEM_SHAPE) return false;
  // Built exactly as DrawShape builds it, so the test agrees with what that call draws for the
  // same arguments. At scale 1 and x = 100 a vertex at 400 twips lies at 120.
  const qjMatrix m = Placement(0, 0, xScale * kSWFTwipScale, yScale * kSWFTwipScale, angle, x, y);
  // Reused for each subshape, so memory is requested again only when a larger mesh comes along.
  std::vector<float> placed;
  for (const Vector_StyleGroup& group : item->shape.groups)
    for (const Vector_SubShape& s : group.subshapes) {
      // Strokes take no part in the test, so a shape made of lines alone is not hit.
      if (s.fillStyle < 0 || s.fillTris.empty()) continue;
      const uint32_t count = std::min(s.FillVertCount(), kSWFMaxVerts);
      placed.resize(size_t(count) * 2);
      for (uint32_t i = 0; i < count; ++i) {
        const float vx = s.fillVerts[2 * i], vy = s.fillVerts[2 * i + 1];
        placed[2 * i] = vx * m.m[0] + vy * m.m[4] + m.m[12];
        placed[2 * i + 1] = vx * m.m[1] + vy * m.m[5] + m.m[13];
      }
      // Triangles are tested in stored order and the first hit ends the search. Indices left over
      // after the last full triple are ignored.
      for (size_t t = 0; t + 2 < s.fillTris.size(); t += 3) {
        const float* a = &placed[2 * size_t(s.fillTris[t])];
        const float* b = &placed[2 * size_t(s.fillTris[t + 1])];
        const float* c = &placed[2 * size_t(s.fillTris[t + 2])];
        if (Point_In_Triangle(px, py, a[0], a[1], b[0], b[1], c[0], c[1])) return true;
      }
    }
  return false;
}
