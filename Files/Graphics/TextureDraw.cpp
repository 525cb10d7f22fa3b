/*
 * Turns texture ids and page entries into textured quads. A draw finds its texture table entry,
 * works out four corners, a texture rectangle and four colour words, and writes vertices at
 * GR_Depth into room taken from the back end: single quads through QuadLane_Alloc, tiles through
 * Graphics::AllocVerts. Crop and texture sizes of zero can be repaired in the shared records
 * themselves, so a draw may change what later draws see. A false result means a missing texture or
 * a refused argument; when there is no vertex room, or nothing lies on the crop, the result is
 * still true.
 */
#include "Files/Graphics/TextureDraw.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Files/Graphics/ColourArrays.h"
#include "Files/Graphics/DrawPageLookup.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/QuadLane.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Graphics/TexturedQuad.h"
#include "Files/Graphics/Transforms3D.h"
#include "Files/Graphics/ViewArea.h"

namespace {

constexpr int kTriangleList = 4;
constexpr int kTriangleFan = 6;
constexpr int kTexturedLayout = 24;
// Angle threshold the two Part_Color draws hand to Place; the other draws use kRotationThreshold.
constexpr float kColourRotationThreshold = 0.0001f;

using QuadVertex = TexturedQuad::Vertex;
using TexturedQuad::Corners;
using TexturedQuad::kRotationThreshold;
using TexturedQuad::Place;
using TexturedQuad::TexRect;

// While null, tiled draws treat the camera as not 3D.
ActiveCameraIs3DTest g_cameraIs3D = nullptr;

// Without room the quad is dropped silently, so callers cannot tell it from a drawn one.
void EmitQuad(void* texture, const Corners& c, const TexRect& t, const uint32_t colours[4]) {
  void* room = QuadLane_Alloc(texture);
  if (room != nullptr) TexturedQuad::WriteList(static_cast<QuadVertex*>(room), c, t, GR_Depth, colours);
}

// Drawing code repairs a zero crop size in the entry itself.
void RepairCrop(QJTPageEntry* entry) {
  // GR_Texture_Draw_Part divides by the crop size, so this has to run before that. The entry must
  // not be null, which PageOf has already ruled out for its callers.
  if (entry->CropWidth == 0) entry->CropWidth = 1;
  if (entry->CropHeight == 0) entry->CropHeight = 1;
}

TexRect PageRect(const QJTPageEntry* entry, const TextureTableEntry* t) {
  return TexturedQuad::PageRect(entry, t->inverseTextureWidth, t->inverseTextureHeight);
}

TexRect WholeRect(const TextureTableEntry* t) {
  // An image may fill only part of its texture: 100 pixels wide with an inverse width of 1/128
  // ends at u = 0.78125, not 1.
  return TexRect{0, 0, float(t->width) * t->inverseTextureWidth, float(t->height) * t->inverseTextureHeight};
}

// The page of an entry as drawing looks it up (may lend a placeholder).
TextureTableEntry* PageOf(const QJTPageEntry* entry) {
  if (entry == nullptr) return nullptr;
  // The general lookup runs only when there is no drawable page.
  TextureTableEntry* page = GR_Texture_DrawablePage(entry->tp);
  return page != nullptr ? page : GR_Texture_Get(entry->tp, false, false, false, true);
}

// An id form draws only a texture that is there; never a placeholder.
TextureTableEntry* TextureOf(int id) {
  // Existence has to be asked first, since the lookup below may lend a placeholder.
  if (!GR_Texture_Exists(id, false, false, false, true)) return nullptr;
  return GR_Texture_Get(id, false, false, false, true);
}

// Own colour words: the alpha byte above the low 24 bits of each colour.
void OwnColours(const uint32_t in[4], uint32_t alphaByte, uint32_t out[4]) {
  uint32_t words[4];
  // The colour's own top byte is discarded: 0xFF123456 with alpha byte 0x80 becomes 0x80123456.
  for (int i = 0; i < 4; ++i) words[i] = (in[i] & 0xFFFFFFu) | (alphaByte << 24);
  MarkCorners(words, out);
}

// The part of a trimmed image that lies on the crop: the drawing point moved
// past a margin the part starts in, the offsets (i, k) into the crop and the
// clipped size. False when nothing of the part is on the crop.
struct PartOnCrop {
  // w and h are clipped on all four sides; width and height have lost only the left and top
  // margins.
  float x, y, i, k, w, h, width, height;
};
bool ClipPart(const QJTPageEntry* entry, float left, float top, float width, float height, float x, float y,
              float xscale, float yscale, float angle, PartOnCrop& out) {
  out.i = left - float(entry->XOffset);
  if (float(entry->XOffset) > left) {
    // With XOffset 10, left 0, width 30, xscale 2 and no rotation, the point moves right by 20,
    // the width drops to 20 and the crop is read from column 0.
    const float d = float(entry->XOffset) - left;
    x += std::cos(angle) * d * xscale;
    y -= std::sin(angle) * d * yscale;
    width -= d;
    out.i = 0;
  }
  out.k = top - float(entry->YOffset);
  if (float(entry->YOffset) > top) {
    const float e = float(entry->YOffset) - top;
    x += std::sin(angle) * e * xscale;
    y += std::cos(angle) * e * yscale;
    height -= e;
    out.k = 0;
  }
  // Clips at the far edges: with i = 8, a width of 30 and a crop 32 wide, 24 pixels remain. A part
  // starting past the crop gets a negative size (i = 50 on a crop of 40 gives -10), which the
  // final test turns into false.
  out.w = float(entry->CropWidth) < out.i + width ? float(entry->CropWidth) - out.i : width;
  out.h = float(entry->CropHeight) < out.k + height ? float(entry->CropHeight) - out.k : height;
  out.x = x;
  out.y = y;
  out.width = width;
  out.height = height;
  return out.w > 0 && out.h > 0;
}

// Tile positions are whole pixels worked out in 64 bits and walked in
// doubles: with ints a tile wider than 2^31 pixels wrapped to a negative
// step, and with floats a one-pixel step stopped counting far from the
// origin; either way the walk never ended. Positions are kept within reach of
// exact doubles, far beyond any view.
constexpr double kFarthestPixel = 1e15;

// More quads than one tiled draw may ask for; exact in a double and, six
// vertices each, in 64 bits.
constexpr double kMostTiledQuads = 1e15;

double WithinReach(double at) {
  // NaN fails both comparisons and comes back as NaN, so code converting to an integer must rule
  // it out first.
  return at < -kFarthestPixel ? -kFarthestPixel : at > kFarthestPixel ? kFarthestPixel : at;
}

// `at` rounded to the nearest whole pixel (halves away from zero); NaN as 0.
int64_t WholePixel(float at) { return std::isnan(at) ? 0 : int64_t(std::round(WithinReach(double(at)))); }

// The first tile position at or before `low` on the grid through `at`.
double TileStart(float at, int64_t step, double low) {
  // Moves the grid origin into (-step, 0], whatever the sign of the position: 130 with step 50
  // leaves 30 and gives -20. The step must be at least 1, or the remainder divides by zero.
  const int64_t i = WholePixel(at);
  const int64_t r = i % step;
  const int64_t base = r > 0 ? r - step : r;
  if (double(base + step) >= low) return double(base);
  // Jumps straight to the tile before low instead of stepping there. From base -20 with step 50
  // and low 100, j is 3 and the start is 80, whose tile covers 100. A low exactly on the grid
  // starts one tile earlier.
  const double j = std::ceil((low - double(base)) / double(step));
  return double(base) + (j - 1) * double(step);
}

}  // namespace

