/*
 * Builds small PNGs in memory with the encoder helpers, decodes them through the readers in
 * PNGFile.h and compares the RGBA bytes, the reported size and the state left behind. Reads go
 * either through a qjPNGFile owned by the test, released with FreePNG, or through the shared
 * g_pPNGFile, released with FreePNGFile. A pointer returned by a shared read is used before that
 * release. Hostile input is made by hand from raw chunks, and one such decode runs in a child
 * process under a memory limit. The last two tests call the halving functions directly on plain
 * buffers.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "DecodedPixels.h"
#include "Files/Graphics/ImageDecode.h"
#include "Files/Graphics/PNGFile.h"
#include "ImageEncoders.h"
#include "tests/common/SanitizerBuild.h"

namespace {

// Restores the global texture scale after a test changes it.
struct ScopedTextureScale {
  explicit ScopedTextureScale(int scale) { g_TextureScale = scale; }
  // The scale goes back to 1, not to the value found on entry, so 1 has to be the resting value
  // between tests.
  ~ScopedTextureScale() { g_TextureScale = 1; }
};

// Frees the shared decode state when the test ends, also when an ASSERT returns early, so the next
// test does not start with this one's image.
struct PNGReadGuard {
  ~PNGReadGuard() { FreePNGFile(); }
};

Bytes Rgba(std::initializer_list<uint8_t> values) { return Bytes(values); }

// Samples are the raw row bytes, already packed when the depth is below 8 bits, and the palette is
// a list of RGB triples. Transparency is not a parameter; a case that needs it sets the field
// afterwards.
PNGSpec Spec(int w, int h, int colourType, int depth, Bytes samples, Bytes palette = {},
             bool interlaced = false) {
  PNGSpec spec;
  spec.width = w;
  spec.height = h;
  spec.colourType = colourType;
  spec.bitDepth = depth;
  spec.interlaced = interlaced;
  spec.samples = std::move(samples);
  spec.palette = std::move(palette);
  return spec;
}

struct KindCase {
  const char* name;
  PNGSpec spec;
  Bytes expected;  // RGBA
};

TEST(PNGDecoder, EveryColourTypeBecomesRGBA) {
  PNGSpec grey = Spec(2, 1, PNG_COLOR_TYPE_GRAY, 8, {10, 200});
  // One byte carries both pixels, high nibble first. Expanding to 8 bits multiplies by 17, so 0
  // stays 0 and 15 becomes 255.
  PNGSpec grey4 = Spec(2, 1, PNG_COLOR_TYPE_GRAY, 4, {0x0F});  // 0 and 15 of 15
  PNGSpec greyAlpha = Spec(1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {77, 128});
  PNGSpec rgb = Spec(1, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3});
  // 16-bit samples are stored high byte first and stripping keeps that byte: 0x1234 becomes 0x12,
  // 0x5678 becomes 0x56 and 0x9ABC becomes 0x9A.
  PNGSpec rgb16 = Spec(1, 1, PNG_COLOR_TYPE_RGB, 16, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC});
  PNGSpec rgba16 = Spec(1, 1, PNG_COLOR_TYPE_RGBA, 16, {1, 0, 2, 0, 3, 0, 4, 0});
  PNGSpec palette = Spec(3, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 2}, {255, 0, 0, 0, 255, 0, 0, 0, 255});
  PNGSpec paletteTRNS = palette;
  paletteTRNS.transparency = {0, 128};  // entry 2 has no alpha given: opaque
  // 0x18 is 00 01 10 00 in binary: entries 0, 1 and 2, followed by two padding bits that must not
  // turn into a pixel.
  PNGSpec palette2bit = Spec(3, 1, PNG_COLOR_TYPE_PALETTE, 2, {0x18}, {9, 9, 9, 50, 60, 70, 1, 2, 3});
  // All 24 bytes differ, so a pixel put in the wrong place by the interlace passes shows up in the
  // comparison.
  Image image{3, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}};
  PNGSpec interlaced = Spec(3, 2, PNG_COLOR_TYPE_RGBA, 8, image.rgba, {}, true);

  const KindCase cases[] = {
      {"grey becomes opaque RGB", grey, Rgba({10, 10, 10, 255, 200, 200, 200, 255})},
      {"4-bit grey expands", grey4, Rgba({0, 0, 0, 255, 255, 255, 255, 255})},
      {"grey with alpha keeps alpha", greyAlpha, Rgba({77, 77, 77, 128})},
      {"RGB gets opaque alpha", rgb, Rgba({1, 2, 3, 255})},
      {"16-bit samples are stripped", rgb16, Rgba({0x12, 0x56, 0x9A, 255})},
      {"16-bit RGBA is stripped", rgba16, Rgba({1, 2, 3, 4})},
      {"palette without tRNS is opaque", palette, Rgba({255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255})},
      {"palette with tRNS keeps transparency", paletteTRNS,
       Rgba({255, 0, 0, 0, 0, 255, 0, 128, 0, 0, 255, 255})},
      {"2-bit palette expands", palette2bit, Rgba({9, 9, 9, 255, 50, 60, 70, 255, 1, 2, 3, 255})},
      {"interlaced", interlaced, image.rgba},
  };
  for (const KindCase& c : cases) {
    Bytes file = EncodePNG(c.spec);
    int w = 0, h = 0;
    qjPNGFile state;
    unsigned char* pixels = ReadPNGFileCustomContext(&state, file.data(), int(file.size()), &w, &h, false);
    ASSERT_TRUE(pixels) << c.name;
    EXPECT_EQ(w, c.spec.width) << c.name;
    EXPECT_EQ(h, c.spec.height) << c.name;
    // The expected bytes set the length compared, four for each pixel, so a 3 x 1 case checks 12
    // bytes.
    EXPECT_EQ(Bytes(pixels, pixels + c.expected.size()), c.expected) << c.name;
    FreePNG(&state, true);
  }
}

// The second read follows without a free in between, so it must replace the shared image instead
// of handing back the first. The width going from 1 to 2 and the blue pixels tell the two apart.
TEST(PNGDecoder, SecondReadDecodesTheNewData) {
  PNGReadGuard guard;
  Bytes red = EncodeRGBAPNG({1, 1, {255, 0, 0, 255}});
  Bytes blue = EncodeRGBAPNG({2, 1, {0, 0, 255, 255, 0, 0, 255, 7}});
  int w = 0, h = 0;
  unsigned char* first = ReadPNGFile(red.data(), int(red.size()), &w, &h, false);
  ASSERT_TRUE(first);
  EXPECT_EQ(w, 1);
  unsigned char* second = ReadPNGFile(blue.data(), int(blue.size()), &w, &h, false);
  ASSERT_TRUE(second);
  EXPECT_EQ(w, 2);
  EXPECT_EQ(Bytes(second, second + 8), Rgba({0, 0, 255, 255, 0, 0, 255, 7}));
  EXPECT_NE(g_pPNGFile, nullptr);
  // The guard calls this again at the end of the test, so freeing must also work when g_pPNGFile
  // is already null.
  FreePNGFile();
  EXPECT_EQ(g_pPNGFile, nullptr);
}

TEST(PNGDecoder, FailedReadDropsTheSharedState) {
  Bytes file = EncodeRGBAPNG({1, 1, {1, 2, 3, 4}});
  // The closing chunk takes 12 bytes and the data chunk's checksum 4, so removing 20 also takes
  // the last 4 bytes of compressed data.
  file.resize(file.size() - 20);  // cut inside the image data
  int w = 0, h = 0;
  EXPECT_EQ(ReadPNGFile(file.data(), int(file.size()), &w, &h, false), nullptr);
  EXPECT_EQ(w, -1);
  EXPECT_EQ(h, -1);
  EXPECT_EQ(g_pPNGFile, nullptr);
}

// Appends length, type, data and checksum, both numbers high byte first. The length counts the
// data alone, while the checksum covers type and data.
void AppendChunk(Bytes& file, const char* type, const Bytes& data) {
  const uint32_t length = uint32_t(data.size());
  for (int shift = 24; shift >= 0; shift -= 8) file.push_back(uint8_t(length >> shift));
  // Taken after the length is written, so that the checksum starts at the type.
  const size_t typeAt = file.size();
  file.insert(file.end(), type, type + 4);
  file.insert(file.end(), data.begin(), data.end());
  const uint32_t crc = uint32_t(crc32(0, file.data() + typeAt, uInt(file.size() - typeAt)));
  for (int shift = 24; shift >= 0; shift -= 8) file.push_back(uint8_t(crc >> shift));
}

// 69 bytes whose header claims 23170 x 23170 RGBA: 2 GiB of pixels that its
// 12 bytes of deflate data could never fill.
Bytes PNGClaimingTwoGigabytes() {
  Bytes file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // 23170 x 23170 x 4 is 2147395600, just below the signed 32-bit limit of 2147483647. A side of
  // 23171 would pass it, so a plain overflow check on the byte count does not catch this header.
  const uint8_t side[4] = {0x00, 0x00, 0x5A, 0x82};  // 23170
  Bytes header(side, side + 4);
  header.insert(header.end(), side, side + 4);
  header.insert(header.end(), {8, PNG_COLOR_TYPE_RGBA, 0, 0, 0});
  AppendChunk(file, "IHDR", header);
  const Bytes rows(4, 0);
  Bytes deflated(compressBound(uLong(rows.size())));
  // Holds the room available on the way in and the bytes written on the way out; the buffer is
  // then cut to that size, since compressBound gives only an upper limit.
  uLongf deflatedSize = uLongf(deflated.size());
  compress2(deflated.data(), &deflatedSize, rows.data(), uLong(rows.size()), 9);
  deflated.resize(deflatedSize);
  AppendChunk(file, "IDAT", deflated);
  AppendChunk(file, "IEND", {});
  return file;
}

// Exits 0 when the decode refuses the file, in a child process.
[[noreturn]] void DecodeUnderOneGigabyte(const Bytes& file) {
#ifndef RUNNER_UNDER_ASAN
  // Soft and hard limit are both 1 GiB. The limit lasts for the rest of the process, which is why
  // this runs in a child.
  const rlimit limit = {rlim_t(1) << 30, rlim_t(1) << 30};
  setrlimit(RLIMIT_AS, &limit);
#endif
  int width = 0, height = 0;
  const bool refused = ReadPNGFile(file.data(), int(file.size()), &width, &height, false) == nullptr;
  // Leaves at once, without destructors or exit handlers. An uncaught std::bad_alloc would end the
  // child by a signal instead, which the parent does not take for exit code 0.
  std::_Exit(refused && width == -1 ? 0 : 1);
}

TEST(PNGDecoder, AHeaderClaimingMoreThanItsDataCanInflateToIsRefused) {
  const Bytes liar = PNGClaimingTwoGigabytes();
  EXPECT_EQ(liar.size(), 69u);
  int w = 0, h = 0;
  // Signature and header chunk are well formed, yet the header read refuses too. Deflate grows at
  // most about 1032 to 1, so 12 bytes yield some 12 KB.
  EXPECT_FALSE(ReadPNGFileHeader(liar.data(), int(liar.size()), &w, &h, false));
  // Reserving the claimed block first would throw std::bad_alloc under a
  // 1 GiB address space; ASan's shadow memory does not fit under one.
  EXPECT_EXIT(DecodeUnderOneGigabyte(liar), testing::ExitedWithCode(0), "");
}

// A real image compresses far less than the bound allows, even one colour.
TEST(PNGDecoder, ALargeEvenImageStillDecodes) {
  PNGReadGuard guard;
  constexpr int kSide = 4096;
  // 64 MiB of one repeated byte compress about as well as pixels can, which brings the file close
  // to the refusal bound from the permitted side.
  const Bytes file = EncodeRGBAPNG({kSide, kSide, Bytes(size_t(kSide) * kSide * 4, 0x5A)});
  int w = 0, h = 0;
  unsigned char* pixels = ReadPNGFile(file.data(), int(file.size()), &w, &h, false);
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(w, kSide);
  EXPECT_EQ(h, kSide);
  // The very last byte shows that decoding ran to the end of the image.
  EXPECT_EQ(pixels[size_t(kSide) * kSide * 4 - 1], 0x5A);
}

// Each halving divides the scale by two and needs both sides above 1. Scale 3 gives one halving,
// 64 x 32 to 32 x 16. Scale 4 on 6 x 2 stops at 3 x 1, and 1 x 256 is not halved at all.
TEST(PNGDecoder, TextureScaleHalvesOnlyWhenAskedAndPossible) {
  struct Case {
    int scale, width, height;
    bool apply;
    int expectWidth, expectHeight;
  } cases[] = {
      {4, 256, 256, true, 64, 64}, {4, 1, 256, true, 1, 256}, {2, 64, 32, true, 32, 16},
      {3, 64, 32, true, 32, 16},   {8, 64, 64, true, 8, 8},   {4, 256, 256, false, 256, 256},
      {1, 64, 64, true, 64, 64},   {4, 6, 2, true, 3, 1},
  };
  for (const Case& c : cases) {
    ScopedTextureScale scale(c.scale);
    PNGReadGuard guard;
    // With one value everywhere the averages remain 100, however many halvings take place.
    Image image{c.width, c.height, Bytes(size_t(c.width) * c.height * 4, 100)};
    Bytes file = EncodeRGBAPNG(image);
    int w = 0, h = 0;
    unsigned char* pixels = ReadPNGFile(file.data(), int(file.size()), &w, &h, c.apply);
    ASSERT_TRUE(pixels);
    EXPECT_EQ(w, c.expectWidth) << c.scale << " " << c.width << "x" << c.height;
    EXPECT_EQ(h, c.expectHeight) << c.scale << " " << c.width << "x" << c.height;
    EXPECT_EQ(pixels[0], 100);
  }
}

TEST(PNGDecoder, PreallocatedAndHeaderReads) {
  Image image{2, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}};
  Bytes file = EncodeRGBAPNG(image);
  int w = 0, h = 0;
  ASSERT_TRUE(ReadPNGFileHeader(file.data(), int(file.size()), &w, &h, false));
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 2);
  // 2 x 2 x 4 bytes, owned by the caller; success is reported by returning this same pointer.
  Bytes buffer(16, 0);
  EXPECT_EQ(ReadPNGFilePreallocated(file.data(), int(file.size()), &w, &h, buffer.data(), false),
            buffer.data());
  EXPECT_EQ(buffer, image.rgba);

  Bytes notPNG = file;
  notPNG[1] = 'X';
  EXPECT_FALSE(ReadPNGFileHeader(notPNG.data(), int(notPNG.size()), &w, &h, false));
  EXPECT_EQ(w, -1);
  EXPECT_EQ(ReadPNGFilePreallocated(notPNG.data(), int(notPNG.size()), &w, &h, buffer.data(), false),
            nullptr);
  EXPECT_EQ(ReadPNGFileCustomContext(nullptr, file.data(), int(file.size()), &w, &h, false), nullptr);
}

// The state still holds a 4-byte image when 64 bytes are needed, so the second read must not write
// into the block of the first.
TEST(PNGDecoder, ReusedStateDecodesALargerImageSafely) {
  Image small{1, 1, {1, 2, 3, 4}};
  Image large{4, 4, Bytes(64, 9)};
  Bytes smallFile = EncodeRGBAPNG(small), largeFile = EncodeRGBAPNG(large);
  qjPNGFile state;
  int w = 0, h = 0;
  ASSERT_TRUE(ReadPNGFileCustomContext(&state, smallFile.data(), int(smallFile.size()), &w, &h, false));
  unsigned char* pixels =
      ReadPNGFileCustomContext(&state, largeFile.data(), int(largeFile.size()), &w, &h, false);
  ASSERT_TRUE(pixels);
  EXPECT_EQ(w, 4);
  EXPECT_EQ(Bytes(pixels, pixels + 64), large.rgba);
  FreePNG(&state, true);
}

TEST(HalfTexture, AveragesFourPixelsAndWorksInPlace) {
  // 4 x 2 RGBA image halved to 2 x 1.
  Bytes image = {0, 0, 0, 0, 4, 8, 12, 16, 100, 100, 100, 100, 200, 200, 200, 200,
                 8, 8, 8, 8, 0, 0, 0,  0,  103, 103, 103, 103, 201, 201, 201, 201};
  Bytes out(8);
  // First channel: (0 + 4 + 8 + 0) / 4 = 3. Second pixel: (100 + 200 + 103 + 201) / 4 = 151.
  HalfTextureRGBA(2, 1, out.data(), 4, 2, image.data());
  EXPECT_EQ(out, Rgba({3, 4, 5, 6, 151, 151, 151, 151}));
  // Source and destination are the same block, so a result may only overwrite pixels that have
  // already been averaged. Just the first 8 bytes are output afterwards.
  HalfTextureRGBA(2, 1, image.data(), 4, 2, image.data());
  EXPECT_EQ(Bytes(image.begin(), image.begin() + 8), out);

  Bytes rgb = {0, 0, 0, 4, 4, 4, 8, 8, 8, 12, 12, 12};  // 2 x 2 RGB
  Bytes rgbOut(3);
  HalfTextureRGB(1, 1, rgbOut.data(), 2, 2, rgb.data());
  EXPECT_EQ(rgbOut, Rgba({6, 6, 6}));
}

TEST(HalfTexture, OddSourcesStayInsideTheImage) {
  // 3 x 3 to 1 x 1 and 5 x 1 to 2 x 1 read only existing pixels (checked
  // under AddressSanitizer with exact-size buffers).
  Bytes three(3 * 3 * 4, 40), five(5 * 4, 80), out(8);
  HalfTextureRGBA(1, 1, out.data(), 3, 3, three.data());
  EXPECT_EQ(out[0], 40);
  // There is no second row to average with here. All source bytes are 80, so the result is 80
  // whichever existing pixels are used.
  HalfTextureRGBA(2, 1, out.data(), 5, 1, five.data());
  EXPECT_EQ(out[4], 80);
}

}  // namespace
