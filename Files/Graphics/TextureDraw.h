// Textures and texture-page entries as textured quads in the vertex batch:
// whole images, with origin, scale and rotation, parts, parts with corner
// colours, free corners and tiling. Every image the runner draws goes through
// here. The id forms draw a whole texture of the table; the page-entry forms
// honour the image's trimming and sample its source rectangle. Angles are in
// radians. Draws only append vertices; the batch flushes.
// Main thread only.
#pragma once

#include <cstdint>

#include "Files/Graphics/TexturePageEntry.h"

// Tiling a page entry draws once while a 3-D camera is active; the camera
// module installs the test (none: 2-D).
using ActiveCameraIs3DTest = bool (*)();
void TextureDraw_SetCameraTest(ActiveCameraIs3DTest test);

// A back-end texture with explicit corners, texture coordinates and corner
// colours (top-left, top-right, bottom-right, bottom-left).
bool DrawIt_Color(void* texture, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                  float y4, float u0, float v0, float u1, float v1, uint32_t c1, uint32_t c2, uint32_t c3,
                  uint32_t c4);

bool GR_Texture_Draw_Simple(int id, float x, float y);
bool GR_Texture_Draw_Simple(QJTPageEntry* entry, float x, float y);
bool GR_Texture_Draw_Pos(QJTPageEntry* entry, float x1, float y1, float x2, float y2, float x3, float y3,
                         float x4, float y4, uint32_t colour, float alpha);
bool GR_Texture_Draw_Stretched(int id, float x, float y, float w, float h, uint32_t colour, float alpha);
bool GR_Texture_Draw(int id, float xorig, float yorig, float x, float y, float xscale, float yscale,
                     float angle, uint32_t colour, float alpha);
bool GR_Texture_Draw(QJTPageEntry* entry, float xorig, float yorig, float x, float y, float xscale,
                     float yscale, float angle, uint32_t colour, float alpha);
bool GR_Texture_Draw_Part(int id, float left, float top, float width, float height, float x, float y,
                          float xscale, float yscale, float angle, uint32_t colour, float alpha);
bool GR_Texture_Draw_Part(QJTPageEntry* entry, float left, float top, float width, float height, float x,
                          float y, float xscale, float yscale, float angle, uint32_t colour, float alpha);
bool GR_Texture_Draw_Part_Color(int id, float left, float top, float width, float height, float x, float y,
                                float xscale, float yscale, float angle, uint32_t c1, uint32_t c2,
                                uint32_t c3, uint32_t c4, float alpha);
bool GR_Texture_Draw_Part_Color(QJTPageEntry* entry, float left, float top, float width, float height,
                                float x, float y, float xscale, float yscale, float angle, uint32_t c1,
                                uint32_t c2, uint32_t c3, uint32_t c4, float alpha);
// Tiles over (left, top, width, height); one triangle fan per tile.
bool GR_Texture_Draw_Tiled(int id, float xorig, float yorig, float x, float y, float xscale, float yscale,
                           bool htiled, bool vtiled, float left, float top, float width, float height,
                           uint32_t colour, float alpha);
// Tiles over the room area being drawn (g_roomExtents); the area arguments are not read.
bool GR_Texture_Draw_Tiled(QJTPageEntry* entry, float xorig, float yorig, float x, float y, float xscale,
                           float yscale, bool htiled, bool vtiled, float left, float top, float width,
                           float height, uint32_t colour, float alpha);
