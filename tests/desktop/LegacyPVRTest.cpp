/*
 * Checks the legacy PVR decoder against known pictures and against headers it has to turn down.
 * Fixtures are read whole and decoded beside a PNG of the same picture, while the refusal cases
 * are built in memory as a 52-byte header plus filler and then spoilt one field at a time. Console
 * text is captured during the refusals, because each must leave the image empty and print one line
 * or nothing, depending on whether the tag was there.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Graphics/ImageDecode.h"
#include "desktop/LegacyPVR.h"

namespace {

// A file that cannot be opened gives an empty vector, not an error, so a missing fixture only
// shows up in the caller's assertions.
std::vector<uint8_t> ReadFixture(const std::string& name) {
  std::ifstream file(std::string(RUNNER_TEST_DATA_DIR) + "/graphics/pvrtc/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Stores the lowest byte first whatever the host's byte order: 0x21525650 at 44 becomes 50 56 52
// 21 in bytes 44 to 47. Nothing grows the vector, so at + 4 must not pass its end.
void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// A header the way the outside encoder writes it, with room for a payload.
std::vector<uint8_t> Header(uint32_t width, uint32_t height, uint32_t bits, size_t payload) {
  std::vector<uint8_t> bytes(52 + payload, 0x33);
  // Only the header is cleared, so fields not set below read as 0 while the payload keeps its
  // non-zero filler.
  std::fill(bytes.begin(), bytes.begin() + 52, 0);
  PutU32(bytes, 0, 52);
  // Height is stored before width, the reverse of the parameter order.
  PutU32(bytes, 4, height);
  PutU32(bytes, 8, width);
  PutU32(bytes, 24, bits);
  PutU32(bytes, 44, 0x21525650);
  return bytes;
}

// Collects console output for as long as it lives. The output function captures nothing, so the
// text has to be static, and two live instances would share it.
class ConsoleLines {
 public:
  ConsoleLines() {
    s_text.clear();
    g_pOutputFunc = [](const char* text) { s_text += text; };
    g_fInhibitDefaultOutput = true;
  }
  ~ConsoleLines() {
    g_pOutputFunc = nullptr;
    g_fInhibitDefaultOutput = false;
  }
  static inline std::string s_text;
};

// The encoder's files decode to its own decoded pictures; the bit count picks the rate.
TEST(LegacyPVR, TheEncodersFilesDecodeToItsPictures) {
  struct Case {
    const char* name;
    int side;
    size_t payload;
  };
  // Payload sizes follow from the rate and the minimum block area: 32 x 32 at 4 bits is 1024 / 2 =
  // 512 bytes, while 4 x 4 is stored as 8 x 8 at 4 bits or 16 x 8 at 2 bits, 32 bytes either way.
  for (const Case& c : {Case{"32x32_o_4", 32, 512}, Case{"4x4_a_4", 4, 32}, Case{"4x4_o_2", 4, 32},
                        Case{"64x32_a_2", 64, 512}}) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> pvr = ReadFixture(std::string(c.name) + ".pvr");
    const std::vector<uint8_t> png = ReadFixture(std::string(c.name) + ".png");
    ASSERT_EQ(pvr.size(), 52 + c.payload);
    LegacyPVRImage image;
    ASSERT_TRUE(LegacyPVR_Decode(pvr.data(), int(pvr.size()), 2048, &image));
    int w = 0, h = 0;
    const unsigned char* expected = ReadPNGFile(png.data(), int(png.size()), &w, &h, false);
    ASSERT_NE(expected, nullptr);
    // The sizes are asserted because std::equal below reads as many bytes from the PNG as the
    // decoded image holds.
    ASSERT_EQ(image.width, w);
    ASSERT_EQ(image.height, h);
    EXPECT_EQ(w, c.side);
    EXPECT_TRUE(std::equal(image.rgba.begin(), image.rgba.end(), expected));
    // Releases the pixels that expected points to, so the comparison has to come first.
    FreePNGFile();
  }
}

TEST(LegacyPVR, ABitCountOtherThanTwoMeansFourBits) {
  // Same 32 x 32 payload read at 4 bits under any other count.
  std::vector<uint8_t> pvr = ReadFixture("32x32_o_4.pvr");
  LegacyPVRImage reference, other;
  ASSERT_TRUE(LegacyPVR_Decode(pvr.data(), int(pvr.size()), 2048, &reference));
  for (uint32_t bits : {0u, 3u, 8u, 32u, 0xFFFFFFFFu}) {
    // The same output image is reused on each pass, so a decode must replace the earlier pixels,
    // not add to them.
    PutU32(pvr, 24, bits);
    ASSERT_TRUE(LegacyPVR_Decode(pvr.data(), int(pvr.size()), 2048, &other)) << bits;
    EXPECT_EQ(other.rgba, reference.rgba) << bits;
  }
  PutU32(pvr, 24, 2);  // 2 bits: a 32 x 32 picture needs only 256 of the 512 bytes
  ASSERT_TRUE(LegacyPVR_Decode(pvr.data(), int(pvr.size()), 2048, &other));
  EXPECT_NE(other.rgba, reference.rgba);
}

TEST(LegacyPVR, HeadersThatCannotBeDecodedAreRefusedWithOneLine) {
  struct Case {
    const char* what;
    std::function<std::vector<uint8_t>()> bytes;
    bool logged;
  };
  // Each case breaks one rule with the rest in order. 4096 x 8 at 2 bits has exactly its 8192
  // bytes, so only the width is wrong, and the sides of 0x80000000 multiply to 0 in 32 bits, which
  // would make any payload look long enough.
  const Case cases[] = {
      {"no tag",
       [] {
         auto b = Header(8, 8, 4, 32);
         b[44] = 0;
         return b;
       },
       false},
      {"shorter than the tag",
       [] {
         auto b = Header(8, 8, 4, 32);
         // The tag fills bytes 44 to 47, so 47 bytes cut off its last one.
         b.resize(47);
         return b;
       },
       false},
      {"header size past the end",
       [] {
         auto b = Header(8, 8, 4, 32);
         // The vector holds 52 + 32 = 84 bytes, so 85 is the first size past the end.
         PutU32(b, 0, 85);
         return b;
       },
       true},
      {"header size huge",
       [] {
         auto b = Header(8, 8, 4, 32);
         // Adding the 32 payload bytes to this in 32 bits wraps round to 16, which would pass a
         // careless size check.
         PutU32(b, 0, 0xFFFFFFF0u);
         return b;
       },
       true},
      {"24 x 24", [] { return Header(24, 24, 4, 1024); }, true},
      {"zero width", [] { return Header(0, 8, 4, 32); }, true},
      {"zero height", [] { return Header(8, 0, 4, 32); }, true},
      {"wider than the largest texture", [] { return Header(4096, 8, 2, 8192); }, true},
      {"huge claimed sides", [] { return Header(0x80000000u, 0x80000000u, 4, 32); }, true},
      {"4-bit payload one byte short", [] { return Header(32, 32, 4, 511); }, true},
      {"2-bit payload one byte short", [] { return Header(32, 32, 2, 255); }, true},
      {"4 x 4 without the 8 x 8 minimum", [] { return Header(4, 4, 4, 8); }, true},
      {"2-bit 8 x 8 without the 16 x 8 minimum", [] { return Header(8, 8, 2, 16); }, true},
  };
  for (const Case& c : cases) {
    ConsoleLines console;
    const std::vector<uint8_t> bytes = c.bytes();
    LegacyPVRImage image;
    EXPECT_FALSE(LegacyPVR_Decode(bytes.data(), int(bytes.size()), 2048, &image)) << c.what;
    EXPECT_TRUE(image.rgba.empty()) << c.what;
    const auto lines = std::count(console.s_text.begin(), console.s_text.end(), '\n');
    EXPECT_EQ(lines, c.logged ? 1 : 0) << c.what << ": " << console.s_text;
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    if (c.logged) EXPECT_EQ(console.s_text.rfind("PVR texture not uploaded: ", 0), 0u) << c.what;
  }
  // The largest texture size is the caller's: the same 4096-wide file fits a larger one.
  const std::vector<uint8_t> wide = Header(4096, 8, 2, 8192);
  LegacyPVRImage image;
  EXPECT_TRUE(LegacyPVR_Decode(wide.data(), int(wide.size()), 4096, &image));
  // 32 bytes is the 16 x 8 minimum at 2 bits, the accepted counterpart of the 16-byte case above.
  const std::vector<uint8_t> minimum = Header(8, 8, 2, 32);
  EXPECT_TRUE(LegacyPVR_Decode(minimum.data(), int(minimum.size()), 2048, &image));
}

}  // namespace
