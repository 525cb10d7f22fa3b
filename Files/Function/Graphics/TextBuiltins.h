// The text built-ins' direct entries for compiled scripts. Each passes its
// typed arguments on unchanged with the same -1 defaults (font line height,
// no wrapping) as the built-in of the same name; the font is a plain index.
#pragma once

#include <cstdint>

void QJKZL_draw_set_font(int font);
void QJKZL_draw_set_halign(int halign);
void QJKZL_draw_set_valign(int valign);
void QJKZL_draw_text(float x, float y, const char* text);
void QJKZL_draw_text_transformed(float x, float y, const char* text, float xscale, float yscale, float angle);
void QJKZL_draw_text_color(float x, float y, const char* text, uint32_t c1, uint32_t c2, uint32_t c3,
                           uint32_t c4, float alpha);
void QJKZL_draw_text_transformed_color(float x, float y, const char* text, float xscale, float yscale,
                                       float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                                       float alpha);
void QJKZL_draw_text_ext_color(float x, float y, const char* text, int sep, int w, uint32_t c1, uint32_t c2,
                               uint32_t c3, uint32_t c4, float alpha);
void QJKZL_draw_text_ext_transformed_color(float x, float y, const char* text, int sep, int w, float xscale,
                                           float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3,
                                           uint32_t c4, float alpha);
