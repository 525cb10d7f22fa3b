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

TEST(GIFDecoder, IndexBeyondTheColourMapReadsAsBlack) {
  GIFSpec spec{2, 1, {1, 7}, {1, 2, 3, 4, 5, 6}};  // two colours, index 7 is out of range
  Bytes file = EncodeGIF(spec);
  int w, h;
  Pixels pixels = Decode(file, &w, &h, false);
  ASSERT_TRUE(pixels);
  EXPECT_EQ(Bytes(pixels.get(), pixels.get() + 8), Bytes({4, 5, 6, 255, 0, 0, 0, 255}));
}

}  // namespace
