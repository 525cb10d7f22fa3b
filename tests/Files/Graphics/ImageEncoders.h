// Test-side encoders that build image files in memory, so the decoders are
// checked against independently produced data rather than stored blobs.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

using Bytes = std::vector<unsigned char>;

// RGBA pixels with their size.
struct Image {
  int width = 0;
  int height = 0;
  Bytes rgba;
};

// Random pixels with runs, repeats and small steps, so every QOI operation
// kind occurs.
Image MakeVariedImage(int width, int height, std::mt19937& random);

// PNG ----------------------------------------------------------------------------
struct PNGSpec {
  int width = 1;
  int height = 1;
  int colourType = 6;  // PNG_COLOR_TYPE_*
  int bitDepth = 8;
  bool interlaced = false;
  Bytes samples;       // packed rows as libpng expects them for the type and depth
  Bytes palette;       // RGB triples
  Bytes transparency;  // tRNS alpha values (palette images)
};
Bytes EncodePNG(const PNGSpec& spec);
Bytes EncodeRGBAPNG(const Image& image);

// JPEG (libjpeg): components 1 (grey), 3 (RGB) or 4 (CMYK, stored as is) -----------
Bytes EncodeJPEG(int width, int height, int components, const Bytes& samples, int quality,
                 bool progressive = false);

// GIF (giflib): one frame of palette indexes; transparentIndex -1 writes no
// graphic-control block. localMap puts the palette on the frame instead of the screen.
struct GIFSpec {
  int width = 1;
  int height = 1;
  Bytes indexes;
  Bytes palette;  // RGB triples, a power of two entries
  int transparentIndex = -1;
  bool localMap = false;
  int frameWidth = -1;  // -1: the screen size
  int frameHeight = -1;
};
Bytes EncodeGIF(const GIFSpec& spec);

// The engine's QOI variant, built from its operation table ----------------------
// Plain "fioq" file; `choices` picks among the valid encodings of each pixel.
Bytes EncodeQOIF(const Image& image, std::mt19937& choices);
// The same packed as "2zoq".
Bytes PackQOIF(const Bytes& plain);

// DDS header (128 bytes, or 148 with a DX10 header) followed by a payload.
struct DDSSpec {
  uint32_t headerSize = 124;
  uint32_t height = 4, width = 4, mipCount = 1;
  uint32_t pixelFormatSize = 32, pixelFormatFlags = 4;
  uint32_t fourCC = 0x35545844;  // "DXT5"
  uint32_t dxgiFormat = 98;      // written when fourCC is "DX10"
  uint32_t extra1 = 0, extra2 = 0;
  Bytes payload;
};
Bytes EncodeDDS(const DDSSpec& spec);
