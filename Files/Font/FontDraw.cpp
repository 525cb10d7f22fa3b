// One line of text drawn with a font: a textured quad per glyph into the
// vertex batch (bitmap and FreeType fonts) or a sprite frame per glyph
// (sprite fonts), the pen moved by kerning and advances.
#include <cmath>

#include "Files/Font/Font.h"
#include "Files/Font/TextCodes.h"
#include "Files/Graphics/ColourArrays.h"
#include "Files/Graphics/ColourConversions.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/TextureDraw.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Graphics/Transforms3D.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteTable.h"

namespace {

constexpr int kTriangleList = 4;
constexpr int kTexturedLayout = 24;
// In degrees: Draw_String_Transformed treats smaller angles as no rotation.
constexpr float kRotationThreshold = 0.001f;
using text_codes::kPi;
using text_codes::kSpace;

// Written straight into batch memory, so field order and size matter: three floats, a packed
// colour and two floats make 24 bytes.
struct QuadVertex {
  float x, y, z;
  uint32_t colour;
  float u, v;
};
static_assert(sizeof(QuadVertex) == 24, "the textured layout");

// Corners run top-left, top-right, bottom-right, bottom-left, the same order as the colours c1 to
// c4.
struct Quad {
  float x[4];
  float y[4];
};

// The texture the glyph images lie on, null when there is none to draw from.
TextureTableEntry* FontTexture(const CFontKZ& font) {
  const int id = font.TextureId();
  if (id < 0) return nullptr;
  TextureTableEntry* entry = GR_Texture_Get(id, false, false, false, true);
  // With null the callers draw no quads but still move the pen.
  return entry != nullptr && entry->texture != nullptr ? entry : nullptr;
}

void CornerColours(uint32_t colour, float alpha, uint32_t out[4]) {
  // The alpha byte is ORed into the top byte, so `colour` must arrive with that byte clear:
  // 0x0000FF with alpha byte 0x80 gives 0x800000FF.
  const uint32_t k = colour | AlphaByteTruncated(alpha) << 24;
  const uint32_t in[4] = {k, k, k, k};
  MarkCorners(in, out);
}

// `w` is the vertical texture coordinate, since `v` already names the vertex.
void PutVertex(QuadVertex* v, float x, float y, float z, uint32_t colour, float u, float w) {
  v->x = x;
  v->y = y;
  v->z = z;
  v->colour = colour;
  v->u = u;
  v->v = w;
}

// How far a distance-field image starts left of and above the glyph's normal offset; 0 for
// ordinary glyphs.
float Spread(const CFontKZ& font) { return font.sdfEnabled ? float(font.sdfSpread) : 0.0f; }

// What every glyph quad of one string shares. Glyphs rendered on the way
// land in the same texture, so it is looked up once.
struct GlyphQuads {
  GlyphQuads(const CFontKZ& font, uint32_t colour, float alpha)
      : spread(Spread(font)), border(font.glyphBorder), texture(FontTexture(font)) {
    CornerColours(colour, alpha, colours);
    const QJTPageEntry* e = font.texturePageEntry;
    // Without a page entry, glyph positions count from the texture's own corner.
    if (e != nullptr) {
      pageX = e->x;
      pageY = e->y;
      uvBorder = font.glyphBorder;
    }
  }
  // The glyph's image window with its 1-pixel frame and the font's border.
  void UV(const QJGlyph2* g, float uv[4]) const {
    // Needs a texture, which callers test first. A glyph at x 20, 10 wide, on a page part at 100
    // with no border spans 119 to 131 before scaling to 0..1. The results are left, top, right,
    // bottom.
    const float left = float(pageX + g->x - 1), top = float(pageY + g->y - 1);
    uv[0] = (left - uvBorder) * texture->inverseTextureWidth;
    uv[1] = (top - uvBorder) * texture->inverseTextureHeight;
    uv[2] = (left + float(g->w) + 2 + uvBorder) * texture->inverseTextureWidth;
    uv[3] = (top + float(g->h) + 2 + uvBorder) * texture->inverseTextureHeight;
  }
  uint32_t colours[4];
  float spread;
  float border;
  const TextureTableEntry* texture;
  int pageX = 0, pageY = 0;  // the font's place on its texture page
  float uvBorder = 0;
};

// The glyph quads of one string written straight into the vertex batch. Room
// for the rest of the string is reserved at the first quad, so the batch is
// asked once per string rather than once per glyph; what is left is given
// back before a glyph is rendered into the cache (rendering may flush the
// batch, which would draw the unwritten room) and when the string ends.
class QuadStream {
 public:
  // The string's corner colours and depth are read once.
  QuadStream(CFontKZ& font, const GlyphQuads& quads)
      : m_font(font),
        m_texture(quads.texture),
        m_z(GR_Depth),
        m_c0(quads.colours[0]),
        m_c1(quads.colours[1]),
        m_c2(quads.colours[2]),
        m_c3(quads.colours[3]) {}
  // Covers the early returns too: whichever way a drawing method leaves, unwritten room goes back
  // to the batch.
  ~QuadStream() { Release(); }
  // A copy would give the same room back twice.
  QuadStream(const QuadStream&) = delete;
  QuadStream& operator=(const QuadStream&) = delete;