void TextureDraw_SetCameraTest(ActiveCameraIs3DTest test) { g_cameraIs3D = test; }

bool DrawIt_Color(void* texture, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                  float y4, float u0, float v0, float u1, float v1, uint32_t c1, uint32_t c2, uint32_t c3,
                  uint32_t c4) {
  // Corners run top left, top right, bottom right, bottom left for an upright quad. The colour
  // words are used as given, alpha included, and the texture is not looked up.
  const Corners c{{x1, x2, x3, x4}, {y1, y2, y3, y4}};
  const uint32_t colours[4] = {c1, c2, c3, c4};
  EmitQuad(texture, c, TexRect{u0, v0, u1, v1}, colours);
  return true;
}

bool GR_Texture_Draw_Simple(int id, float x, float y) {
  TextureTableEntry* t = TextureOf(id);
  if (t == nullptr) return false;
  const Corners c = Place(x, y, 0, 0, float(t->width), float(t->height), 0, kRotationThreshold);
  EmitQuad(t->texture, c, WholeRect(t), Graphics::GetColourArray(0xFFFFFFFFu, GR_Draw_Get_Alpha()));
  return true;
}

bool GR_Texture_Draw_Simple(QJTPageEntry* entry, float x, float y) {
  TextureTableEntry* t = PageOf(entry);
  if (t == nullptr) return false;
  RepairCrop(entry);
  // The offsets put the trimmed crop back where it sat in the full image: XOffset 5 drawn at x =
  // 100 starts at 105.
  const Corners c = Place(x + float(entry->XOffset), y + float(entry->YOffset), 0, 0, float(entry->CropWidth),
                          float(entry->CropHeight), 0, kRotationThreshold);
  EmitQuad(t->texture, c, PageRect(entry, t), Graphics::GetColourArray(0xFFFFFFFFu, GR_Draw_Get_Alpha()));
  return true;
}

