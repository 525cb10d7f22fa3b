/*
 * Checks CBitmap32 against small images whose pixels were worked out by hand. Raw bytes or 32-bit
 * words are written into a TBitmap through LockBits, a CBitmap32 constructor takes them over, and
 * PixelsOf brings them back as one flat vector, row after row. The low byte of a word is the
 * pixel's first byte in memory and holds red, alpha is the top byte. FromWords relies on the
 * constructor form that keeps alpha, so tests can start from exact words, transparent ones
 * included.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Files/Graphics/Bitmap.h"
#include "Files/Graphics/Bitmap32.h"

namespace {

using Words = std::vector<uint32_t>;

// Format and size must be set before LockBits, because the lock allocates the block from them. The
// bytes must fill stride times height exactly; rows are packed without padding, so two 24-bit
// pixels take 6 bytes.
std::unique_ptr<TBitmap> MakePlatformBitmap(TPixelFormat format, int w, int h,
                                            const std::vector<uint8_t>& bytes) {
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetPixelFormat(format);
  bitmap->SetWidth(w);
  bitmap->SetHeight(h);
  int stride = 0;
  auto* pixels = static_cast<uint8_t*>(bitmap->LockBits(0, nullptr, &stride));
  EXPECT_EQ(size_t(stride) * size_t(h), bytes.size());
  // An empty vector may have a null data pointer, which memcpy must not be given even for a length
  // of 0.
  if (!bytes.empty()) std::memcpy(pixels, bytes.data(), bytes.size());
  return bitmap;
}

// The words are copied in host byte order, so on a little-endian machine 0x04030201 is stored as
// the bytes 1, 2, 3, 4. There must be w times h words, or the size check in MakePlatformBitmap
// fails.
std::unique_ptr<TBitmap> MakeWordBitmap(int w, int h, const Words& words) {
  std::vector<uint8_t> bytes(words.size() * 4);
  std::memcpy(bytes.data(), words.data(), bytes.size());
  return MakePlatformBitmap(pf32bit, w, h, bytes);
}

// Returns a copy, so a temporary CBitmap32 can be passed and the result outlives it. A bitmap
// without pixels gives an empty vector.
Words PixelsOf(const CBitmap32& bitmap) {
  const uint32_t* pixels = bitmap.Pixels();
  if (pixels == nullptr) return {};
  return Words(pixels, pixels + size_t(bitmap.GetWidth()) * size_t(bitmap.GetHeight()));
}

// The platform bitmap dies on return, so the result has to hold its own copy of the pixels.
CBitmap32 FromWords(int w, int h, const Words& words) {
  auto platform = MakeWordBitmap(w, h, words);
  return CBitmap32(platform.get(), false, false, 0);
}

// Each row is one pixel high. For 5-6-5 the bytes 00 F8 read as 0xF800, full red, which becomes
// 0xFF0000FF because red belongs in the low byte; in 5-5-5 the same red is 0x7C00. A 4-bit grey is
// widened by repeating the nibble, so 3 becomes 0x33.
TEST(CBitmap32, ConvertsEveryPixelFormat) {
  struct Case {
    const char* name;
    TPixelFormat format;
    int width;
    std::vector<uint8_t> bytes;
    Words expected;
  } cases[] = {
      {"32-bit drops alpha", pf32bit, 2, {1, 2, 3, 4, 5, 6, 7, 8}, {0xFF030201, 0xFF070605}},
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
    if (c.format == pf32bit) continue;
    EXPECT_EQ(PixelsOf(CBitmap32(platform.get(), false, false, 0)), c.expected);
    EXPECT_EQ(PixelsOf(CBitmap32(platform.get(), false, false, true)), c.expected);
  }
  // Here the alpha bytes 04 and 08 must survive, where the three-argument form above replaced them
  // with 0xFF.
  auto alpha = MakeWordBitmap(2, 1, {0x04030201, 0x08070605});
  EXPECT_EQ(PixelsOf(CBitmap32(alpha.get(), false, false, 0)), (Words{0x04030201, 0x08070605}));
  EXPECT_EQ(PixelsOf(CBitmap32(alpha.get(), false, false, true)), (Words{0x04030201, 0x08070605}));
  // A 1-bit row narrower than a byte has no bytes at all: it reads as black.
  auto narrow = MakePlatformBitmap(pf1bit, 5, 1, {});
  // The stride is 5 * 1 / 8 = 0, so the converter has to produce five pixels without reading a
  // byte.
  EXPECT_EQ(PixelsOf(CBitmap32(narrow.get(), false, false)), Words(5, 0xFF000000));

  // The cast selects the platform bitmap constructor, as a bare null would also fit the one taking
  // a CBitmap32. Both options are on to show that removal and smoothing cope with having no
  // pixels.
  CBitmap32 none(static_cast<IBitmap*>(nullptr), true, true);
  EXPECT_EQ(none.GetWidth(), 0);
  // Starting at -1 shows that GetData writes the 0 itself.
  int size = -1;
  EXPECT_EQ(none.GetData(&size), nullptr);
  EXPECT_EQ(size, 0);
}

TEST(CBitmap32, RemovingTheBackgroundClearsTheBottomLeftColour) {
  // A 24-bit image (bytes in memory order) whose bottom-left pixel is magenta.
  constexpr uint8_t M[3] = {0xFF, 0x00, 0xFF};
  constexpr uint8_t R[3] = {0xFF, 0x00, 0x00};
  constexpr uint8_t B[3] = {0x00, 0x00, 0xFF};
  const uint8_t* rows[3][5] = {{M, M, M, M, M},  //
                               {M, R, B, M, M},
                               {M, M, M, M, M}};
  std::vector<uint8_t> bytes;
  for (auto& row : rows)
    for (const uint8_t* pixel : row) bytes.insert(bytes.end(), pixel, pixel + 3);
  auto platform = MakePlatformBitmap(pf24bit, 5, 3, bytes);
  CBitmap32 bitmap(platform.get(), true, false);
  ASSERT_EQ(bitmap.GetWidth(), 5);
  // The shape stays opaque. R is stored as FF 00 00, so its word has 0xFF in the low byte.
  EXPECT_EQ(bitmap.Pixel(1, 1), 0xFF0000FFu);
  EXPECT_EQ(bitmap.Pixel(2, 1), 0xFFFF0000u);
  // Away from the shape magenta keeps its colour at alpha 0; beside it the
  // first visible neighbour (left, right, above, below) lends its colour.
  struct Case {
    int x, y;
    uint32_t pixel;
  } cases[] = {{4, 0, 0x00FF00FF}, {4, 2, 0x00FF00FF}, {0, 0, 0x00FF00FF}, {0, 1, 0x000000FF},
               {3, 1, 0x00FF0000}, {1, 0, 0x000000FF}, {2, 2, 0x00FF0000}, {3, 0, 0x00FF00FF}};
  // Only the four direct neighbours lend a colour. (0, 1) has red on its right and (2, 2) has blue
  // above it, while (0, 0) and (3, 0) touch the shape only diagonally and keep magenta.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    EXPECT_EQ(bitmap.Pixel(c.x, c.y), c.pixel);
  }
  // Without the option nothing changes; smoothing alone does nothing either.
  for (bool smooth : {false, true}) {
    const Words plain = PixelsOf(CBitmap32(platform.get(), false, smooth));
    for (uint32_t pixel : plain) EXPECT_EQ(pixel >> 24, 0xFFu);
    EXPECT_EQ(plain[0], 0xFFFF00FFu);
  }
}

TEST(CBitmap32, BoundaryColouringTakesTheFirstVisibleNeighbour) {
  // A transparent pixel left of a lone red one becomes red at alpha 0; a
  // pixel between a left and a right neighbour takes the left one's.
  CBitmap32 bitmap = FromWords(4, 1, {0x00000000, 0xFF0000FF, 0x00123456, 0xFF00FF00});
  bitmap.ImproveBoundary();
  EXPECT_EQ(PixelsOf(bitmap), (Words{0x000000FF, 0xFF0000FF, 0x000000FF, 0xFF00FF00}));
  // Colours spread one pixel a pass, no further.
  CBitmap32 row = FromWords(3, 1, {0, 0, 0xFF00FF00});
  // The middle pixel takes green but stays at alpha 0, so it does not count as visible and the
  // leftmost pixel finds no neighbour to copy from.
  row.ImproveBoundary();
  EXPECT_EQ(PixelsOf(row), (Words{0, 0x0000FF00, 0xFF00FF00}));
}

TEST(CBitmap32, SmoothingLowersTheNeighboursOfTransparentPixels) {
  constexpr uint32_t W = 0xFFFFFFFF;
  // The key colour is the bottom-left pixel's (black): only (0, 0) goes.
  const Words words = {0xFF000000, W, W, W, W, W, 0xFF000000, W, W};
  auto platform = MakeWordBitmap(3, 3, words);
  CBitmap32 bitmap(platform.get(), true, true, 0);
  const Words pixels = PixelsOf(bitmap);
  // Both black pixels are removed; their neighbourhoods lose 32 once per
  // transparent pixel beside them; the pixel between them twice.
  EXPECT_EQ(bitmap.Pixel(1, 0) >> 24, 0xDFu);
  // (1, 1) touches both removed corners only diagonally, so diagonals count for smoothing: 0xFF -
  // 2 * 0x20 = 0xBF. (2, 2) touches neither and keeps 0xFF.
  EXPECT_EQ(bitmap.Pixel(1, 1) >> 24, 0xBFu);
  EXPECT_EQ(bitmap.Pixel(0, 1) >> 24, 0xBFu);
  EXPECT_EQ(bitmap.Pixel(2, 2) >> 24, 0xFFu);
  EXPECT_EQ(bitmap.Pixel(0, 0) >> 24, 0u);

  // An alpha brought to 0 counts as transparent when its turn comes.
  CBitmap32 chain = FromWords(3, 1, {0, 0x20FFFFFF, 0x30FFFFFF});
  // Smoothing works in place, left to right: 0x20 falls to 0, and that new 0 then lowers 0x30 to
  // 0x10. Working from a snapshot of the old alphas would leave 0x30 unchanged.
  chain.SmoothEdges();
  EXPECT_EQ(PixelsOf(chain), (Words{0, 0x00FFFFFF, 0x10FFFFFF}));
  // Subtracting 32 from 0x1F would go below zero, so such an alpha is left as it is.
  CBitmap32 faint = FromWords(2, 1, {0, 0x1FFFFFFF});
  faint.SmoothEdges();
  EXPECT_EQ(faint.Pixel(1, 0), 0x1FFFFFFFu);  // below 32: kept
}

TEST(CBitmap32, GradientsAssignAndAlpha) {
  EXPECT_EQ(Graphics_Bitmap32::Color_Merge(0xFF000000, 0x00FF00FF, 0.5), 0x00800080u);  // 127.5: to even
  EXPECT_EQ(Graphics_Bitmap32::Color_Merge(0x010203, 0x0A0B0C, 0.0), 0x010203u);
  struct Case {
    const char* name;
    int w, h, kind;
    Words expected;
  } cases[] = {
      // Black to engine-red (0x0000FF), which is word 0xFFFF0000 once swapped.
      {"left to right", 4, 1, 0, {0xFF000000, 0xFF400000, 0xFF800000, 0xFFBF0000}},
      {"top to bottom", 1, 2, 1, {0xFF000000, 0xFF800000}},
      {"edges to centre",
       3,
       3,
       2,
       {0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000, 0xFFAA0000, 0xFF000000, 0xFF000000, 0xFF000000,
        0xFF000000}},
      {"sides to middle", 4, 1, 4, {0xFF000000, 0xFF800000, 0xFF800000, 0xFF000000}},
      {"top and bottom", 1, 3, 5, {0xFF000000, 0xFFAA0000, 0xFF000000}},
      {"unknown kind", 2, 1, 9, {0xFF000000, 0xFF000000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PixelsOf(CBitmap32(c.w, c.h, 0x000000, 0x0000FF, c.kind)), c.expected);
  }
  // Rings: the outer ring keeps colour1, the centre is nearest colour2.
  const CBitmap32 rings(5, 5, 0x000000, 0x0000FF, 3);
  EXPECT_EQ(rings.Pixel(0, 0), 0xFF000000u);
  // The mask picks bits 16 to 23, where the second colour's 0xFF ends up after the swap.
  EXPECT_GT(rings.Pixel(2, 2) & 0xFF0000u, rings.Pixel(1, 2) & 0xFF0000u);
  // A gradient of size 0 is raised to one pixel instead of being empty.
  EXPECT_EQ(CBitmap32(0, 0, 1u, 2u, 0).GetWidth(), 1);

  CBitmap32 copy(3, 3, 0x123456);
  const CBitmap32 source = FromWords(2, 1, {1, 2});
  // Assign takes over the source's size as well as its pixels, so the 3 x 3 bitmap becomes 2 x 1.
  copy.Assign(&source);
  EXPECT_EQ(copy.GetWidth(), 2);
  EXPECT_EQ(PixelsOf(copy), (Words{1, 2}));
  // Only the low eight bits of the argument are used: 0x180 sets alpha 0x80.
  copy.SetAlpha(0x180);
  EXPECT_EQ(PixelsOf(copy), (Words{0x80000001, 0x80000002}));
}

// The box is inclusive: index 6 in a row width of 4 is column 2, row 1, and gives left = right =
// 2. An alpha of 1 is enough to count as visible. An image with nothing visible gives all zeros,
// the same box as a single visible pixel at (0, 0).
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
      {"transparent column", 1, 3, Words(3, 0), {0, 0, 0, 0}},
      {"one pixel at (3, 5)",
       6,
       7,
       [] {
         Words w(42, 0);
         w[5 * 6 + 3] = 0x01000000;
         return w;
       }(),
       {3, 5, 3, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The -1 values make sure that an expected 0 was really written by BoundingBox.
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
  EXPECT_EQ(PixelsOf(CBitmap32(&source, 1, 0, 2, 2)), (Words{2, 3, 5, 6}));  // x + w = width: accepted
  EXPECT_EQ(PixelsOf(CBitmap32(&source, 0, 1, 3, 1)), (Words{4, 5, 6}));
  struct Outside {
    int x, y, w, h;
  } outside[] = {{-1, 0, 2, 2}, {0, -1, 1, 1}, {2, 0, 2, 1}, {0, 1, 1, 2}, {0, 0, 0, 1}, {0, 0, 1, -1}};
  // A rectangle that leaves the source by even one pixel gives an empty bitmap and is not clipped:
  // x 2 plus width 2 is 4, past the width of 3. Zero and negative sizes are refused the same way.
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
  // The byte count is 2^34, which would wrap to 0 in 32-bit arithmetic, so the size has to be
  // judged in a wider type.
  EXPECT_EQ(CBitmap32(1 << 16, 1 << 16, 0).Pixels(), nullptr);  // 16 GiB: refused, not attempted
}

TEST(CBitmap32, AlphaFromAnotherBitmapsBrightness) {
  CBitmap32 target = FromWords(3, 1, {0xFF102030, 0x40102030, 0xFF102030});
  // The first mask word has alpha 0 and still counts with its full brightness, so the mask's own
  // alpha plays no part. The overlap of 3 x 1 and 2 x 2 is two pixels wide and one high.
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
  CBitmap32 doubled = FromWords(2, 2, {1, 2, 3, 4});
  // The source column is x * old width / new width, rounded down: 0, 0, 1, 1 for a stretch from 2
  // to 4.
  doubled.Stretch(4, 2);
  EXPECT_EQ(PixelsOf(doubled), (Words{1, 1, 2, 2, 3, 3, 4, 4}));
  bitmap.Stretch(4, 1);
  EXPECT_EQ(bitmap.GetWidth(), 4);
  EXPECT_EQ(bitmap.GetHeight(), 1);
  EXPECT_EQ(PixelsOf(bitmap), (Words{1, 1, 2, 2}));
  bitmap.Stretch(3, 2);  // columns 4 x / 3: 0, 1, 2
  EXPECT_EQ(PixelsOf(bitmap), (Words{1, 1, 2, 1, 1, 2}));
  // Asking for the present size, or for a zero or negative one, leaves the pixels alone.
  for (auto [w, h] : {std::pair{3, 2}, {0, 5}, {5, -1}}) {
    SCOPED_TRACE(testing::Message() << w << " x " << h);
    bitmap.Stretch(w, h);
    EXPECT_EQ(PixelsOf(bitmap), (Words{1, 1, 2, 1, 1, 2}));
  }
}

TEST(CBitmap32, MakesAPlatformBitmapOfItsPixels) {
  const Words words = {0x11223344, 0x55667788, 0x99AABBCC, 0xDDEEFF00, 1, 2};
  const CBitmap32 bitmap = FromWords(2, 3, words);
  // The caller owns the returned bitmap, hence the unique_ptr.
  std::unique_ptr<IBitmap> platform(bitmap.CreateBitmap32());
  EXPECT_EQ(platform->GetWidth(), 2);
  EXPECT_EQ(platform->GetHeight(), 3);
  EXPECT_EQ(platform->GetPixelFormat(), pf32bit);
  EXPECT_EQ(0, std::memcmp(platform->LockBits(0, nullptr, nullptr), words.data(), words.size() * 4));
  EXPECT_EQ(PixelsOf(CBitmap32(platform.get(), false, false, 0)), words);
}

TEST(CBitmap32, SavesAPNGFile) {
  const std::string path = testing::TempDir() + "bitmap32_save.png";
  const CBitmap32 bitmap = FromWords(2, 1, {0x80112233, 0xFF445566});
  ASSERT_TRUE(bitmap.SaveToFile(path.c_str()));
  FILE* file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  uint8_t signature[8] = {};
  EXPECT_EQ(std::fread(signature, 1, 8, file), 8u);
  std::fclose(file);
  // A PNG starts with the byte 0x89 followed by the letters PNG, so the P is at index 1.
  EXPECT_EQ(signature[1], 'P');
  std::remove(path.c_str());
  // The folder does not exist, so the file cannot be opened and the call reports false.
  EXPECT_FALSE(bitmap.SaveToFile("/nonexistent-folder/x.png"));
}

}  // namespace
