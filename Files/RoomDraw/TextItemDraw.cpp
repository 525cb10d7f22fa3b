/*
 * Draws text elements of a layer: the element's origin, scale, rotation and position become one
 * world matrix, and its text is split into lines and drawn from (0, 0) under that matrix. Wrapped
 * text that overflows its frame is clipped with the stencil buffer, in three passes that mark the
 * frame, draw the text and unmark the frame. Font, draw colour, draw alpha, world matrix and the
 * render states the clip touches are shared with other drawing, so each is captured first and put
 * back afterwards.
 */
#include "Files/RoomDraw/TextItemDraw.h"

#include <cmath>

#include "Files/Base/qjMatrix.h"
#include "Files/Font/Font.h"
#include "Files/Font/TextLayout.h"
#include "Files/Graphics/ColourArrays.h"
#include "Files/Graphics/DrawColour.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/RenderStateManager.h"
#include "Files/Graphics/Transforms3D.h"
#include "Files/Room/LayerRecords.h"

namespace {

constexpr int kTriangleStrip = 5;
constexpr int kColourLayout = 16;
constexpr uint32_t kCompareGreater = 5;
constexpr uint32_t kCompareLessEqual = 4;
constexpr uint32_t kStencilZero = 2;
constexpr uint32_t kStencilReplace = 3;
constexpr uint32_t kStencilIncrement = 7;

struct FrameVertex {
  float x, y, z;
  uint32_t colour;
};
// The layout number doubles as the vertex size: three 4-byte floats and a 4-byte colour make 16
// bytes.
static_assert(sizeof(FrameVertex) == kColourLayout, "the untextured layout");

// The states a text frame's clip touches, as they were before the first
// clip. Text items do not nest, so one capture is enough.
struct ClipStates {
  uint32_t stencilRef, stencilEnable, stencilFunc, stencilPass, colourWrite, depthWrite, alphaTest, alphaRef,
      alphaFunc;
};

// The values fill ClipStates by position, so their order here has to match the order of its
// fields.
ClipStates Capture() {
  auto get = [](eRenderState s) { return g_States.GetRenderState(s); };
  return {
      get(eRenderState_StencilRef),      get(eRenderState_StencilEnable),     get(eRenderState_StencilFunc),
      get(eRenderState_StencilPass),     get(eRenderState_ColourWriteEnable), get(eRenderState_ZWriteEnable),
      get(eRenderState_AlphaTestEnable), get(eRenderState_AlphaRef),          get(eRenderState_AlphaFunc)};
}

void Apply(const ClipStates& s) {
  g_States.SetRenderState(eRenderState_StencilRef, s.stencilRef);
  g_States.SetRenderState(eRenderState_StencilEnable, s.stencilEnable);
  g_States.SetRenderState(eRenderState_StencilFunc, s.stencilFunc);
  g_States.SetRenderState(eRenderState_StencilPass, s.stencilPass);
  g_States.SetRenderState(eRenderState_ColourWriteEnable, s.colourWrite);
  g_States.SetRenderState(eRenderState_ZWriteEnable, s.depthWrite);
  g_States.SetRenderState(eRenderState_AlphaTestEnable, s.alphaTest);
  g_States.SetRenderState(eRenderState_AlphaRef, s.alphaRef);
  g_States.SetRenderState(eRenderState_AlphaFunc, s.alphaFunc);
}

// Pixels with alpha 0 fail this test, while the opaque frame rectangle passes. Callers use it only
// when the alpha test was off, leaving a test that was already on as it is.
void AlphaTestAboveZero() {
  g_States.SetRenderState(eRenderState_AlphaTestEnable, 1);
  g_States.SetRenderState(eRenderState_AlphaRef, 0);
  g_States.SetRenderState(eRenderState_AlphaFunc, kCompareGreater);
}

// The frame, one pixel wider and taller than its size, into the stencil.
void FrameRectangle(float width, float height) {
  auto* v = static_cast<FrameVertex*>(Graphics::AllocVerts(kTriangleStrip, nullptr, kColourLayout, 4));
  if (v != nullptr) {
    const float z = GR_Depth;
    v[0] = {0, 0, z, 0xFFFFFFFFu};
    v[1] = {0, height + 1, z, 0xFFFFFFFFu};
    v[2] = {width + 1, 0, z, 0xFFFFFFFFu};
    v[3] = {width + 1, height + 1, z, 0xFFFFFFFFu};
  }
  // The rectangle has to go out under the stencil states set just before it, ahead of the changes
  // the caller makes next.
  Graphics::Flush();
}

// Restores the font, the draw colour and the draw alpha on every way out.
class TextStateScope {
 public:
  TextStateScope() : m_font(GR_Text_Get_Font()), m_colour(Draw_Color), m_alpha(GR_Draw_Get_Alpha()) {}
  ~TextStateScope() {
    GR_Text_Set_Font(m_font);
    QJKZL_draw_set_alpha(m_alpha);
    // Only the low 24 bits come back from the saved colour; the top byte stays as it is now. A
    // current 0x80112233 and a saved 0xFF445566 give 0x80445566.
    Draw_Color = (Draw_Color & 0xFF000000u) | (m_colour & 0x00FFFFFFu);
  }
  TextStateScope(const TextStateScope&) = delete;
  TextStateScope& operator=(const TextStateScope&) = delete;

