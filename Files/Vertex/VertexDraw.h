// Freezing and submitting vertex buffers. An unfrozen buffer is copied into
// the vertex batch (split into chunks the batch takes for the list types); a
// frozen one is drawn at once from its OpenGL buffer object. Main thread only.
#pragma once

#include <cstdint>

struct Buffer_Vertex;

// Uploads the data into a new GPU buffer and marks the buffer frozen: 0. On
// failure (no buffer objects) the buffer stays unfrozen: -1.
int _FreezeBuffer(Buffer_Vertex& buffer);

// Draws `count` vertices (negative: all) from vertex `first` of the buffer of
// slot `index` as primitive `type` (kPrimPointList ... kPrimTriangleFan).
// `texture` is -1 (none), a texture id or a page-entry handle of the texture
// table; any other value raises "vertex_submit: trying to use a texture that
// does not exist". A slot outside the table or empty raises "Vertex Submit
// being passed an invalid buffer index"; a buffer without a registered data
// format raises "vertex_submit: vertex format invalid". A bad type or a
// negative first vertex draws nothing.
void QJKZL_Vertex_Submit(int index, int type, int64_t texture, int first, int count);