  // The glyph of `*p` as GetGlyph(ch, true) gives it.
  QJGlyph2* Glyph(const uint32_t* p) {
    // Release runs only when the glyph has to be rendered. The next Put then finds nothing left
    // and reserves again.
    return m_font.GetGlyphToDraw(int(*p), [this] { Release(); });
  }

  // False when the batch has no room: the rest of the string is not drawn.
  // `p` is the glyph's character in the string (bounds what is reserved).
  bool Put(const uint32_t* p, const Quad& q, const float uv[4]) {
    // Nothing is left before the first quad, after a Release, and when a long string has used up
    // its reservation.
    if (m_left == 0 && !Reserve(p)) return false;
    QuadVertex* v = m_room;
    PutVertex(v + 0, q.x[0], q.y[0], m_z, m_c0, uv[0], uv[1]);
    PutVertex(v + 1, q.x[1], q.y[1], m_z, m_c1, uv[2], uv[1]);
    PutVertex(v + 2, q.x[2], q.y[2], m_z, m_c2, uv[2], uv[3]);
    // The second triangle repeats corners 2 and 0, so the quad is drawn as 0-1-2 and 2-3-0.
    PutVertex(v + 3, q.x[2], q.y[2], m_z, m_c2, uv[2], uv[3]);
    PutVertex(v + 4, q.x[3], q.y[3], m_z, m_c3, uv[0], uv[3]);
    PutVertex(v + 5, q.x[0], q.y[0], m_z, m_c0, uv[0], uv[1]);
    m_room += kQuadVertices;
    --m_left;
    return true;
  }

 private:
  // A string at most this many glyphs long is reserved for whole.
  static constexpr int kMostQuads = 256;
  static constexpr int kQuadVertices = 6;  // two triangles

  // Counts characters from `p` to the end of the string, at most 256. In a string of 300 drawn
  // glyphs the first call reserves 256 quads and the second 44. `p` is never at the terminator, so
  // at least one quad is asked for. Characters without an image use none of the room, which is why
  // some may be left over.
  bool Reserve(const uint32_t* p) {
    int quads = 0;
    while (quads < kMostQuads && p[quads] != 0) ++quads;
    m_room = static_cast<QuadVertex*>(
        Graphics::AllocVerts(kTriangleList, m_texture->texture, kTexturedLayout, quads * kQuadVertices));
    m_left = m_room != nullptr ? quads : 0;
    return m_room != nullptr;
  }
  void Release() {
    // Put fills the block from the front, so what goes back is its unwritten end.
    if (m_left > 0) Graphics::FreeVerts(m_left * kQuadVertices);
    // `m_room` is left stale; a zero count makes Put reserve before using it again.
    m_left = 0;
  }

  CFontKZ& m_font;
  const TextureTableEntry* m_texture;
  const float m_z;
  const uint32_t m_c0, m_c1, m_c2, m_c3;
  QuadVertex* m_room = nullptr;
  int m_left = 0;  // quads reserved and not written
};

Quad AxisQuad(float left, float top, float right, float bottom) {
  return Quad{{left, right, right, left}, {top, top, bottom, bottom}};
}

// The kerning move of a glyph after `previous` (null: none).
float Kerning(const QJGlyph2* previous, const QJGlyph2* glyph) {
  // The pairs belong to the right-hand glyph and are searched by the left-hand one's code. That is
  // the code of the glyph drawn, so after a missing character it is the replacement's. The amount
  // is unscaled; callers multiply it.
  if (previous == nullptr || glyph->kerningCount <= 0) return 0;
  const QJKerningPair* pair = glyph->FindPair(previous->ch);
  return pair != nullptr ? float(pair->amount) : 0.0f;
}

// Rotation by `a` radians, counter-clockwise on screen.
struct Rotation {
  float cs, sn;
  void Apply(float u, float v, float& x, float& y) const {
    // Screen y grows downwards, hence the signs: a quarter turn (cs 0, sn 1) takes (10, 0) to (0,
    // -10), straight up.
    x = u * cs + v * sn;
    y = -u * sn + v * cs;
  }
};

}  // namespace

