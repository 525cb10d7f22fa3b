// Primitives scripts build vertex by vertex: begun with a primitive type and
// a texture, filled with up to 1001 vertices (later ones are dropped without
// a message), and handed to the vertex batch in one piece when ended. Main
// thread only.
#pragma once

#include <cstdint>

constexpr int kMaxPrimVertices = 1001;
constexpr const char* kIllegalTextureMessage = "Illegal texture supplied.";

// Starts a primitive of `type` (ePrimType) on a texture id, a page-entry
// handle (GR_Texture_Handle: u and v are then remapped into the entry) or -1
// (none). False for any other number: the caller raises
// kIllegalTextureMessage; the primitive then collects untextured.
bool GR_Draw_Primitive_Begin(int type, int64_t texture);
void GR_Draw_Vertex(float x, float y);
// Colour in the script layout with an alpha of 0-1.
void GR_Draw_Vertex_Color(float x, float y, uint32_t colour, float alpha);
void GR_Draw_Vertex_Texture(float x, float y, float u, float v);
void GR_Draw_Vertex_Texture_Color(float x, float y, float u, float v, uint32_t colour, float alpha);
// Submits every collected vertex when they make at least one whole
// primitive of the type; nothing otherwise.
void GR_Draw_Primitive_End();
