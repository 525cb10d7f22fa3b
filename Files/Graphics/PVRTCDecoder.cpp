// A PVRTC1 picture is two low-resolution colour images (A and B, one texel per
// block) bilinearly upscaled, blended per pixel by a 2-bit weight. Blocks are
// stored in Morton order; each 64-bit block holds 32 bits of weights followed
// by 32 bits of colour (A in bits 1-15, B in bits 16-31, a mode flag in bit 0).
#include "Files/Graphics/PVRTCDecoder.h"

#include <algorithm>
#include <vector>

namespace {

// Colours held as 5-bit red, green, blue and 4-bit alpha.
struct Colour {
  int c[4];
};

struct Block {
  uint32_t weights;  // modulation bits
  Colour a, b;
  bool modeFlag;
  int interpolation;  // 2-bit blocks: 0 direct, 1 both ways, 2 horizontal, 3 vertical
};

int Log2(int v) {
  int n = 0;
  while ((1 << n) < v) ++n;
  return n;
}

bool PowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

// Morton index with y in the lowest bit; the longer side's extra bits go on top.
uint32_t MortonIndex(int x, int y, int xBits, int yBits) {
  const int shared = std::min(xBits, yBits);
  uint32_t index = 0;
  for (int i = 0; i < shared; ++i) {
    index |= uint32_t((y >> i) & 1) << (2 * i);
    index |= uint32_t((x >> i) & 1) << (2 * i + 1);
  }
  const uint32_t rest = xBits > yBits ? uint32_t(x >> shared) : uint32_t(y >> shared);
  return index | rest << (2 * shared);
}

// Colour A: opaque RGB 5-5-4, or alpha 3 with RGB 4-4-3; bits widened by repeating their top.
Colour ColourA(uint32_t c) {
  if (c & 0x8000u)
    return {{int((c >> 10) & 0x1f), int((c >> 5) & 0x1f), int((c & 0x1e) | ((c >> 4) & 1)), 0xf}};
  const int r = int((c >> 8) & 0xf), g = int((c >> 4) & 0xf), b = int((c >> 1) & 0x7);
  return {{r << 1 | r >> 3, g << 1 | g >> 3, b << 2 | b >> 1, int((c >> 12) & 7) << 1}};
}

// Colour B: opaque RGB 5-5-5, or alpha 3 with RGB 4-4-4.
Colour ColourB(uint32_t c) {
  c >>= 16;
  if (c & 0x8000u) return {{int((c >> 10) & 0x1f), int((c >> 5) & 0x1f), int(c & 0x1f), 0xf}};
  const int r = int((c >> 8) & 0xf), g = int((c >> 4) & 0xf), b = int(c & 0xf);
  return {{r << 1 | r >> 3, g << 1 | g >> 3, b << 1 | b >> 3, int((c >> 12) & 7) << 1}};
}

Block ReadBlock(const uint8_t* p, bool twoBit) {
  Block block{};
  block.weights = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  const uint32_t colour = uint32_t(p[4]) | uint32_t(p[5]) << 8 | uint32_t(p[6]) << 16 | uint32_t(p[7]) << 24;
  block.a = ColourA(colour);
  block.b = ColourB(colour);
  block.modeFlag = (colour & 1) != 0;
  if (twoBit && block.modeFlag) {
    // Half the pixels (a checkerboard) store 2-bit weights; the first one keeps
    // only its high bit, its low bit choosing between averaging both ways and
    // averaging one way. In the one-way case the centre pixel (bits 20-21)
    // gives up its low bit to say which way.
    uint32_t w = block.weights;
    block.interpolation = 1;
    if (w & 1u) {
      block.interpolation = (w & (1u << 20)) ? 3 : 2;
      w = (w & ~(1u << 20)) | ((w >> 1) & (1u << 20));
    }
    w = (w & ~1u) | ((w >> 1) & 1u);
    block.weights = w;
  }
  return block;
}

class Picture {
 public:
  Picture(const uint8_t* data, int width, int height, bool twoBit)
      : twoBit_(twoBit),
        blockWidth_(twoBit ? 8 : 4),
        blocksX_(std::max(width / blockWidth_, 2)),
        blocksY_(std::max(height / 4, 2)),
        blocks_(size_t(blocksX_) * size_t(blocksY_)) {
    const int xBits = Log2(blocksX_), yBits = Log2(blocksY_);
    for (int by = 0; by < blocksY_; ++by)
      for (int bx = 0; bx < blocksX_; ++bx)
        blocks_[size_t(by) * size_t(blocksX_) + size_t(bx)] =
            ReadBlock(data + size_t(MortonIndex(bx, by, xBits, yBits)) * 8, twoBit);
  }

  // Decodes row y (its first `width` pixels) into out.
  void Row(int y, int width, uint8_t* out) const {
    if (twoBit_)
      RowAt<8>(y, width, out);
    else
      RowAt<4>(y, width, out);
  }

