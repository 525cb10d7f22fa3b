/*
 * Checks DDS header parsing and payload extraction on files that EncodeDDS builds in memory from a
 * DDSSpec. A default spec is a valid DXT5 header without a payload, and each test changes just the
 * fields it is about. ReadDDSFileHeader only reports size, mip count and format, whereas
 * ReadDDSFile also returns a copy of the texture data, which Pixels frees at the end of its scope.
 */
#include <gtest/gtest.h>

#include <string>

#include "DecodedPixels.h"
#include "Files/Base/Console.h"
#include "Files/Graphics/ImageDecode.h"
#include "ImageEncoders.h"

namespace {

// The first character sits in the lowest byte, as in the file: 0x35545844 is stored as 44 58 54
// 35, the letters DXT5.
constexpr uint32_t kDXT5 = 0x35545844, kDX10 = 0x30315844, kDXT1 = 0x31545844;

// The debug console's lines while alive, kept off standard output.
class ConsoleLines {
 public:
  ConsoleLines() {
    s_text.clear();
    // The hook is a plain function pointer, so the lambda cannot capture anything and the text has
    // to be static. Only one ConsoleLines can therefore be in use at a time.
    g_pOutputFunc = [](const char* text) { s_text += text; };
    g_fInhibitDefaultOutput = true;
  }
  ~ConsoleLines() {
    g_pOutputFunc = nullptr;
    g_fInhibitDefaultOutput = false;
  }
  const std::string& Text() const { return s_text; }