 private:
  int m_font;
  uint32_t m_colour;
  float m_alpha;
};

}  // namespace

// Returns whether the text was clipped; a null text draws nothing and gives false.
bool DrawTextItem(const TextItem& item) {
  if (item.text == nullptr) return false;
  TextStateScope restore;
  GR_Text_Set_Font(item.font);
  QJKZL_draw_set_colour(int(item.colour & 0xFFFFFFu));
  QJKZL_draw_set_alpha(item.alpha);
  const int frameWidth = int(item.frameWidth);
  const int frameHeight = int(item.frameHeight);
  TStringList lines;
  float width = 0, height = 0;
  Split_TextBlock_IDEstyle(item.text, &lines, frameWidth, frameHeight, item.alignment, item.wrap,
                           item.characterSpacing, item.lineSpacing, item.paragraphSpacing, &width, &height);
  // Two pixels of overflow are tolerated before paying for the clip: with a frame 100 wide, text
  // 102 wide draws unclipped and text 103 wide is clipped.
  const bool clip = item.wrap && (width > float(frameWidth) + 2.0f || height > float(frameHeight) + 2.0f);
  ClipStates before{};
  if (clip) {
    before = Capture();
    g_States.SetRenderState(eRenderState_StencilEnable, 1);
    // The frame marks the stencil with 1 without touching colour or depth.
    g_States.SetRenderState(eRenderState_StencilRef, 1);
    // The reference is compared with the stored value: 1 > 0 passes, so an unmarked pixel becomes
    // 1.
    g_States.SetRenderState(eRenderState_StencilFunc, kCompareGreater);
    g_States.SetRenderState(eRenderState_StencilPass, kStencilReplace);
    g_States.SetRenderState(eRenderState_ColourWriteEnable, 0);
    g_States.SetRenderState(eRenderState_ZWriteEnable, 0);
    if (before.alphaTest == 0) AlphaTestAboveZero();
    FrameRectangle(float(frameWidth), float(frameHeight));
    // The text draws only where the frame marked.
    g_States.SetRenderState(eRenderState_StencilPass, kStencilIncrement);
    // Now 1 <= stored value is needed, so pixels outside the frame, at 0, are rejected. A glyph
    // raises its pixels from 1 to 2, and an overlapping glyph still passes there and raises them
    // to 3.
    g_States.SetRenderState(eRenderState_StencilFunc, kCompareLessEqual);
    g_States.SetRenderState(eRenderState_ColourWriteEnable, before.colourWrite);
    g_States.SetRenderState(eRenderState_ZWriteEnable, before.depthWrite);
    if (before.alphaTest == 0) {
      g_States.SetRenderState(eRenderState_AlphaTestEnable, 0);
      g_States.SetRenderState(eRenderState_AlphaRef, before.alphaRef);
      g_States.SetRenderState(eRenderState_AlphaFunc, before.alphaFunc);
    }
  }
  GR_StringList_Draw_IDEstyle(0, 0, &lines, item.characterSpacing, item.effects, item.sequenceText);
  if (clip) {
    // The frame's marks are cleared again, those the text raised above 1
    // included, so the stencil is left as the frame found it.
    if (before.alphaTest == 0) AlphaTestAboveZero();
    g_States.SetRenderState(eRenderState_StencilPass, kStencilZero);
    // With the reference still 1, stored values 1, 2, 3 and up all pass and become 0.
    g_States.SetRenderState(eRenderState_StencilFunc, kCompareLessEqual);
    g_States.SetRenderState(eRenderState_ColourWriteEnable, 0);
    g_States.SetRenderState(eRenderState_ZWriteEnable, 0);
    FrameRectangle(float(frameWidth), float(frameHeight));
    Apply(before);
  }
  return clip;
}

