#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Files/Graphics/Bitmap.h"
#include "Files/Graphics/Bitmap32.h"

namespace {

using Words = std::vector<uint32_t>;

std::unique_ptr<TBitmap> MakePlatformBitmap(TPixelFormat format, int w, int h,
                                            const std::vector<uint8_t>& bytes) {
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetPixelFormat(format);
  bitmap->SetWidth(w);
  bitmap->SetHeight(h);
  int stride = 0;
  auto* pixels = static_cast<uint8_t*>(bitmap->LockBits(0, nullptr, &stride));
  EXPECT_EQ(size_t(stride) * size_t(h), bytes.size());
  if (!bytes.empty()) std::memcpy(pixels, bytes.data(), bytes.size());
  return bitmap;
}

std::unique_ptr<TBitmap> MakeWordBitmap(int w, int h, const Words& words) {
  std::vector<uint8_t> bytes(words.size() * 4);
  std::memcpy(bytes.data(), words.data(), bytes.size());
  return MakePlatformBitmap(pf32bit, w, h, bytes);
}

Words PixelsOf(const CBitmap32& bitmap) {
  const uint32_t* pixels = bitmap.Pixels();
  if (pixels == nullptr) return {};
  return Words(pixels, pixels + size_t(bitmap.GetWidth()) * size_t(bitmap.GetHeight()));
}

CBitmap32 FromWords(int w, int h, const Words& words) {
  auto platform = MakeWordBitmap(w, h, words);
  return CBitmap32(platform.get(), false, false, 0);
}

TEST(CBitmap32, ConvertsEveryPixelFormat) {
  struct Case {
    const char* name;
    TPixelFormat format;
    int width;
    std::vector<uint8_t> bytes;
    Words expected;
  } cases[] = {
      {"32-bit keeps alpha", pf32bit, 2, {1, 2, 3, 4, 5, 6, 7, 8}, {0x04030201, 0x08070605}},
      {"24-bit", pf24bit, 2, {10, 20, 30, 40, 50, 60}, {0xFF1E140A, 0xFF3C3228}},
      {"16-bit 5-6-5", pf16bit, 2, {0x00, 0xF8, 0xE0, 0x07}, {0xFF0000FF, 0xFF00FF00}},
      {"15-bit 5-5-5", pf15bit, 2, {0x00, 0x7C, 0x1F, 0x00}, {0xFF0000FF, 0xFFFF0000}},
      {"8-bit grey", pf8bit, 2, {0, 200}, {0xFF000000, 0xFFC8C8C8}},
      {"4-bit grey, high nibble first", pf4bit, 2, {0xF3}, {0xFFFFFFFF, 0xFF333333}},
      {"1-bit, high bit first",
       pf1bit,
       8,
       {0x81},
       {0xFFFFFFFF, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000, 0xFFFFFFFF}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto platform = MakePlatformBitmap(c.format, c.width, 1, c.bytes);
    CBitmap32 converted(platform.get(), false, false);
    EXPECT_EQ(converted.GetWidth(), c.width);
    EXPECT_EQ(converted.GetHeight(), 1);
    EXPECT_EQ(PixelsOf(converted), c.expected);
    // The copying forms take only 32-bit rows as they are and convert the rest.
    EXPECT_EQ(PixelsOf(CBitmap32(platform.get(), false, false, 0)), c.expected);
    EXPECT_EQ(PixelsOf(CBitmap32(platform.get(), false, false, true)), c.expected);
  }
  // A 1-bit row narrower than a byte has no bytes at all: it reads as black.
  auto narrow = MakePlatformBitmap(pf1bit, 5, 1, {});
  EXPECT_EQ(PixelsOf(CBitmap32(narrow.get(), false, false)), Words(5, 0xFF000000));

  CBitmap32 none(static_cast<IBitmap*>(nullptr), true, true);
  EXPECT_EQ(none.GetWidth(), 0);
  int size = -1;
  EXPECT_EQ(none.GetData(&size), nullptr);
  EXPECT_EQ(size, 0);
}

TEST(CBitmap32, RemovingTheBackgroundClearsTheBottomLeftColour) {
  constexpr uint32_t M = 0xFFFF00FF;  // the background
  constexpr uint32_t R = 0xFF0000FF;
  constexpr uint32_t B = 0xFFFF0000;
  // The top-right pixel has the background's colour at half alpha: it goes too.
  const Words original = {M, M, M, M, 0x80FF00FF,  //
                          M, R, B, M, M,           //
                          M, M, M, M, M};
  auto platform = MakeWordBitmap(5, 3, original);
  CBitmap32 bitmap(platform.get(), true, false);
  const Words pixels = PixelsOf(bitmap);
  ASSERT_EQ(pixels.size(), 15u);
  EXPECT_EQ(bitmap.Pixel(1, 1), R);
  EXPECT_EQ(bitmap.Pixel(2, 1), B);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) {
      if (y == 1 && (x == 1 || x == 2)) continue;
      SCOPED_TRACE(testing::Message() << x << ", " << y);
      EXPECT_EQ(bitmap.Pixel(x, y) >> 24, 0u);
    }
  }
  // Away from the image the background colour stays; beside it the cleared
  // pixels take the mean of their visible neighbours.
  EXPECT_EQ(bitmap.Pixel(4, 0), 0x00FF00FFu);
  EXPECT_EQ(bitmap.Pixel(4, 2), 0x00FF00FFu);
  EXPECT_EQ(bitmap.Pixel(0, 1), 0x000000FFu);
  EXPECT_EQ(bitmap.Pixel(3, 1), 0x00FF0000u);
  EXPECT_EQ(bitmap.Pixel(1, 0), 0x007F007Fu);  // red and blue above both