void CFontKZ::Draw_String(float x, float y, const uint32_t* str, uint32_t colour, float alpha) {
  if (str == nullptr) return;
  // Lifts the whole line by the scaled ascender offset, for sprite and texture fonts alike.
  const float y0 = y - float(ascenderOffset) * scaleY;
  if (spriteIndex >= 0) {
    CSprite* sprite = Sprite_Data(spriteIndex);
    if (sprite == nullptr) return;
    float pen = x;
    for (const uint32_t* p = str; *p != 0; ++p) {
      const QJGlyph2* g = GetGlyph(int(*p), true);
      if (g == nullptr) continue;
      // A space only moves the pen: the one the sprite constructor adds may have a frame number
      // past the sprite's last frame.
      if (*p != kSpace)
        sprite->Draw(float(g->w), pen + float(g->offset) * scaleX, y0 + float(g->yoffset) * scaleY, scaleX,
                     scaleY, 0, colour, alpha);
      pen += float(g->shift) * scaleX;
    }
    return;
  }
  const GlyphQuads quads(*this, colour, alpha);
  const float s = quads.spread, border = quads.border;
  const TextureTableEntry* t = quads.texture;
  // One stream serves the whole string, and its destructor returns the unused room on every way
  // out of the method.
  QuadStream stream(*this, quads);
  float pen = x;
  // Without a kerning move the pen stays put (adding 0 x scale changes it
  // only when the scale is not finite).
  const bool finiteScale = std::isfinite(scaleX);
  const QJGlyph2* previous = nullptr;
  for (const uint32_t* p = str; *p != 0; ++p) {
    QJGlyph2* g = stream.Glyph(p);
    if (g == nullptr) {
      // A character without a glyph breaks the kerning chain, so its neighbours are not kerned
      // against each other.
      previous = nullptr;
      continue;
    }
    const float kerning = Kerning(previous, g);
    if (kerning != 0 || !finiteScale) pen += kerning * scaleX;
    // Blank glyphs and a missing texture skip only the quad; the advance below still applies.
    if (t != nullptr && g->w * g->h > 0) {
      // Steps back by the spread and by the 1-pixel frame, the frame unscaled. With pen 100,
      // offset 2, spread 8 and scale 1, left is 93, and a glyph 20 wide ends at 115 without a
      // border.
      const float left = (float(g->offset) - s) * scaleX + pen - 1;
      const float top = (float(g->yoffset) - s) * scaleY + y0 - 1;
      float uv[4];
      quads.UV(g, uv);
      const Quad q = AxisQuad(left - border, top - border, left + border + float(g->w + 2) * scaleX,
                              top + border + float(g->h + 2) * scaleY);
      // The batch has no room; later glyphs would fail in the same way, so the string ends here.
      if (!stream.Put(p, q, uv)) return;
    }
    pen += float(g->shift) * scaleX;
    previous = g;
  }
}