bool GR_Texture_Draw_Pos(QJTPageEntry* entry, float x1, float y1, float x2, float y2, float x3, float y3,
                         float x4, float y4, uint32_t colour, float alpha) {
  TextureTableEntry* t = PageOf(entry);
  if (t == nullptr) return false;
  // The four points take the crop itself; the entry's trim offsets play no part here.
  const Corners c{{x1, x2, x3, x4}, {y1, y2, y3, y4}};
  EmitQuad(t->texture, c, PageRect(entry, t), Graphics::GetColourArray(colour, alpha));
  return true;
}

bool GR_Texture_Draw_Stretched(int id, float x, float y, float w, float h, uint32_t colour, float alpha) {
  TextureTableEntry* t = TextureOf(id);
  if (t == nullptr) return false;
  // One word serves all corners, with the colour's top byte replaced by the alpha.
  const uint32_t word = (colour & 0xFFFFFFu) | (AlphaByteTruncated(alpha) << 24);
  const uint32_t colours[4] = {word, word, word, word};
  EmitQuad(t->texture, Place(x, y, 0, 0, w, h, 0, kRotationThreshold), WholeRect(t), colours);
  return true;
}

bool GR_Texture_Draw(int id, float xorig, float yorig, float x, float y, float xscale, float yscale,
                     float angle, uint32_t colour, float alpha) {
  TextureTableEntry* t = TextureOf(id);
  if (t == nullptr) return false;
  // Size and inverse size must change together, 0.125 being 1/8. The values stay in the table, so
  // later draws of this id see an 8 x 8 texture.
  if (t->width == 0 || t->height == 0) {
    t->width = t->height = t->textureWidth = t->textureHeight = 8;
    t->inverseTextureWidth = t->inverseTextureHeight = 0.125f;
  }
  // Corners are relative to the origin, which lands on (x, y): xorig 16, scale 2 and a width of 32
  // span -32 to 32 around x.
  const float lx0 = -xorig * xscale;
  const float ly0 = -yorig * yscale;
  const Corners c = Place(x, y, lx0, ly0, lx0 + float(t->width) * xscale, ly0 + float(t->height) * yscale,
                          angle, kRotationThreshold);
  EmitQuad(t->texture, c, WholeRect(t), Graphics::GetColourArray(colour, alpha));
  return true;
}

bool GR_Texture_Draw(QJTPageEntry* entry, float xorig, float yorig, float x, float y, float xscale,
                     float yscale, float angle, uint32_t colour, float alpha) {
  TextureTableEntry* t = PageOf(entry);
  if (t == nullptr) return false;
  const uint32_t* colours = Graphics::GetColourArray(colour, alpha);
  RepairCrop(entry);
  void* room = QuadLane_Alloc(t->texture);
  if (room != nullptr)
    TexturedQuad::WriteEntryOnPage(static_cast<QuadVertex*>(room), entry, xorig, yorig, x, y, xscale, yscale,
                                   angle, kRotationThreshold, t->inverseTextureWidth, t->inverseTextureHeight,
                                   GR_Depth, colours);
  return true;
}