// The culling rectangle and the layer are ignored, so an element outside the view is still
// submitted.
void DrawLayerTextElement(const float*, CLayer*, CLayerElementBase* element) {
  const auto* e = static_cast<const CLayerTextElement*>(element);
  if (e == nullptr || e->m_pText == nullptr) return;
  // origin, scale, rotation, position: each only when it is not the identity.
  qjMatrix chain;
  bool any = false;
  // Each new step is multiplied on the right and so acts after the earlier ones. With origin 10,
  // scale 2 and position 100, a point at x = 15 goes to 5, then 10, then 110. The chain is both
  // input and output of Multiply, and it holds nothing until the first step is copied in.
  auto append = [&](const qjMatrix& m) {
    if (any) {
      qjMatrix::Multiply(&chain, &chain, &m);
    } else {
      chain = m;
      any = true;
    }
  };
  qjMatrix m;
  if (e->m_xorigin != 0 || e->m_yorigin != 0) {
    qjMatrix::SetIdentity(&m);
    m.m[12] = -e->m_xorigin;
    m.m[13] = -e->m_yorigin;
    append(m);
  }
  if (e->m_xscale != 1 || e->m_yscale != 1) {
    qjMatrix::SetIdentity(&m);
    m.m[0] = e->m_xscale;
    m.m[5] = e->m_yscale;
    append(m);
  }
  if (e->m_angle != 0) {
    qjMatrix::SetZRotation(&m, e->m_angle);
    append(m);
  }
  if (e->m_x != 0 || e->m_y != 0) {
    qjMatrix::SetIdentity(&m);
    m.m[12] = e->m_x;
    m.m[13] = e->m_y;
    append(m);
  }
  TextItem item;
  item.text = e->m_pText;
  item.font = e->m_fontIndex;
  item.colour = uint32_t(e->m_blend);
  item.alpha = e->m_alpha;
  // Fractions are dropped toward zero, so a frame 100.7 wide wraps and clips as 100.
  item.frameWidth = std::trunc(e->m_frameW);
  item.frameHeight = std::trunc(e->m_frameH);
  item.alignment = e->m_alignment;
  item.wrap = e->m_wrap;
  item.characterSpacing = e->m_charSpacing;
  item.lineSpacing = e->m_lineSpacing;
  // With every step an identity, the current world matrix already fits and is left alone.
  if (!any) {
    DrawTextItem(item);
    return;
  }
  qjMatrix saved;
  Graphics::GetMatrix(eMatrix_World, saved.m);
  qjMatrix world;
  // The element's chain acts first and the world matrix already in force after it, so the element
  // stays relative to whatever transform was set before.
  qjMatrix::Multiply(&world, &chain, &saved);
  Graphics::SetMatrix(eMatrix_World, world.m);
  // Put back also when a font's drawing raises.
  struct Restore {
    const qjMatrix& matrix;
    ~Restore() { Graphics::SetMatrix(eMatrix_World, matrix.m); }
  } restore{saved};
  DrawTextItem(item);
}