// Differs from Draw_String in its spacing and vertical placement: `y` is moved only when
// `baseline` is set, and characters without a glyph still take charSpacing.
void CFontKZ::Draw_String_IDEstyle(float x, float y, const uint32_t* str, uint32_t colour, float alpha,
                                   float charSpacing, float wordSpacing, bool baseline) {
  if (str == nullptr) return;
  // With line height 20, ascender offset 2 and ascender 14 the line moves down 4 units before
  // scaling.
  if (baseline) y += float(lineHeight - ascenderOffset - ascender) * scaleY;
  float pen = x;
  if (spriteIndex >= 0) {
    CSprite* sprite = Sprite_Data(spriteIndex);
    if (sprite == nullptr) return;
    for (const uint32_t* p = str; *p != 0; ++p) {
      const QJGlyph2* g = GetGlyph(int(*p), true);
      if (g != nullptr) {
        // The scaled sprite origin is added to the position here, which Draw_String does not do.
        if (*p != kSpace)
          sprite->Draw(float(g->w), pen + float(sprite->i_xorigin) * scaleX + float(g->offset) * scaleX,
                       y + float(sprite->i_yorigin) * scaleY + float(g->yoffset) * scaleY, scaleX, scaleY, 0,
                       colour, alpha);
        pen += float(g->shift) * scaleX;
      }
      pen += charSpacing;
    }
    return;
  }
  const GlyphQuads quads(*this, colour, alpha);
  const float s = quads.spread, border = quads.border;
  const TextureTableEntry* t = quads.texture;
  QuadStream stream(*this, quads);
  const QJGlyph2* previous = nullptr;
  for (const uint32_t* p = str; *p != 0; ++p) {
    QJGlyph2* g = stream.Glyph(p);
    if (g != nullptr) {
      pen += Kerning(previous, g) * scaleX;
      if (t != nullptr && g->w * g->h > 0) {
        const float left = (float(g->offset) - s) * scaleX + pen - 1;
        const float top = y - 1 - s + float(g->yoffset);
        float uv[4];
        quads.UV(g, uv);
        const Quad q = AxisQuad(left - border, top - border, left + border + float(g->w + 2) * scaleX,
                                top + border + float(g->h + 2) * scaleY);
        if (!stream.Put(p, q, uv)) return;
      }
      pen += float(g->shift) * scaleX;
    }
    // Null after a character without a glyph, so kerning does not reach across the gap.
    previous = g;
    // The spacings are not scaled. A space with advance 5, charSpacing 1 and wordSpacing 4 moves
    // the pen 10 in all at scale 1.
    pen += charSpacing + (*p == kSpace ? wordSpacing : 0.0f);
  }
}

// The scales passed in replace the font's own scaleX and scaleY. Every step of the pen goes
// through the rotation, so the line runs along the turned baseline.
void CFontKZ::Draw_String_Transformed(float x, float y, const uint32_t* str, float xscale, float yscale,
                                      float angle, uint32_t colour, float alpha) {
  if (str == nullptr) return;
  // Tiny angles use exactly 1 and 0 for cosine and sine and take the axis-aligned quad path below.
  const bool rotated = std::fabs(angle) >= kRotationThreshold;
  const float a = angle * kPi / 180.0f;
  const Rotation r{rotated ? std::cos(a) : 1.0f, rotated ? std::sin(a) : 0.0f};
  float penX = x, penY = y;
  {
    float dx, dy;
    // The ascender offset is turned with the text, so the lift is at right angles to the baseline
    // rather than straight up the screen.
    r.Apply(0, -float(ascenderOffset) * yscale, dx, dy);
    penX += dx;
    penY += dy;
  }
  if (spriteIndex >= 0) {
    CSprite* sprite = Sprite_Data(spriteIndex);
    if (sprite == nullptr) return;
    if (rotated) {
      float dx, dy;
      r.Apply(float(sprite->i_xorigin) * xscale, float(sprite->i_yorigin) * xscale, dx, dy);
      penX += dx;
      penY += dy;
    }
    for (const uint32_t* p = str; *p != 0; ++p) {
      const QJGlyph2* g = GetGlyph(int(*p), true);
      if (g == nullptr) continue;
      if (*p != kSpace) {
        float dx, dy;
        r.Apply(float(g->offset) * xscale, float(g->yoffset) * yscale, dx, dy);
        sprite->Draw(float(g->w), penX + dx, penY + dy, xscale, yscale, angle, colour, alpha);
      }
      float ax, ay;
      // The advance lies along the baseline: at 90 degrees a scaled shift of 10 lowers penY by 10
      // and leaves penX in place, up to rounding.
      r.Apply(float(g->shift) * xscale, 0, ax, ay);
      penX += ax;
      penY += ay;
    }
    return;
  }
  const GlyphQuads quads(*this, colour, alpha);
  const float s = quads.spread, border = quads.border;
  const TextureTableEntry* t = quads.texture;
  QuadStream stream(*this, quads);
  const QJGlyph2* previous = nullptr;
  for (const uint32_t* p = str; *p != 0; ++p) {
    QJGlyph2* g = stream.Glyph(p);
    if (g == nullptr) continue;  // the previous glyph stays the kerning partner
    float kx, ky;
    // Kerning is turned like the advance; without a pair the move is zero.
    r.Apply(Kerning(previous, g) * xscale, 0, kx, ky);
    penX += kx;
    penY += ky;
    if (t != nullptr && g->w * g->h > 0) {
      float uv[4];
      quads.UV(g, uv);
      const float W = float(g->w + 2) * xscale, H = float(g->h + 2) * yscale;
      Quad q;
      if (!rotated) {
        // Here the 1-pixel frame is scaled along with the offset, unlike in Draw_String.
        const float left = (float(g->offset) - 1 - s) * xscale + penX,
                    top = (float(g->yoffset) - 1 - s) * yscale + penY;
        q = AxisQuad(left - border, top - border, left + border + W, top + border + H);
      } else {
        float px, py;
        // Turns the image's top-left corner about the pen; the four corners are then placed from
        // that point.
        r.Apply((float(g->offset) - 1 - s) * xscale, (float(g->yoffset) - 1 - s) * yscale, px, py);
        px += penX;
        py += penY;
        // Corner offsets before rotation, in the order Quad expects.
        const float lu[4] = {0, W, W, 0}, lv[4] = {0, 0, H, H};
        for (int i = 0; i < 4; ++i) {
          float dx, dy;
          r.Apply(lu[i], lv[i], dx, dy);
          const float b = i < 2 ? -border : border;
          q.x[i] = px + dx + b;
          q.y[i] = py + dy + b;
        }
      }
      if (!stream.Put(p, q, uv)) return;
    }
    float ax, ay;
    r.Apply(float(g->shift) * xscale, 0, ax, ay);
    penX += ax;
    penY += ay;
    previous = g;
  }
}

