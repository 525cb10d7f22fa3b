// Drawing surfaces: each form resolves the surface to its colour texture and
// draws it like any texture of the table.
#include "Files/Code/ScriptError.h"
#include "Files/Graphics/TextureDraw.h"
#include "Files/Surface/Surface.h"

namespace {

// Callers pass angles in degrees, while the texture drawing below gets them multiplied by this: 90
// becomes about 1.5708.
constexpr float kRadiansPerDegree = 0.017453292f;

}  // namespace

bool GR_Surface_DrawSimple(int id, float x, float y) {
  // The id is -1 both for a missing surface and for a record whose textures were freed, so either
  // case draws nothing and answers false.
  const int texture = GR_Surface_Get_Texture(id);
  return texture >= 0 && GR_Texture_Draw_Simple(texture, x, y);
}

bool GR_Surface_Draw(int id, float x, float y, float xscale, float yscale, float angle, uint32_t colour,
                     float alpha) {
  const int texture = GR_Surface_Get_Texture(id);
  return texture >= 0 &&
         GR_Texture_Draw(texture, 0, 0, x, y, xscale, yscale, angle * kRadiansPerDegree, colour, alpha);
}

bool GR_Surface_DrawStretched(int id, float x, float y, float w, float h, uint32_t colour, float alpha) {
  // The record itself is needed here, not just its texture, because the scales are worked out from
  // its width and height.
  const RSurface* surface = GR_Surface_Get(id);
  if (surface == nullptr || surface->texture < 0) return false;
  // The surface's size is a divisor below, and a record that has lost its textures is 0 x 0. An
  // empty or negative destination draws nothing.
  if (w <= 0 || h <= 0 || surface->width <= 0 || surface->height <= 0) return false;
  // The wanted size becomes a scale per axis: a 64 x 64 surface drawn into 128 x 32 gets scales 2
  // and 0.5.
  return GR_Texture_Draw(surface->texture, 0, 0, x, y, w / float(surface->width), h / float(surface->height),
                         0, colour, alpha);
}

bool QJKZL_draw_surface_part_ext(int id, float left, float top, float w, float h, float x, float y,
                                 float xscale, float yscale, uint32_t colour, float alpha) {
  const int texture = GR_Surface_Get_Texture(id);
  // Unlike the other forms in these functions, a surface without a texture raises a script error
  // here, besides answering false.
  if (texture < 0) {
    QJError("Trying to use non-existing surface.");
    return false;
  }
  return GR_Texture_Draw_Part(texture, left, top, w, h, x, y, xscale, yscale, 0, colour, alpha);
}

bool GR_Surface_DrawGeneral(int id, float left, float top, float w, float h, float x, float y, float xscale,
                            float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                            float alpha) {
  const int texture = GR_Surface_Get_Texture(id);
  // The four colours are handed on in the order given, and the one alpha applies to the whole
  // call.
  return texture >= 0 && GR_Texture_Draw_Part_Color(texture, left, top, w, h, x, y, xscale, yscale,
                                                    angle * kRadiansPerDegree, c1, c2, c3, c4, alpha);
}

bool GR_Surface_DrawTiled(int id, float x, float y, float xscale, float yscale, bool tileH, bool tileV,
                          float areaLeft, float areaTop, float areaWidth, float areaHeight, uint32_t colour,
                          float alpha) {
  const int texture = GR_Surface_Get_Texture(id);
  return texture >= 0 && GR_Texture_Draw_Tiled(texture, 0, 0, x, y, xscale, yscale, tileH, tileV, areaLeft,
                                               areaTop, areaWidth, areaHeight, colour, alpha);
}