bool GR_Texture_Draw_Part(int id, float left, float top, float width, float height, float x, float y,
                          float xscale, float yscale, float angle, uint32_t colour, float alpha) {
  TextureTableEntry* t = TextureOf(id);
  if (t == nullptr) return false;
  // The part's top left corner sits at (x, y) and is the point it turns about, as there is no
  // origin argument.
  const Corners c = Place(x, y, 0, 0, width * xscale, height * yscale, angle, kRotationThreshold);
  // Pixels to texture coordinates: left 32 and width 16 with an inverse width of 1/64 give 0.5 to
  // 0.75. The part is not clipped to the image here, unlike in the entry form.
  const TexRect r{left * t->inverseTextureWidth, top * t->inverseTextureHeight,
                  (left + width) * t->inverseTextureWidth, (top + height) * t->inverseTextureHeight};
  EmitQuad(t->texture, c, r, Graphics::GetColourArray(colour, alpha));
  return true;
}

bool GR_Texture_Draw_Part(QJTPageEntry* entry, float left, float top, float width, float height, float x,
                          float y, float xscale, float yscale, float angle, uint32_t colour, float alpha) {
  TextureTableEntry* t = PageOf(entry);
  if (t == nullptr) return false;
  const uint32_t* colours = Graphics::GetColourArray(colour, alpha);
  RepairCrop(entry);
  PartOnCrop p;
  // The texture was found, so a part wholly in the trimmed margin counts as drawn.
  if (!ClipPart(entry, left, top, width, height, x, y, xscale, yscale, angle, p)) return true;
  const Corners c = Place(p.x, p.y, 0, 0, p.w * xscale, p.h * yscale, angle, kRotationThreshold);
  // Source pixels per image pixel, for pages stored scaled.
  const float rx = float(entry->w) / float(entry->CropWidth);
  const float ry = float(entry->h) / float(entry->CropHeight);
  // Crop offsets are scaled before the page position is added: with w 50 for a crop of 100, rx is
  // 0.5 and i = 20 starts 10 page pixels in.
  const TexRect r{(float(entry->x) + p.i * rx) * t->inverseTextureWidth,
                  (float(entry->y) + p.k * ry) * t->inverseTextureHeight,
                  (float(entry->x) + (p.i + p.w) * rx) * t->inverseTextureWidth,
                  (float(entry->y) + (p.k + p.h) * ry) * t->inverseTextureHeight};
  EmitQuad(t->texture, c, r, colours);
  return true;
}

bool GR_Texture_Draw_Part_Color(int id, float left, float top, float width, float height, float x, float y,
                                float xscale, float yscale, float angle, uint32_t c1, uint32_t c2,
                                uint32_t c3, uint32_t c4, float alpha) {
  TextureTableEntry* t = TextureOf(id);
  if (t == nullptr) return false;
  const uint32_t in[4] = {c1, c2, c3, c4};
  uint32_t colours[4];
  // The entry form takes its alpha byte from AlphaByteRounded instead, so sharing one helper could
  // change how either blends.
  OwnColours(in, AlphaByteTruncated(alpha), colours);
  const Corners c = Place(x, y, 0, 0, width * xscale, height * yscale, angle, kColourRotationThreshold);
  const TexRect r{left * t->inverseTextureWidth, top * t->inverseTextureHeight,
                  (left + width) * t->inverseTextureWidth, (top + height) * t->inverseTextureHeight};
  EmitQuad(t->texture, c, r, colours);
  return true;
}