namespace {

// Colours of a glyph spanning [p, p + advance] of a string T wide.
void GradientCorners(uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float p, float advance, float total,
                     uint32_t out[4]) {
  // Start and end of the glyph as fractions of the string: 20 with advance 10 in a width of 100
  // gives 0.2 and 0.3. A zero width would divide by zero, so such a string takes the left-hand
  // colours throughout.
  const float t0 = total != 0 ? p / total : 0, t1 = total != 0 ? (p + advance) / total : 0;
  out[0] = GR_Color_Merge(c1, c2, t0);
  out[1] = GR_Color_Merge(c1, c2, t1);
  // The bottom edge blends from c4 on the left to c3 on the right.
  out[2] = GR_Color_Merge(c4, c3, t1);
  out[3] = GR_Color_Merge(c4, c3, t0);
}

// Sums advances without kerning, because the position handed to GradientCorners leaves kerning out
// as well.
float GradientWidth(CFontKZ& font, const uint32_t* str) {
  float w = 0;
  for (const uint32_t* p = str; *p != 0; ++p)
    w = text_codes::TruncFloat(w + float(font.GetShift(int(*p))) * font.scaleX);
  return w;
}

}  // namespace

// Each glyph gets its own corner colours from its place in the string, so glyphs are drawn one
// call at a time instead of through a QuadStream.
void CFontKZ::Draw_String_Color(float x, float y, const uint32_t* str, uint32_t c1, uint32_t c2, uint32_t c3,
                                uint32_t c4, float alpha) {
  if (str == nullptr) return;
  const float total = GradientWidth(*this, str), y0 = y - float(ascenderOffset) * scaleY, s = Spread(*this);
  CSprite* sprite = spriteIndex >= 0 ? Sprite_Data(spriteIndex) : nullptr;
  // A sprite font whose sprite is gone draws nothing; otherwise a null `sprite` below would be
  // taken for a texture font.
  if (spriteIndex >= 0 && sprite == nullptr) return;
  float pen = x, p = 0;
  const QJGlyph2* previous = nullptr;
  for (const uint32_t* c = str; *c != 0; ++c) {
    // May render into the cache at once: no batch room is held here that would have to be given
    // back first.
    QJGlyph2* g = GetGlyph(int(*c), true);
    if (g == nullptr) continue;
    const float advance = float(g->shift) * scaleX;
    uint32_t k[4];
    GradientCorners(c1, c2, c3, c4, p, advance, total, k);
    if (sprite != nullptr) {
      // DrawGeneral gets the pen less the scaled origin, while Draw_String hands its position to
      // Draw without that step.
      if (*c != kSpace)
        sprite->DrawGeneral(float(g->w), 0, 0, float(sprite->i_width), float(sprite->i_height),
                            pen - float(sprite->i_xorigin) * scaleX + float(g->offset) * scaleX,
                            y0 - float(sprite->i_yorigin) * scaleY + float(g->yoffset) * scaleY, scaleX,
                            scaleY, 0, k[0], k[1], k[2], k[3], alpha);
    } else {
      pen += Kerning(previous, g) * scaleX;
      if (g->w * g->h > 0) {
        const float gx = pen + float(g->offset) - s - 1, gy = y0 + float(g->yoffset) - 1 - s;
        // The page entry is preferred and the font's own texture used only without one. The part
        // includes the 1-pixel frame: a glyph at 20, 30 sized 10 x 12 is taken from 19, 29 at 12 x
        // 14.
        if (texturePageEntry != nullptr)
          GR_Texture_Draw_Part_Color(texturePageEntry, float(g->x - 1), float(g->y - 1), float(g->w + 2),
                                     float(g->h + 2), gx, gy, scaleX, scaleY, 0, k[0], k[1], k[2], k[3],
                                     alpha);
        else if (ownTexture >= 0)
          GR_Texture_Draw_Part_Color(ownTexture, float(g->x - 1), float(g->y - 1), float(g->w + 2),
                                     float(g->h + 2), gx, gy, 1, 1, 0, k[0], k[1], k[2], k[3], alpha);
      }
      previous = g;
    }
    // The pen has kerning in it and `p` has not, so the two part after the first kerned pair.
    pen += advance;
    p += advance;
  }
}

