// Every decoder is fed truncations and byte damage of valid files; each must
// either fail cleanly or return a whole image (run under ASan/UBSan).
#include <gtest/gtest.h>

#include <functional>

#include "DecodedPixels.h"
#include "Files/Graphics/ImageDecode.h"
#include "Files/Graphics/PNGFile.h"
#include "ImageEncoders.h"

namespace {

using Decoder = std::function<void(const Bytes&)>;

// Non-null pixels need positive sizes, and a null result needs both sizes at -1. The callers start
// w and h at 0, so a decoder that fails without setting them is caught.
void ExpectWholeOrNothing(unsigned char* pixels, int w, int h, const char* name) {
  if (pixels) {
    EXPECT_GT(w, 0) << name;
    EXPECT_GT(h, 0) << name;
    // Touch the last byte: the block must really hold w x h x 4 bytes.
    volatile unsigned char last = pixels[size_t(w) * h * 4 - 1];
    (void)last;
  } else {
    EXPECT_EQ(w, -1) << name;
    EXPECT_EQ(h, -1) << name;
  }
}

void Mangle(const Bytes& valid, const Decoder& decode, std::mt19937& random) {
  // About 200 cuts at most: a 1000-byte file is cut every 6 bytes, and one under 200 bytes at each
  // length. The full file is not among them.
  for (size_t cut = 0; cut < valid.size(); cut += 1 + valid.size() / 200)
    decode(Bytes(valid.begin(), valid.begin() + cut));
  for (int round = 0; round < 300; ++round) {
    // Each round damages a fresh copy, so at most four bytes differ from the valid file.
    Bytes damaged = valid;
    int flips = 1 + int(random() % 4);
    // The XOR value lies between 1 and 255, so a flip always changes the byte it hits.
    for (int i = 0; i < flips; ++i) damaged[random() % damaged.size()] ^= uint8_t(1 + random() % 255);
    decode(damaged);
  }
}

TEST(MalformedInput, EveryDecoderFailsCleanly) {
  // The fixed seed makes a failure repeatable. The cases share this generator, so adding one
  // changes the damage done to those after it.
  std::mt19937 random(77);
  Image image = MakeVariedImage(24, 17, random);
  Bytes qoi = EncodeQOIF(image, random);
  Bytes grey(24 * 17, 100);
  struct Case {
    const char* name;
    Bytes valid;
    Decoder decode;
  } cases[] = {
      {"PNG", EncodeRGBAPNG(image),
       [](const Bytes& b) {
         int w = 0, h = 0;
         qjPNGFile state;
         unsigned char* p = ReadPNGFileCustomContext(&state, b.data(), int(b.size()), &w, &h, false);
         ExpectWholeOrNothing(p, w, h, "PNG");
         // This decoder works on a state object owned by the caller, so cleanup goes through
         // FreePNG, and only after the check above has read the pixels.
         FreePNG(&state, true);
         // The header reader gets the same damaged bytes; its result is ignored, as the point is
         // only that it stays within the buffer.
         ReadPNGFileHeader(b.data(), int(b.size()), &w, &h, false);
       }},
      {"JPEG", EncodeJPEG(24, 17, 1, grey, 60),
       [](const Bytes& b) {
         int w = 0, h = 0;
         Pixels p(ReadJPEGFile(b.data(), int(b.size()), &w, &h, false));
         ExpectWholeOrNothing(p.get(), w, h, "JPEG");
         ReadJPEGFileHeader(b.data(), int(b.size()), &w, &h, false);
       }},
      {"GIF", EncodeGIF({24, 17, Bytes(24 * 17, 3), Bytes(3 * 8, 50), 2}),
       [](const Bytes& b) {
         int w = 0, h = 0;
         Pixels p(ReadGIFFile(b.data(), int(b.size()), &w, &h, false, true));
         ExpectWholeOrNothing(p.get(), w, h, "GIF");
       }},
      {"QOI", qoi,
       [](const Bytes& b) {
         int w = 0, h = 0;
         Pixels p(ReadQOIFFile(b.data(), int(b.size()), &w, &h, false));
         ExpectWholeOrNothing(p.get(), w, h, "QOI");
       }},
      {"QOI packed", PackQOIF(qoi),
       [](const Bytes& b) {
         int w = 0, h = 0;
         Pixels p(ReadQOIFFile(b.data(), int(b.size()), &w, &h, false));
         ExpectWholeOrNothing(p.get(), w, h, "QOI packed");
       }},
      {"DDS",
       [] {
         DDSSpec s;
         // The default spec is a 4 x 4 DXT5 image, which is exactly one 16-byte block.
         s.payload = Bytes(16, 1);
         return EncodeDDS(s);
       }(),
       [](const Bytes& b) {
         // Block-compressed data does not take w x h x 4 bytes, so the shared check does not
         // apply; the case only decodes and releases the result.
         int w, h, mips;
         eTextureFormat format;
         Pixels p(ReadDDSFile(b.data(), int(b.size()), &w, &h, &mips, &format, false));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Mangle(c.valid, c.decode, random);
  }
}

}  // namespace
