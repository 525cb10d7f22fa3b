#include <gtest/gtest.h>

#include "DecodedPixels.h"
#include "Files/Graphics/ImageDecode.h"
#include "ImageEncoders.h"

namespace {

Bytes FourColours() { return {10, 20, 30, 200, 0, 0, 0, 200, 0, 90, 60, 30}; }

Pixels Decode(const Bytes& file, int* w, int* h, bool bleed) {
  return Pixels(ReadGIFFile(file.data(), int(file.size()), w, h, false, bleed));
}

TEST(GIFDecoder, WithoutGraphicControlEveryPixelIsOpaque) {
  GIFSpec spec{2, 2, {0, 1, 2, 3}, FourColours()};
  Bytes file = EncodeGIF(spec);
  int w = 0, h = 0;
  Pixels pixels = Decode(file, &w, &h, false);
  ASSERT_TRUE(pixels);
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 2);
  EXPECT_EQ(Bytes(pixels.get(), pixels.get() + 16),
            Bytes({10, 20, 30, 255, 200, 0, 0, 255, 0, 200, 0, 255, 90, 60, 30, 255}));
}

TEST(GIFDecoder, TransparentIndexAndLocalColourMap) {
  GIFSpec spec{2, 1, {1, 2}, FourColours(), 1, true};
  Bytes file = EncodeGIF(spec);
  int w = 0, h = 0;
  Pixels pixels = Decode(file, &w, &h, false);
  ASSERT_TRUE(pixels);
  EXPECT_EQ(Bytes(pixels.get(), pixels.get() + 8), Bytes({200, 0, 0, 0, 0, 200, 0, 255}));
}

TEST(GIFDecoder, BleedGivesTransparentPixelsTheMeanOfOpaqueNeighbours) {
  // 3 x 2: a transparent pixel at (1,0) between two opaque colours, and a
  // transparent corner whose only opaque neighbours are below and beside it.
  GIFSpec spec{3, 2, {0, 3, 1, 3, 2, 2}, FourColours(), 3};
  Bytes file = EncodeGIF(spec);
  int w = 0, h = 0;
  Pixels pixels = Decode(file, &w, &h, true);
  ASSERT_TRUE(pixels);
  const unsigned char* p = pixels.get();
  // (1,0): neighbours (0,0)=c0, (2,0)=c1, (1,1)=c2, (2,1)=c2 -> mean per channel
  EXPECT_EQ(Bytes(p + 4, p + 8),
            Bytes({(10 + 200 + 0 + 0) / 4, (20 + 0 + 200 + 200) / 4, (30 + 0 + 0 + 0) / 4, 0}));
  // (0,1): neighbours (0,0)=c0, (1,1)=c2, (1,0) is transparent
  EXPECT_EQ(Bytes(p + 12, p + 16), Bytes({(10 + 0) / 2, (20 + 200) / 2, (30 + 0) / 2, 0}));
  Pixels plain = Decode(file, &w, &h, false);
  EXPECT_EQ(Bytes(plain.get() + 4, plain.get() + 8), Bytes({90, 60, 30, 0}));
}

TEST(GIFDecoder, RefusesFramesSmallerThanTheScreenAndBrokenFiles) {
  GIFSpec small{4, 4, Bytes(4, 1), FourColours()};
  small.frameWidth = 2;
  small.frameHeight = 2;
  Bytes file = EncodeGIF(small);
  int w = 0, h = 0;
  EXPECT_FALSE(Decode(file, &w, &h, true));
  EXPECT_EQ(w, -1);

  Bytes good = EncodeGIF({4, 4, Bytes(16, 2), FourColours()});
  for (size_t cut = 0; cut < good.size(); ++cut) {
    Bytes part(good.begin(), good.begin() + cut);
    Pixels pixels = Decode(part, &w, &h, true);
    // A cut after the last pixel data may still decode; then it must be whole.
    if (pixels) {
      EXPECT_EQ(w, 4);
    }
  }
  EXPECT_TRUE(ReadGIFFileHeader(good.data(), int(good.size()), &w, &h, false));
  EXPECT_EQ(w, 4);
  EXPECT_FALSE(ReadGIFFileHeader(good.data(), 5, &w, &h, false));
}