  // Without the option nothing changes.
  EXPECT_EQ(PixelsOf(CBitmap32(platform.get(), false, false)), original);
}

TEST(CBitmap32, SmoothingSoftensOnlyEdgePixels) {
  constexpr uint32_t W = 0xFFFFFFFF;
  auto platform = MakeWordBitmap(3, 3, {0x00FFFFFF, W, W, W, W, W, W, W, W});
  CBitmap32 bitmap(platform.get(), false, true);
  EXPECT_EQ(bitmap.Pixel(0, 0), 0x00FFFFFFu);
  // Beside the hole: the mean alpha of the six pixels of its neighbourhood.
  EXPECT_EQ(bitmap.Pixel(1, 0), 0xD4FFFFFFu);
  EXPECT_EQ(bitmap.Pixel(0, 1), 0xD4FFFFFFu);
  // Only diagonal to it, or away from it: unchanged.
  EXPECT_EQ(bitmap.Pixel(1, 1), W);
  EXPECT_EQ(bitmap.Pixel(2, 2), W);
}

TEST(CBitmap32, BoundingBoxOfVisiblePixels) {
  struct Case {
    const char* name;
    int w, h;
    Words pixels;
    tagQJRECT box;
  } cases[] = {
      {"one pixel", 4, 3, {0, 0, 0, 0, 0, 0, 0xFF000000, 0, 0, 0, 0, 0}, {2, 1, 2, 1}},
      {"two corners", 3, 2, {0, 0, 0x01000000, 0x01000000, 0, 0}, {0, 0, 2, 1}},
      {"all transparent", 3, 2, Words(6, 0x00FFFFFF), {0, 0, 0, 0}},
      // One pixel wide, nothing visible: left never passes right, so only
      // the top keeps its starting value.
      {"transparent column", 1, 3, Words(3, 0), {0, 2, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tagQJRECT box{-1, -1, -1, -1};
    FromWords(c.w, c.h, c.pixels).BoundingBox(&box);
    EXPECT_EQ(box.left, c.box.left);
    EXPECT_EQ(box.top, c.box.top);
    EXPECT_EQ(box.right, c.box.right);
    EXPECT_EQ(box.bottom, c.box.bottom);
  }
  tagQJRECT box{-1, -1, -1, -1};
  CBitmap32(static_cast<const CBitmap32*>(nullptr)).BoundingBox(&box);
  EXPECT_EQ(box.left + box.top + box.right + box.bottom, 0.0f);
}

TEST(CBitmap32, CopiesRectanglesAndFills) {
  const CBitmap32 source = FromWords(3, 2, {1, 2, 3, 4, 5, 6});
  EXPECT_EQ(PixelsOf(CBitmap32(&source)), (Words{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(PixelsOf(CBitmap32(&source, 1, 0, 2, 2)), (Words{2, 3, 5, 6}));
  struct Outside {
    int x, y, w, h;
  } outside[] = {{-1, 0, 2, 2}, {0, -1, 1, 1}, {2, 0, 2, 1}, {0, 1, 1, 2}, {0, 0, 0, 1}, {0, 0, 1, -1}};
  for (const Outside& r : outside) {
    SCOPED_TRACE(testing::Message() << r.x << ", " << r.y << ", " << r.w << ", " << r.h);
    CBitmap32 cut(&source, r.x, r.y, r.w, r.h);
    EXPECT_EQ(cut.GetWidth(), 0);
    EXPECT_EQ(cut.Pixels(), nullptr);
  }

  // Red and blue exchanged, alpha forced, at least one pixel.
  CBitmap32 filled(0, -4, 0x10332211);
  EXPECT_EQ(filled.GetWidth(), 1);
  EXPECT_EQ(filled.GetHeight(), 1);
  EXPECT_EQ(PixelsOf(filled), Words{0xFF112233});
  EXPECT_EQ(PixelsOf(CBitmap32(2, 1, 0xFF0000FF)), Words(2, 0xFFFF0000));
  EXPECT_EQ(CBitmap32(1 << 16, 1 << 16, 0).Pixels(), nullptr);  // 16 GiB: refused, not attempted
}

TEST(CBitmap32, AlphaFromAnotherBitmapsBrightness) {
  CBitmap32 target = FromWords(3, 1, {0xFF102030, 0x40102030, 0xFF102030});
  const CBitmap32 mask = FromWords(2, 2, {0x00306090, 0xFFFFFFFF, 0, 0});
  target.SetAlphaFromBitmap(&mask);
  // (0x30 + 0x60 + 0x90) / 3 = 0x60; the smaller alpha wins; beyond the
  // overlap nothing changes.
  EXPECT_EQ(PixelsOf(target), (Words{0x60102030, 0x40102030, 0xFF102030}));
  target.SetAlphaFromBitmap(nullptr);
  EXPECT_EQ(target.Pixel(0, 0), 0x60102030u);
}

TEST(CBitmap32, StretchSamplesTheNearestPixel) {
  CBitmap32 bitmap = FromWords(2, 2, {1, 2, 3, 4});
  bitmap.Stretch(4, 1);
  EXPECT_EQ(bitmap.GetWidth(), 4);
  EXPECT_EQ(bitmap.GetHeight(), 1);
  EXPECT_EQ(PixelsOf(bitmap), (Words{1, 1, 2, 2}));
  bitmap.Stretch(3, 2);  // columns 4 x / 3: 0, 1, 2
  EXPECT_EQ(PixelsOf(bitmap), (Words{1, 1, 2, 1, 1, 2}));
  for (auto [w, h] : {std::pair{3, 2}, {0, 5}, {5, -1}}) {
    SCOPED_TRACE(testing::Message() << w << " x " << h);
    bitmap.Stretch(w, h);
    EXPECT_EQ(PixelsOf(bitmap), (Words{1, 1, 2, 1, 1, 2}));
  }
}

TEST(CBitmap32, MakesAPlatformBitmapOfItsPixels) {
  const Words words = {0x11223344, 0x55667788, 0x99AABBCC, 0xDDEEFF00, 1, 2};
  const CBitmap32 bitmap = FromWords(2, 3, words);
  std::unique_ptr<IBitmap> platform(bitmap.CreateBitmap32());
  EXPECT_EQ(platform->GetWidth(), 2);
  EXPECT_EQ(platform->GetHeight(), 3);
  EXPECT_EQ(platform->GetPixelFormat(), pf32bit);
  EXPECT_EQ(0, std::memcmp(platform->LockBits(0, nullptr, nullptr), words.data(), words.size() * 4));
  EXPECT_EQ(PixelsOf(CBitmap32(platform.get(), false, false, 0)), words);
}

}  // namespace