 private:
  // Row with the block width known to the compiler: the hot loop.
  template <int kBlockWidth>
  void RowAt(int y, int width, uint8_t* out) const {
    constexpr int kShift = kBlockWidth == 8 ? 1 : 0, kBlockShift = kBlockWidth == 8 ? 3 : 2;
    // Colour texels sit at block centres. Blend each block column's two
    // texels around this row first, then pairs of columns per pixel. Sides
    // are powers of two, so wrapping is a mask.
    const int fy = (y - 2) & (blocksY_ * 4 - 1);
    const int by0 = fy >> 2, by1 = (by0 + 1) & (blocksY_ - 1), wy = fy & 3;
    std::vector<int> columns(size_t(blocksX_) * 8);
    for (int bx = 0; bx < blocksX_; ++bx) {
      const Block& top = At(bx, by0);
      const Block& bottom = At(bx, by1);
      int* column = &columns[size_t(bx) * 8];
      for (int c = 0; c < 4; ++c) {
        column[c] = (4 - wy) * top.a.c[c] + wy * bottom.a.c[c];
        column[4 + c] = (4 - wy) * top.b.c[c] + wy * bottom.b.c[c];
      }
    }
    // The sums carry 4 (4-bit blocks) or 5 (2-bit blocks) extra fraction bits;
    // widen 5-bit colour and 4-bit alpha to 8 bits by repeating their top bits.
    for (int x = 0; x < width; ++x, out += 4) {
      const int fx = (x - kBlockWidth / 2) & (blocksX_ * kBlockWidth - 1);
      const int bx0 = fx >> kBlockShift, bx1 = (bx0 + 1) & (blocksX_ - 1);
      const int wx = fx & (kBlockWidth - 1);
      const int* left = &columns[size_t(bx0) * 8];
      const int* right = &columns[size_t(bx1) * 8];
      bool punchThrough = false;
      const int weight = Weight(x, y, &punchThrough);
      for (int c = 0; c < 4; ++c) {
        const int a = (kBlockWidth - wx) * left[c] + wx * right[c];
        const int b = (kBlockWidth - wx) * left[4 + c] + wx * right[4 + c];
        const int a8 =
            c < 3 ? (a >> (6 + kShift)) + (a >> (1 + kShift)) : (a >> (4 + kShift)) + (a >> kShift);
        const int b8 =
            c < 3 ? (b >> (6 + kShift)) + (b >> (1 + kShift)) : (b >> (4 + kShift)) + (b >> kShift);
        out[c] = uint8_t((a8 * (8 - weight) + b8 * weight) >> 3);  // all terms non-negative
      }
      if (punchThrough) out[3] = 0;
    }
  }

  const Block& At(int bx, int by) const { return blocks_[size_t(by) * size_t(blocksX_) + size_t(bx)]; }

  // The stored 2-bit code of pixel (x, y) of a 2-bit picture, wrapping at the edges.
  int StoredCode(int x, int y) const {
    const int fullWidth = blocksX_ * 8, fullHeight = blocksY_ * 4;
    x = (x + fullWidth) % fullWidth;
    y = (y + fullHeight) % fullHeight;
    const Block& block = At(x / 8, y / 4);
    const int lx = x % 8, ly = y % 4;
    if (!block.modeFlag) return (block.weights >> (ly * 8 + lx)) & 1 ? 3 : 0;
    return int((block.weights >> (2 * ((ly * 8 + lx) / 2))) & 3);
  }

  // The pixel's weight of colour B in eighths.
  int Weight(int x, int y, bool* punchThrough) const {
    static constexpr int kEighths[4] = {0, 3, 5, 8};
    if (!twoBit_) {
      const Block& block = At(x >> 2, y >> 2);
      const int code = int((block.weights >> (2 * ((y & 3) * 4 + (x & 3)))) & 3);
      if (!block.modeFlag) return kEighths[code];
      *punchThrough = code == 2;
      return code == 0 ? 0 : (code == 3 ? 8 : 4);
    }
    const Block& block = At(x / 8, y / 4);
    if (!block.modeFlag || ((x ^ y) & 1) == 0) return kEighths[StoredCode(x, y)];
    auto at = [&](int dx, int dy) { return kEighths[StoredCode(x + dx, y + dy)]; };
    switch (block.interpolation) {
      case 2:
        return (at(-1, 0) + at(1, 0) + 1) / 2;
      case 3:
        return (at(0, -1) + at(0, 1) + 1) / 2;
      default:
        return (at(-1, 0) + at(1, 0) + at(0, -1) + at(0, 1) + 2) / 4;
    }
  }

  bool twoBit_;
  int blockWidth_, blocksX_, blocksY_;
  std::vector<Block> blocks_;
};

}  // namespace

size_t PVRTC_PayloadSize(int width, int height, bool twoBitsPerPixel) {
  if (!PowerOfTwo(width) || !PowerOfTwo(height)) return 0;
  const size_t blocksX = size_t(std::max(width / (twoBitsPerPixel ? 8 : 4), 2));
  const size_t blocksY = size_t(std::max(height / 4, 2));
  return blocksX * blocksY * 8;
}

bool PVRTC_Decode(const uint8_t* blocks, size_t size, int width, int height, bool twoBitsPerPixel,
                  uint8_t* rgba) {
  const size_t needed = PVRTC_PayloadSize(width, height, twoBitsPerPixel);
  if (needed == 0 || blocks == nullptr || rgba == nullptr || size < needed) return false;
  const Picture picture(blocks, width, height, twoBitsPerPixel);
  for (int y = 0; y < height; ++y) picture.Row(y, width, rgba + size_t(y) * size_t(width) * 4);
  return true;
}
