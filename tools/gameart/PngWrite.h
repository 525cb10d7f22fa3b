#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/gameart/Canvas.h"

namespace gameart {

// Encodes the canvas as an RGBA PNG. The bytes depend only on the pixels (no
// time or text chunks), so the same picture always gives the same file.
std::vector<uint8_t> EncodePng(const Canvas& canvas);

// Decodes an RGBA PNG written by EncodePng (for tests and the preview tool);
// false when the bytes are not one.
bool DecodePng(const std::vector<uint8_t>& bytes, Canvas& canvas);

// Halves the canvas `times` times, averaging 2 x 2 blocks.
Canvas Downscale(const Canvas& canvas, int times);

}  // namespace gameart