// Offset of the first image descriptor of a file written by EncodeGIF with a
// global colour map and no extension.
size_t FirstFrame(const Bytes& file) {
  size_t offset = 13 + 3 * (size_t(2) << (file[10] & 7));
  EXPECT_EQ(file.at(offset), 0x2C);
  return offset;
}

void SetFrameSize(Bytes& file, size_t frame, int width, int height) {
  file.at(frame + 5) = uint8_t(width);
  file.at(frame + 6) = uint8_t(width >> 8);
  file.at(frame + 7) = uint8_t(height);
  file.at(frame + 8) = uint8_t(height >> 8);
}

// The frame's block repeated as a second frame claiming `width` x `height`.
Bytes WithSecondFrame(Bytes file, int width, int height) {
  size_t frame = FirstFrame(file);
  Bytes block(file.begin() + frame, file.end() - 1);  // up to the trailer
  file.insert(file.end() - 1, block.begin(), block.end());
  SetFrameSize(file, frame + block.size(), width, height);
  return file;
}

TEST(GIFDecoder, FramesClaimingMorePixelsThanTheirDataAreRefusedBeforeDecoding) {
  Bytes small = EncodeGIF({4, 4, Bytes(16, 2), FourColours()});
  // One colour over a large frame: the most the encoder packs into few bytes.
  Bytes uniform = EncodeGIF({1500, 1000, Bytes(1500 * 1000, 1), FourColours()});
  Bytes huge = small;
  SetFrameSize(huge, FirstFrame(huge), 65535, 32000);
  Bytes wide = small;
  SetFrameSize(wide, FirstFrame(wide), 65535, 100);
  // A huge frame whose data breaks off at once (a code size of 0).
  Bytes broken = small;
  SetFrameSize(broken, FirstFrame(broken), 36740, 52137);
  broken.resize(FirstFrame(broken) + 10);
  broken.insert(broken.end(), {0x00, 0x3B});
  struct Case {
    const char* name;
    Bytes file;
    bool fits;
    int width;  // decoded, -1 when refused
  };
  const Case cases[] = {
      {"small", small, true, 4},
      {"uniform", uniform, true, 1500},
      {"second frame that fits", WithSecondFrame(small, 4, 4), true, 4},
      {"huge first frame", huge, false, -1},
      {"wide first frame", wide, false, -1},
      {"huge first frame with broken data", broken, false, -1},
      {"huge second frame", WithSecondFrame(small, 65535, 32000), false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GIFFramesFitTheirData(c.file.data(), int(c.file.size())), c.fits);
    int w = 0, h = 0;
    Pixels pixels = Decode(c.file, &w, &h, true);
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(bool(pixels), c.width > 0);
  }
  int w = 0, h = 0;
  Pixels pixels = Decode(uniform, &w, &h, false);
  ASSERT_TRUE(pixels);
  EXPECT_EQ(Bytes(pixels.get() + 4 * (1500 * 1000 - 1), pixels.get() + 4 * 1500 * 1000),
            Bytes({200, 0, 0, 255}));
  // The screen is still read from a file whose frames are refused.
  EXPECT_TRUE(ReadGIFFileHeader(huge.data(), int(huge.size()), &w, &h, false));
  EXPECT_EQ(w, 4);
}

TEST(GIFDecoder, IndexBeyondTheColourMapReadsAsBlack) {
  GIFSpec spec{2, 1, {1, 7}, {1, 2, 3, 4, 5, 6}};  // two colours, index 7 is out of range
  Bytes file = EncodeGIF(spec);
  int w, h;
  Pixels pixels = Decode(file, &w, &h, false);
  ASSERT_TRUE(pixels);
  EXPECT_EQ(Bytes(pixels.get(), pixels.get() + 8), Bytes({4, 5, 6, 255, 0, 0, 0, 255}));
}

}  // namespace
