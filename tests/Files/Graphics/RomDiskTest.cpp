/*
 * Checks the built-in disk image g_RomDisk through RomDisk's lookups: where entries lie, what
 * headers and sizes they have, that their pixels hold both drawn and clear areas, and which
 * addresses count as inside the image. The fixture hands the image to RomDisk::Init before each
 * test, and the tests then ask for entries by number. One entry is a PNG and goes through the PNG
 * decoder; the others are a 16-byte header followed by four bytes a pixel.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Files/Graphics/ImageDecode.h"
#include "Files/Graphics/RomDisk.h"

namespace {

// Copies the word out, so p need not be aligned; index counts words, so index 1 reads bytes 4 to
// 7.
uint32_t Word(const void* p, int index) {
  uint32_t v;
  std::memcpy(&v, static_cast<const unsigned char*>(p) + index * 4, 4);
  return v;
}

class RomDiskTest : public ::testing::Test {
 protected:
  void SetUp() override { RomDisk::Init(g_RomDisk); }
};

TEST_F(RomDiskTest, EntriesHaveTheirSizesAndFormats) {
  ASSERT_EQ(Word(g_RomDisk, 0), 17u);
  for (int n = 0; n < RomDisk::kEntryCount; ++n) {
    SCOPED_TRACE(n);
    const unsigned char* entry = static_cast<const unsigned char*>(RomDisk::Load(n));
    ASSERT_NE(entry, nullptr);
    int size = RomDisk::Size(n);
    // Offsets stand two words apart from word 2 on: entry 3's is word 8, at byte 32.
    uint32_t offset = Word(g_RomDisk, 2 + n * 2);
    EXPECT_GE(offset, 256u);
    EXPECT_EQ(offset % 128, 0u);
    EXPECT_EQ(entry, g_RomDisk + offset);
    if (n == RomDisk::kPNGShapeEntry) {
      int w = 0, h = 0;
      ASSERT_TRUE(ReadPNGFileHeader(entry, size, &w, &h, false));
      EXPECT_EQ(w, 64);
      EXPECT_EQ(h, 64);
      continue;
    }
    bool font = n == RomDisk::kFontEntry;
    EXPECT_EQ(0, std::memcmp(entry, "RAW ", 4));
    EXPECT_EQ(Word(entry, 1), font ? 256u : 64u);
    EXPECT_EQ(Word(entry, 2), font ? 128u : 64u);
    EXPECT_EQ(Word(entry, 3), 0u);  // kind 0: 8-bit RGBA
    // A 64 x 64 entry takes 16 + 16384 = 16400 bytes, the 256 x 128 font 131088.
    EXPECT_EQ(size, 16 + int(Word(entry, 1) * Word(entry, 2) * 4));
  }
}

TEST_F(RomDiskTest, EntriesDoNotOverlap) {
  for (int n = 1; n < RomDisk::kEntryCount; ++n) {
    auto previous = static_cast<const unsigned char*>(RomDisk::Load(n - 1));
    // Comparing neighbours is enough, since it also demands that entries lie in ascending order.
    EXPECT_GE(static_cast<const unsigned char*>(RomDisk::Load(n)), previous + RomDisk::Size(n - 1)) << n;
  }
}

TEST_F(RomDiskTest, ShapesAndFontHaveDrawnPixels) {
  // Every shape and the font carry some opaque and some clear pixels.
  for (int n = 1; n < RomDisk::kEntryCount; ++n) {
    // The PNG's bytes are not plain pixels, so it is decoded at the end instead.
    if (n == RomDisk::kPNGShapeEntry) continue;
    const unsigned char* entry = static_cast<const unsigned char*>(RomDisk::Load(n));
    int pixels = int(Word(entry, 1) * Word(entry, 2));
    int opaque = 0, clear = 0;
    for (int i = 0; i < pixels; ++i) {
      unsigned char a = entry[16 + i * 4 + 3];
      opaque += a > 200;
      clear += a == 0;
    }
    EXPECT_GT(opaque, 0) << n;
    EXPECT_GT(clear, 0) << n;
  }
  // The font cell of 'A' (65: column 1, row 4) has ink, the space cell none.
  const unsigned char* font = static_cast<const unsigned char*>(RomDisk::Load(RomDisk::kFontEntry)) + 16;
  // Sums the alpha of one 16 x 16 cell, with 16 cells to a row of the 256-wide font.
  auto ink = [&](int c) {
    int sum = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) sum += font[((c / 16 * 16 + y) * 256 + c % 16 * 16 + x) * 4 + 3];
    return sum;
  };
  EXPECT_GT(ink('A'), 1000);
  EXPECT_EQ(ink(' '), 0);

  const unsigned char* png = static_cast<const unsigned char*>(RomDisk::Load(RomDisk::kPNGShapeEntry));
  int w, h;
  unsigned char* shared = ReadPNGFile(png, RomDisk::Size(RomDisk::kPNGShapeEntry), &w, &h, false);
  ASSERT_NE(shared, nullptr);
  EXPECT_GT(shared[(32 * 64 + 32) * 4 + 3], 200);  // bright centre
  EXPECT_EQ(shared[3], 0);                         // clear corner
  FreePNGFile();
}

TEST_F(RomDiskTest, OutOfRangeEntriesAndMembership) {
  EXPECT_EQ(RomDisk::Load(17), nullptr);
  EXPECT_EQ(RomDisk::Size(17), 0);
  EXPECT_EQ(RomDisk::Load(-1), nullptr);
  EXPECT_EQ(RomDisk::Size(-1), 0);
  for (int n = 0; n < RomDisk::kEntryCount; ++n) {
    EXPECT_TRUE(RomDisk::MemoryInRomDisk(RomDisk::Load(n))) << n;
    // The last byte still belongs to the entry, which guards the check against ending one short.
    const unsigned char* last = static_cast<const unsigned char*>(RomDisk::Load(n)) + RomDisk::Size(n) - 1;
    EXPECT_TRUE(RomDisk::MemoryInRomDisk(last)) << n;
  }
  std::vector<unsigned char> heap(64);
  EXPECT_FALSE(RomDisk::MemoryInRomDisk(heap.data()));
  EXPECT_FALSE(RomDisk::MemoryInRomDisk(nullptr));
}

}  // namespace