bool GR_Texture_Draw_Part_Color(QJTPageEntry* entry, float left, float top, float width, float height,
                                float x, float y, float xscale, float yscale, float angle, uint32_t c1,
                                uint32_t c2, uint32_t c3, uint32_t c4, float alpha) {
  TextureTableEntry* t = PageOf(entry);
  if (t == nullptr) return false;
  const uint32_t in[4] = {c1, c2, c3, c4};
  uint32_t colours[4];
  OwnColours(in, AlphaByteRounded(alpha), colours);
  RepairCrop(entry);
  PartOnCrop p;
  if (!ClipPart(entry, left, top, width, height, x, y, xscale, yscale, angle, p)) return true;
  const Corners c = Place(p.x, p.y, 0, 0, p.w * xscale, p.h * yscale, angle, kColourRotationThreshold);
  const TexRect r{(float(entry->x) + p.i) * t->inverseTextureWidth,
                  (float(entry->y) + p.k) * t->inverseTextureHeight,
                  (float(entry->x) + p.i + p.w) * t->inverseTextureWidth,
                  (float(entry->y) + p.k + p.h) * t->inverseTextureHeight};
  EmitQuad(t->texture, c, r, colours);
  return true;
}

bool GR_Texture_Draw_Tiled(int id, float xorig, float yorig, float x, float y, float xscale, float yscale,
                           bool htiled, bool vtiled, float left, float top, float width, float height,
                           uint32_t colour, float alpha) {
  TextureTableEntry* t = TextureOf(id);
  if (t == nullptr) return false;
  const float twf = float(t->width) * xscale;
  const float thf = float(t->height) * yscale;
  // Written as negated comparisons so that NaN is refused too. Negative scales also end here,
  // which leaves both steps at 1 or more.
  if (!(twf >= 1.0f) || !(thf >= 1.0f)) return false;  // a tile below one pixel
  // The step drops the fraction but the quad keeps it: an image 43 wide at scale 0.25 is 10.75
  // wide and repeats every 10 pixels, so neighbours overlap slightly.
  const auto tw = int64_t(WithinReach(double(twf)));
  const auto th = int64_t(WithinReach(double(thf)));
  const uint32_t in[4] = {colour, colour, colour, colour};
  uint32_t colours[4];
  OwnColours(in, AlphaByteRounded(alpha), colours);
  const float lx0 = -xorig * xscale;
  const float ly0 = -yorig * yscale;
  const float lx1 = lx0 + float(t->width) * xscale;
  const float ly1 = ly0 + float(t->height) * yscale;
  const TexRect r = WholeRect(t);
  const double left64 = WithinReach(double(left)), top64 = WithinReach(double(top));
  // Added as doubles and then clamped, so an infinite area still gives the loops a finite end.
  const double right = WithinReach(double(left) + double(width));
  const double bottom = WithinReach(double(top) + double(height));
  const double columnStart = htiled ? TileStart(x, tw, left64) : double(WholePixel(x));
  const double rowStart = vtiled ? TileStart(y, th, top64) : double(WholePixel(y));
  // Ends because the step is at least 1 and doubles count whole pixels exactly at this distance. A
  // NaN bound fails the test and draws nothing.
  for (double px = columnStart; px < right; px += double(tw)) {
    for (double py = rowStart; py < bottom; py += double(th)) {
      // Each tile is a fan of its own with four vertices; a tile that gets no room is skipped and
      // the walk goes on.
      auto* v = static_cast<QuadVertex*>(Graphics::AllocVerts(kTriangleFan, t->texture, kTexturedLayout, 4));
      const Corners c = Place(float(px), float(py), lx0, ly0, lx1, ly1, 0, kRotationThreshold);
      if (v != nullptr)
        for (int k = 0; k < 4; ++k) v[k] = TexturedQuad::Corner(c, k, r, GR_Depth, colours);
      // An untiled axis gets one pass, and only if its position lies before the right or bottom
      // edge.
      if (!vtiled) break;
    }
    if (!htiled) break;
  }
  return true;
}

