// Decoding of PVRTC1 block data (2 or 4 bits per pixel, with or without alpha)
// into 8-bit RGBA, rows from the top. Block data only: callers read the
// container around it.
#pragma once

#include <cstddef>
#include <cstdint>

// Bytes of block data a width x height picture needs (0 when the size is not
// a power of two on each side). Below the format's minimum block grid (2 x 2
// blocks) the data still holds the whole minimum grid.
size_t PVRTC_PayloadSize(int width, int height, bool twoBitsPerPixel);

// Decodes a width x height picture from size bytes of block data into rgba
// (width * height * 4 bytes). False, with rgba untouched, when the size is not
// a power of two on each side or the data is shorter than PVRTC_PayloadSize.
bool PVRTC_Decode(const uint8_t* blocks, size_t size, int width, int height, bool twoBitsPerPixel,
                  uint8_t* rgba);
