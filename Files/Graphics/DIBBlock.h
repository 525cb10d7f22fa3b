// A bitmap's pixels in one memory-manager block laid out as a BMP file
// without its two signature bytes: a 52-byte header, then the pixel rows.
//
// Every block built or read here keeps its pixels at block + the offset field
// (52 for blocks built here), so a block handed from one bitmap to another
// keeps its pixels where they were.
#pragma once

#include <cstdint>

struct SDIB;  // an opaque DIB block

namespace DIB {

constexpr int kHeaderSize = 52;

// Offsets of the fields this module reads and writes.
constexpr int kTotalSize = 0;
constexpr int kPixelOffset = 8;
constexpr int kInfoSize = 12;
constexpr int kWidth = 16;
constexpr int kHeight = 20;
constexpr int kPlanes = 24;
constexpr int kBitsPerPixel = 26;
constexpr int kCompression = 28;

int32_t Read32(const SDIB* block, int at);
int Read16(const SDIB* block, int at);
void Write32(SDIB* block, int at, int32_t value);
void Write16(SDIB* block, int at, int value);

// Writes the header of an uncompressed top-down block with pixels at 52.
void WriteHeader(SDIB* block, int width, int height, int bitsPerPixel);
unsigned char* Pixels(SDIB* block);

}  // namespace DIB