 private:
  static inline std::string s_text;
};

// A valid DXT5 header with one field changed.
template <typename Change>
DDSSpec With(Change change) {
  // Starting from the defaults means a refused header can only be due to what the lambda changed.
  DDSSpec spec;
  change(spec);
  return spec;
}

TEST(DDSDecoder, HeaderAcceptanceTable) {
  struct Case {
    const char* name;
    DDSSpec spec;
    bool accepted;
    int format;  // expected format (the caller's 99 when left alone)
  } cases[] = {
      {"DXT5", {}, true, 5},
      {"DX10 with BC7", With([](DDSSpec& s) { s.fourCC = kDX10; }), true, 16},
      {"DX10 with another DXGI format", With([](DDSSpec& s) { s.fourCC = kDX10, s.dxgiFormat = 71; }), true,
       99},
      {"FourCC 0xFFFFFFFF", With([](DDSSpec& s) { s.fourCC = 0xFFFFFFFFu, s.extra1 = 7, s.extra2 = 9; }),
       true, 17},
      {"header size not 124", With([](DDSSpec& s) { s.headerSize = 123; }), false, 99},
      {"pixel format size not 32", With([](DDSSpec& s) { s.pixelFormatSize = 31; }), false, 99},
      {"pixel format flags not FourCC", With([](DDSSpec& s) { s.pixelFormatFlags = 0x41; }), false, 99},
      {"DXT1 is not supported", With([](DDSSpec& s) { s.fourCC = kDXT1; }), false, 99},
  };
  for (const Case& c : cases) {
    Bytes file = EncodeDDS(c.spec);
    int w = -5, h = -5, mips = -5, extra1 = -5, extra2 = -5;
    // 99 is a marker no case expects to be written. It must survive a refusal, and also an
    // accepted DX10 header whose DXGI format is not recognised.
    eTextureFormat format = eTextureFormat(99);
    bool ok =
        ReadDDSFileHeader(file.data(), int(file.size()), &w, &h, &mips, &format, false, &extra1, &extra2);
    EXPECT_EQ(ok, c.accepted) << c.name;
    EXPECT_EQ(int(format), c.format) << c.name;
    if (!ok) continue;
    EXPECT_EQ(w, int(c.spec.width));
    EXPECT_EQ(h, int(c.spec.height));
    EXPECT_EQ(mips, int(c.spec.mipCount));
    // The two extra values are filled in from the header only for the FourCC 0xFFFFFFFF.
    if (c.format == 17) {
      EXPECT_EQ(extra1, 7);
      EXPECT_EQ(extra2, 9);
    }
  }
}

TEST(DDSDecoder, SizesAndMipsComeFromTheirOwnFields) {
  DDSSpec spec;
  // Width, height and mip count all differ, so two fields read in the wrong order would show.
  spec.width = 256;
  spec.height = 64;
  spec.mipCount = 7;
  Bytes file = EncodeDDS(spec);
  int w, h, mips;
  eTextureFormat format = eTextureFormat_None;
  ASSERT_TRUE(ReadDDSFileHeader(file.data(), int(file.size()), &w, &h, &mips, &format, false));
  EXPECT_EQ(w, 256);
  EXPECT_EQ(h, 64);
  EXPECT_EQ(mips, 7);
}

TEST(DDSDecoder, PayloadIsCopiedFromAfterTheHeader) {
  Bytes block = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  // The payload starts after 4 + 124 = 128 bytes for DXT5 and 20 bytes later, at 148, for DX10. A
  // fixed offset would return part of the DX10 header as texture data.
  for (uint32_t fourCC : {kDXT5, kDX10}) {
    DDSSpec spec;
    spec.fourCC = fourCC;
    spec.payload = block;
    Bytes file = EncodeDDS(spec);
    int w, h, mips;
    eTextureFormat format;
    Pixels payload(ReadDDSFile(file.data(), int(file.size()), &w, &h, &mips, &format, false));
    ASSERT_TRUE(payload);
    EXPECT_EQ(Bytes(payload.get(), payload.get() + block.size()), block);
  }
}

TEST(DDSDecoder, ShortOrForeignDataIsRefused) {
  Bytes file = EncodeDDS({});
  int w, h, mips;
  eTextureFormat format;
  // One byte short of the 128 that the magic and header need.
  EXPECT_FALSE(ReadDDSFileHeader(file.data(), 127, &w, &h, &mips, &format, false));
  DDSSpec dx10;
  dx10.fourCC = kDX10;
  Bytes dx10File = EncodeDDS(dx10);
  // 140 bytes hold the basic header but end inside the DX10 extension, which runs to 148.
  EXPECT_FALSE(ReadDDSFileHeader(dx10File.data(), 140, &w, &h, &mips, &format, false));  // DX10 header cut
  Bytes wrongMagic = file;
  // Only the last of the four magic bytes is changed, so all four have to be compared.
  wrongMagic[3] = 'X';
  EXPECT_FALSE(ReadDDSFileHeader(wrongMagic.data(), int(wrongMagic.size()), &w, &h, &mips, &format, false));
  EXPECT_EQ(ReadDDSFile(wrongMagic.data(), int(wrongMagic.size()), &w, &h, &mips, &format, false), nullptr);
  // The length is large enough for a header, so it is the null pointer that causes the refusal.
  EXPECT_FALSE(ReadDDSFileHeader(nullptr, 200, &w, &h, &mips, &format, false));
}

TEST(DDSDecoder, AHeaderWithoutTextureDataIsRefusedWithAMessage) {
  for (uint32_t fourCC : {kDXT5, kDX10, 0xFFFFFFFFu}) {
    SCOPED_TRACE(fourCC);
    DDSSpec spec;
    spec.fourCC = fourCC;
    Bytes file = EncodeDDS(spec);  // no payload
    int w, h, mips;
    eTextureFormat format;
    // The header alone is valid and is accepted; only reading the texture data fails.
    EXPECT_TRUE(ReadDDSFileHeader(file.data(), int(file.size()), &w, &h, &mips, &format, false));
    // Created after the header call, so it holds only what ReadDDSFile prints, and created anew in
    // each round, which clears the text of the one before.
    ConsoleLines console;
    EXPECT_EQ(ReadDDSFile(file.data(), int(file.size()), &w, &h, &mips, &format, false), nullptr);
    EXPECT_EQ(console.Text(), "ReadDDSFile: the file holds a header but no texture data\n");
  }
}

}  // namespace