// The area arguments are unnamed because this form fills the room extents instead.
bool GR_Texture_Draw_Tiled(QJTPageEntry* entry, float xorig, float yorig, float x, float y, float xscale,
                           float yscale, bool htiled, bool vtiled, float, float, float, float,
                           uint32_t colour, float alpha) {
  // The scales end up in the steps divided by below, so values near zero are refused for both
  // signs.
  if (entry == nullptr || std::fabs(xscale) < 0.0001f || std::fabs(yscale) < 0.0001f) return false;
  TextureTableEntry* t = PageOf(entry);
  if (t == nullptr) return false;
  // Under a 3D camera the image is drawn once, through the ordinary entry draw.
  if (g_cameraIs3D != nullptr && g_cameraIs3D()) htiled = vtiled = false;
  if (!htiled && !vtiled) return GR_Texture_Draw(entry, xorig, yorig, x, y, xscale, yscale, 0, colour, alpha);

  // Steps use the untrimmed size, so trimmed margins remain as gaps between tiles. The absolute
  // value keeps the walk going right and down for mirrored images.
  const float tw = float(entry->ow) * std::fabs(xscale);
  const float th = float(entry->oh) * std::fabs(yscale);
  // An image without an untrimmed size has no step to tile by, and a step
  // past the float range cannot be counted.
  if (!(tw > 0.0f) || !(th > 0.0f) || !std::isfinite(tw) || !std::isfinite(th)) return true;
  const float left = g_roomExtents[0], top = g_roomExtents[1];
  const float right = g_roomExtents[2], bottom = g_roomExtents[3];
  float spanX = tw, spanY = th;
  if (htiled) {
    // Enough tiles to cover the room plus two spare, since the start may lie almost two tiles
    // before its edge. For a room from 100 to 740 and tw 64 this is about 12.98 tiles, cut to 12
    // below, or 768 pixels.
    spanX = ((tw - 1 + (right - left)) / tw + 2) * tw;
    // Keeps the grid's phase but starts before the left edge: with left 100 and tw 64, x = 300
    // becomes 44 and x = 50 becomes -14. Twelve tiles from -14 reach 754, past the right edge at
    // 740.
    x = std::fmod(x - left, tw) + left - tw;
  }
  if (vtiled) {
    spanY = ((th - 1 + (bottom - top)) / th + 2) * th;
    y = std::fmod(y - top, th) + top - th;
  }
  // Counted in doubles: a span that is not a number, or a count of quads no
  // frame could ever request, tiles nothing.
  const double columnCount = std::trunc(double(spanX / tw));
  const double rowCount = std::trunc(double(spanY / th));
  // Must precede the integer conversions, which are undefined for NaN or values out of range. An
  // untiled axis has a span of one step and so a count of 1.
  if (!(columnCount >= 1.0) || !(rowCount >= 1.0) || !(columnCount * rowCount <= kMostTiledQuads))
    return true;
  const auto columns = int64_t(columnCount);
  const auto rows = int64_t(rowCount);

  const uint32_t* colours = Graphics::GetColourArray(colour, alpha);
  // These keep the sign of the scale, so a negative one mirrors the quad by extending it left of
  // or above its position.
  const float qw = float(entry->CropWidth) * xscale;
  const float qh = float(entry->CropHeight) * yscale;
  const TexRect r = PageRect(entry, t);
  const int maximum = Graphics::GetMaxDynamicVertexCount();
  int64_t remaining = columns * rows * 6;
  int64_t column = 0, row = 0;
  while (remaining > 0) {
    int64_t n = std::min<int64_t>(remaining, maximum);
    // Batches hold whole quads only: a maximum of 1000 vertices is cut to 996, or 166 quads.
    if (n > 6) n -= n % 6;
    auto* v =
        static_cast<QuadVertex*>(Graphics::AllocVerts(kTriangleList, t->texture, kTexturedLayout, int(n)));
    // Gives up on the remaining tiles; batches already filled stay.
    if (v == nullptr) return true;
    for (int64_t q = 0; q < n / 6; ++q) {
      // Positions come from the tile's index rather than a running sum, so rounding errors do not
      // build up across the room.
      const float px = float(entry->XOffset) * std::fabs(xscale) + x + float(column) * tw;
      const float py = float(entry->YOffset) * std::fabs(yscale) + y + float(row) * th;
      const Corners c{{px, px + qw, px + qw, px}, {py, py, py + qh, py + qh}};
      TexturedQuad::Write(v + 6 * q, c, r, GR_Depth, colours, TexturedQuad::kTiledOrder);
      // Column and row live outside the batch loop, so a batch may end in mid-row and the next one
      // carries on from there.
      if (++column == columns) {
        column = 0;
        ++row;
      }
    }
    remaining -= n;
  }
  return true;
}
