// The direct entry compiled scripts take a sprite frame's texture by.
#pragma once

struct RValue;

// result becomes the frame's texture handle (a pointer value; -1 for vector
// and skeleton sprites, with their errors). The sprite index is taken
// without a reference check; a missing sprite raises "Trying to get texture
// from non-existing sprite.".
void QJKZL_sprite_get_texture(RValue& result, int sprite, float subimg);
