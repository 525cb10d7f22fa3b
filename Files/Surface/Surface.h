// Surfaces: render targets scripts address by an integer id, each a colour
// texture of the texture table, optionally a depth texture, and a size. The
// application surface (g_ApplicationSurface) is one of them. Records keep
// their id while their textures come and go (resize, free-only); an id is
// never handed out again while a record holds it.
// Main thread only.
#pragma once

#include <cstdint>

#include "Files/Graphics/Texture.h"

class IBitmap;

struct RSurface {
  int32_t id = 0;
  int32_t texture = -1;       // colour texture id, -1 when none
  int32_t depthTexture = -1;  // -1 when the surface has no depth
  int32_t width = 0;
  int32_t height = 0;
};

// Whether new surfaces get a depth texture (true at start).
extern bool g_createsurfacedepthbuffers;

// Formats 6 and 9 to 15.
bool GR_Surface_Is_Format_Supported(int format);

// A new record (id < 0) or new textures for the record of `id`; the id, or
// -1 when the record is missing or a texture could not be made (a new record
// is then dropped again).
int GR_Surface_Create(int w, int h, int id, eTextureFormat format);
// The same with the textures marked special, in format r8 for kind 1, rg8
// for kind 2 and no named format (the back end's rgba8) for any other.
constexpr int kSurfaceKindR8 = 1;
constexpr int kSurfaceKindRG8 = 2;
int GR_Surface_Create_Special(int w, int h, int id, int kind);
bool GR_Surface_Exists(int id);
// One past the highest id in use (0 without surfaces): what surface handles
// are checked against.
int GR_Surface_IdBound();
RSurface* GR_Surface_Get(int id);  // null when absent
// The application surface answers the application size; -1 when absent.
int GR_Surface_Get_Width(int id);
int GR_Surface_Get_Height(int id);
int GR_Surface_Get_Texture(int id);  // -1 when absent
int GR_Surface_Get_Texture_Depth(int id);
bool GR_Surface_Has_Depth(int id);
eTextureFormat GR_Surface_Get_Format(int id);  // eTextureFormat_None when absent

// False (with the in-use script error) while the surface is a target or
// saved in the target stack; else new textures of the same format.
bool GR_Surface_Resize(int id, int w, int h);
// Frees the textures, keeping the record with no texture and size 0 x 0;
// a current target is reset first. False without a record.
bool GR_Texture_Free_Only(int id);
// Frees textures and record (a current target is reset first); the
// application surface only when `force`.
void GR_Surface_Free(int id, bool force);
// Every record; afterwards there is no application surface.
void GR_Surface_FreeAll();
// Number of live records.
int GR_Surface_Count();

// Drawing the colour texture; a missing surface draws nothing (false).
bool GR_Surface_DrawSimple(int id, float x, float y);
bool GR_Surface_Draw(int id, float x, float y, float xscale, float yscale, float angle, uint32_t colour,
                     float alpha);
bool GR_Surface_DrawStretched(int id, float x, float y, float w, float h, uint32_t colour, float alpha);
bool GR_Surface_DrawGeneral(int id, float left, float top, float w, float h, float x, float y, float xscale,
                            float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                            float alpha);
bool GR_Surface_DrawTiled(int id, float x, float y, float xscale, float yscale, bool tileH, bool tileV,
                          float areaLeft, float areaTop, float areaWidth, float areaHeight, uint32_t colour,
                          float alpha);
// Raises "Trying to use non-existing surface." for a missing surface.
bool QJKZL_draw_surface_part_ext(int id, float left, float top, float w, float h, float x, float y,
                                 float xscale, float yscale, uint32_t colour, float alpha);

// A 32-bit bitmap of the w x h rectangle of an rgba8 surface (the caller
// owns it); the part outside the surface is transparent black. Null without
// graphics, for a missing surface, another format or a rectangle of no
// pixels or too many bytes.
IBitmap* GR_Surface_Screenshot_Part(int id, int x, int y, int w, int h);
// Draws the placeholder image (a filled circle in the drawing colour on
// 64 x 64) into the sprite slot; -1 when no surface can be made the target.
int Surface_MakeSpritePlaceholder(int index);

// Installs the hooks of the lower modules (camera deaths, clears, the room
// drawing's stack depth and application surface, the sprites' placeholder
// image, the graphics reset's freeing of every surface).
void Surface_Init();
// Every record freed, targets and stack emptied, settings back (tests).
void Surface_Reset();
