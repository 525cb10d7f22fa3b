// The sprite drawing built-ins' direct entries for compiled scripts. They
// take the sprite index without a reference check; a negative sub-image
// becomes self's image index.
#pragma once

#include <cstdint>

class CInstance;

void QJKZL_draw_self(CInstance* self);
void QJKZL_draw_sprite(CInstance* self, int sprite, float subimg, float x, float y);
void QJKZL_draw_sprite_ext(CInstance* self, int sprite, float subimg, float x, float y, float xscale,
                           float yscale, float angle, uint32_t colour, float alpha);
// Draws nothing for a sprite that is not a bitmap, without an error.
void QJKZL_draw_sprite_part(CInstance* self, int sprite, float subimg, float left, float top, float width,
                            float height, float x, float y);