void CFontKZ::Draw_String_Transformed_Color(float x, float y, const uint32_t* str, float xscale, float yscale,
                                            float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                                            float alpha) {
  if (str == nullptr) return;
  const float a = angle * kPi / 180.0f, total = GradientWidth(*this, str), s = Spread(*this);
  // No threshold here: every angle, zero included, goes through cosine and sine.
  const Rotation r{std::cos(a), std::sin(a)};
  float penX, penY;
  r.Apply(0, -float(ascenderOffset) * yscale, penX, penY);
  penX += x;
  penY += y;
  CSprite* sprite = spriteIndex >= 0 ? Sprite_Data(spriteIndex) : nullptr;
  if (spriteIndex >= 0 && sprite == nullptr) return;
  if (sprite != nullptr) {
    float dx, dy;
    r.Apply(float(sprite->i_xorigin) * xscale, float(sprite->i_yorigin) * xscale, dx, dy);
    penX -= dx;
    penY -= dy;
  }
  float p = 0;
  const QJGlyph2* previous = nullptr;
  for (const uint32_t* c = str; *c != 0; ++c) {
    QJGlyph2* g = GetGlyph(int(*c), true);
    if (g == nullptr) continue;
    const float advance = float(g->shift) * xscale;
    uint32_t k[4];
    GradientCorners(c1, c2, c3, c4, p, advance, total, k);
    if (sprite != nullptr) {
      if (*c != kSpace) {
        float dx, dy;
        r.Apply(float(g->offset) * xscale, float(g->yoffset) * yscale, dx, dy);
        // The sprite call takes `angle` in degrees as the caller gave it; the texture calls below
        // take `a`, the same angle in radians.
        sprite->DrawGeneral(float(g->w), 0, 0, float(sprite->i_width), float(sprite->i_height), penX + dx,
                            penY + dy, xscale, yscale, angle, k[0], k[1], k[2], k[3], alpha);
        p += advance;
      }
    } else {
      float kx, ky;
      r.Apply(Kerning(previous, g) * xscale, 0, kx, ky);
      penX += kx;
      penY += ky;
      if (g->w * g->h > 0) {
        float dx, dy;
        // Offset, frame and spread are scaled and then turned, so the image keeps its place
        // relative to the slanted baseline.
        r.Apply((float(g->offset) - 1 - s) * xscale, (float(g->yoffset) - 1 - s) * yscale, dx, dy);
        if (texturePageEntry != nullptr)
          GR_Texture_Draw_Part_Color(texturePageEntry, float(g->x - 1), float(g->y - 1), float(g->w + 2),
                                     float(g->h + 2), penX + dx, penY + dy, xscale, yscale, a, k[0], k[1],
                                     k[2], k[3], alpha);
        else if (ownTexture >= 0)
          GR_Texture_Draw_Part_Color(ownTexture, float(g->x - 1), float(g->y - 1), float(g->w + 2),
                                     float(g->h + 2), penX + dx, penY + dy, xscale, yscale, a, k[0], k[1],
                                     k[2], k[3], alpha);
      }
      previous = g;
      p += advance;
    }
    float ax, ay;
    // The pen moves along the turned baseline by the same advance the gradient used for this
    // glyph.
    r.Apply(advance, 0, ax, ay);
    penX += ax;
    penY += ay;
  }
}
