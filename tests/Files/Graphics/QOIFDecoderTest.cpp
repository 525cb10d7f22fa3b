/*
 * Feeds the QOIF reader hand-written operation streams, encoded random images and damaged files.
 * Header and File assemble a plain file byte by byte, and Decode passes it to ReadQOIFFile and
 * keeps the result in a Pixels. The packed form is a plain file compressed with bzip2 behind an
 * outer header of its own, so several refusals concern the two headers disagreeing. A refused file
 * gives no pixels and sets the width to -1.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "DecodedPixels.h"
#include "Files/Graphics/ImageDecode.h"
#include "ImageEncoders.h"

namespace {

// Width and height are 16 bits, low byte first: 300 becomes 0x2C, 0x01. The last four bytes hold
// the unpacked size in packed files and stay zero here.
Bytes Header(const char* magic, int w, int h) {
  return {uint8_t(magic[0]),
          uint8_t(magic[1]),
          uint8_t(magic[2]),
          uint8_t(magic[3]),
          uint8_t(w),
          uint8_t(w >> 8),
          uint8_t(h),
          uint8_t(h >> 8),
          0,
          0,
          0,
          0};
}

Bytes File(int w, int h, std::initializer_list<uint8_t> ops) {
  Bytes file = Header("fioq", w, h);
  for (uint8_t op : ops) file.push_back(op);
  return file;
}

Pixels Decode(const Bytes& file, int* w, int* h) {
  return Pixels(ReadQOIFFile(file.data(), int(file.size()), w, h, false));
}

struct OpCase {
  const char* name;
  int width;
  std::initializer_list<uint8_t> ops;
  std::initializer_list<uint8_t> lastPixel;  // RGBA of the final pixel
};

// Hand-assembled streams for the edge cases of each operation.
TEST(QOIFDecoder, OperationsDecodeAsTabled) {
  // Short runs store the length less 1 and long runs the length less 33, so 0x7F 0xFF is 8191 + 33
  // = 8224. Differences are two's complement and wrap at 256: the bits 10 in 0xA0 mean -2, so red
  // goes from 1 to 255. The low four bits of a colour byte flag R, G, B and A, which makes 0xF5 G
  // and A.
  const OpCase cases[] = {
      {"short run of one", 1, {0x40}, {0, 0, 0, 255}},
      {"long run 0x60 0x00 is 33", 33, {0x60, 0x00}, {0, 0, 0, 255}},
      {"longest run", 8224, {0x7F, 0xFF}, {0, 0, 0, 255}},
      {"small diff wraps 1 to 255", 2, {0xF8, 0x01, 0xA0}, {255, 0, 0, 255}},
      {"small diff +1 -1 0", 1, {0x80 | 0x10 | 0x0C}, {1, 255, 0, 255}},
      {"medium diff -16 +7 -8", 1, {0xC0 | 0x10, 0x78}, {240, 7, 248, 255}},
      // large: R=+15 (01111), G=-16 (10000), B=+1 (00001), A=-1 (11111)
      {"large diff bit fields",
       1,
       {0xE0 | 0x07, 0x80 | (0x10 << 2) | 0x00, (0x01 << 5) | 0x1F},
       {15, 240, 1, 254}},
      {"colour flags in R G B A order", 1, {0xFF, 10, 20, 30, 40}, {10, 20, 30, 40}},
      {"colour with only G and A", 1, {0xF5, 7, 9}, {0, 7, 0, 9}},
      {"index reads a stored pixel", 2, {0xFF, 1, 2, 3, 4, (1 ^ 2 ^ 3 ^ 4) & 63}, {1, 2, 3, 4}},
      {"index of an unset slot is zero", 1, {0x05}, {0, 0, 0, 0}},
  };
  for (const OpCase& c : cases) {
    int w = 0, h = 0;
    Pixels pixels = Decode(File(c.width, 1, c.ops), &w, &h);
    ASSERT_TRUE(pixels) << c.name;
    EXPECT_EQ(w, c.width) << c.name;
    EXPECT_EQ(h, 1) << c.name;
    // Only the last pixel is compared, so a run has to reach the full width to pass.
    EXPECT_EQ(0, std::memcmp(pixels.get() + (c.width - 1) * 4, Bytes(c.lastPixel).data(), 4)) << c.name;
  }
}

TEST(QOIFDecoder, IndexIsNotUpdatedByRunsOrIndexReads) {
  // A run of the start pixel must not put it in the index: slot 63 of
  // (0,0,0,255) is still zero afterwards.
  int w, h;
  // The slot is the XOR of the four channels, cut to six bits: 255 & 63 = 63. 0x3F then reads that
  // slot.
  Pixels pixels = Decode(File(2, 1, {0x40, 0x3F}), &w, &h);
  ASSERT_TRUE(pixels);
  const uint8_t expected[8] = {0, 0, 0, 255, 0, 0, 0, 0};
  EXPECT_EQ(0, std::memcmp(pixels.get(), expected, 8));
}

TEST(QOIFDecoder, RoundTripsRandomImagesPlainAndPacked) {
  // The fixed seed makes a failure repeatable, while sharing one generator gives each round
  // different images.
  std::mt19937 random(1234);
  const int sizes[][2] = {{1, 1}, {3, 7}, {64, 64}, {257, 31}, {500, 3}};
  for (int round = 0; round < 4; ++round) {
    for (auto& size : sizes) {
      Image image = MakeVariedImage(size[0], size[1], random);
      Bytes plain = EncodeQOIF(image, random);
      for (const Bytes& file : {plain, PackQOIF(plain)}) {
        int w = 0, h = 0;
        Pixels pixels = Decode(file, &w, &h);
        ASSERT_TRUE(pixels) << size[0] << "x" << size[1] << " magic " << file[0];
        ASSERT_EQ(w, image.width);
        ASSERT_EQ(h, image.height);
        EXPECT_EQ(0, std::memcmp(pixels.get(), image.rgba.data(), image.rgba.size()))
            << size[0] << "x" << size[1] << " magic " << file[0];
      }
    }
  }
}

TEST(QOIFDecoder, SignatureIsMatchedAsBytes) {
  Bytes file = File(1, 1, {0x40});
  std::memcpy(file.data(), "qoif", 4);  // the same letters in the other byte order
  int w = 0, h = 0;
  EXPECT_FALSE(Decode(file, &w, &h));
  EXPECT_EQ(w, -1);
  EXPECT_EQ(h, -1);
}

TEST(QOIFDecoder, RefusesMalformedFiles) {
  std::mt19937 random(7);
  Image image = MakeVariedImage(16, 16, random);
  Bytes plain = EncodeQOIF(image, random);
  Bytes packed = PackQOIF(plain);

  Bytes damaged = packed;
  damaged[20] ^= 0x55;  // inside the bzip2 stream
  Bytes innerSize = plain;
  innerSize[4] = 15;  // inner width differs from the outer one
  Bytes innerSizePacked = PackQOIF(innerSize);
  // Bytes 4 to 7 are width and height. Copying them back makes the outer header say 16 x 16 again,
  // so only the inner width of 15 is wrong.
  std::memcpy(innerSizePacked.data() + 4, plain.data() + 4, 4);
  Bytes zipOfZip = PackQOIF(packed);
  std::memcpy(zipOfZip.data() + 4, plain.data() + 4, 4);
  Bytes hugeClaim = packed;
  // This is the top byte of a low-byte-first number, so the claim exceeds 2 billion bytes.
  hugeClaim[11] = 0x7F;  // unpacked size far beyond what 16 x 16 pixels can take

  // The counts are just past the limit: the header needs 12 bytes and gets 11, 0x42 runs for 3
  // pixels in a width of 2, and 0x60 0x08 runs for 8 + 33 = 41 in a width of 40.
  struct Case {
    const char* name;
    Bytes file;
  } cases[] = {
      {"too short", Bytes(plain.begin(), plain.begin() + 11)},
      {"zero width", File(0, 1, {0x40})},
      {"stream ends early", Bytes(plain.begin(), plain.end() - 1)},
      {"run overshoots the image", File(2, 1, {0x42})},
      {"long run overshoots", File(40, 1, {0x60, 0x08})},
      {"truncated medium diff", File(1, 1, {0xC0})},
      {"truncated large diff", File(1, 1, {0xE0, 0x00})},
      {"truncated colour", File(1, 1, {0xFF, 1, 2, 3})},
      {"damaged bzip2", damaged},
      {"inner size differs", innerSizePacked},
      {"packed inside packed", zipOfZip},
      {"unpacked size lies", hugeClaim},
      {"packed size too small",
       [&] {
         Bytes b = packed;
         // Four unpacked bytes could not even hold the inner 12-byte header.
         b[8] = 4;
         b[9] = b[10] = b[11] = 0;
         return b;
       }()},
  };
  for (const Case& c : cases) {
    int w = 0, h = 0;
    EXPECT_FALSE(Decode(c.file, &w, &h)) << c.name;
    EXPECT_EQ(w, -1) << c.name;
  }
}

TEST(QOIFDecoder, HeaderReaderGivesTheOuterSize) {
  Bytes file = File(300, 20, {});
  int w = 0, h = 0;
  EXPECT_TRUE(ReadQOIFFileHeader(file.data(), int(file.size()), &w, &h, false));
  EXPECT_EQ(w, 300);
  EXPECT_EQ(h, 20);
  // Seven bytes end between the two bytes of the height.
  EXPECT_FALSE(ReadQOIFFileHeader(file.data(), 7, &w, &h, false));
  EXPECT_EQ(ReadQOIFFilePreallocated(file.data(), int(file.size()), &w, &h, file.data(), false), nullptr);
}

}  // namespace
