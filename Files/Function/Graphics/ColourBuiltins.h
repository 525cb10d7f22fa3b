// The colour built-ins' direct entries for compiled scripts: building a
// colour from its channels and taking one apart without the registry.
#pragma once

#include <cstdint>

// red + green * 256 + blue * 65536 in 32-bit arithmetic, nothing clamped.
int QJKZL_make_color_rgb(int red, int green, int blue);
// One channel, 0-255, of the colour's low 24 bits.
int QJKZL_color_get_red(int64_t colour);
int QJKZL_color_get_green(int64_t colour);
int QJKZL_color_get_blue(int64_t colour);
