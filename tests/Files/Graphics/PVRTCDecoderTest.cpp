/*
 * Checks PVRTC_Decode against stored pictures and against input it must refuse. For each fixture
 * the block data after the .pvr header is decoded and compared byte for byte with the matching
 * PNG, which ReadPNGFile decodes into shared state that is freed after the comparison. The refusal
 * test covers sizes, short data and a null pointer, and pins the byte counts given by
 * PVRTC_PayloadSize.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Files/Graphics/ImageDecode.h"
#include "Files/Graphics/PVRTCDecoder.h"

namespace {

// The header is skipped unread; size and bit rate come from the fixture table instead.
constexpr size_t kLegacyHeaderSize = 52;

// A file that cannot be opened gives an empty vector, which the size checks in the test then
// report.
std::vector<uint8_t> ReadFixture(const std::string& name) {
  std::ifstream file(std::string(RUNNER_TEST_DATA_DIR) + "/graphics/pvrtc/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Pictures compressed by an outside PVRTC encoder, each with the encoder's own
// decoding of it as a PNG (scripts/pvrtc-fixtures regenerates them).
struct Fixture {
  const char* name;
  int width, height;
  bool twoBit;
};

class PVRTCFixture : public testing::TestWithParam<Fixture> {};

TEST_P(PVRTCFixture, EveryPixelEqualsTheEncodersOwnDecoding) {
  const Fixture& f = GetParam();
  const std::vector<uint8_t> pvr = ReadFixture(std::string(f.name) + ".pvr");
  const std::vector<uint8_t> png = ReadFixture(std::string(f.name) + ".png");
  ASSERT_GT(pvr.size(), kLegacyHeaderSize);
  ASSERT_FALSE(png.empty());
  int w = 0, h = 0;
  // Points into the shared PNG state, so FreePNGFile has to wait until the last comparison.
  const unsigned char* expected = ReadPNGFile(png.data(), int(png.size()), &w, &h, false);
  ASSERT_NE(expected, nullptr);
  ASSERT_EQ(w, f.width);
  ASSERT_EQ(h, f.height);
  // Equality means that nothing follows the blocks of the one picture, such as smaller mip levels.
  EXPECT_EQ(pvr.size() - kLegacyHeaderSize, PVRTC_PayloadSize(f.width, f.height, f.twoBit));

  // Filled with 0xCD so that pixels the decoder leaves unwritten stand out as mismatches.
  std::vector<uint8_t> ours(size_t(w) * size_t(h) * 4, 0xCD);
  ASSERT_TRUE(PVRTC_Decode(pvr.data() + kLegacyHeaderSize, pvr.size() - kLegacyHeaderSize, w, h, f.twoBit,
                           ours.data()));
  int mismatches = 0;
  // Reports at most five pixels, and only the first wrong channel of each, so a broken decoder
  // does not flood the log.
  for (int i = 0; i < w * h && mismatches < 5; ++i)
    for (int c = 0; c < 4; ++c)
      if (ours[size_t(i) * 4 + size_t(c)] != expected[i * 4 + c]) {
        ADD_FAILURE() << "pixel (" << i % w << ", " << i / w << ") channel " << c << ": ours "
                      << int(ours[size_t(i) * 4 + size_t(c)]) << ", encoder " << int(expected[i * 4 + c]);
        ++mismatches;
        break;
      }
  FreePNGFile();
}

// "_a" pictures carry varying alpha (4-bit ones use punch-through blocks),
// "_o" ones are opaque; "_2"/"_4" are the bit rates. 4 x 4 and 8 x 8 lie below
// the minimum block grid and are decoded from a padded one.
INSTANTIATE_TEST_SUITE_P(
    Pictures, PVRTCFixture,
    testing::Values(Fixture{"4x4_a_2", 4, 4, true}, Fixture{"4x4_o_2", 4, 4, true},
                    Fixture{"4x4_a_4", 4, 4, false}, Fixture{"4x4_o_4", 4, 4, false},
                    Fixture{"8x8_a_2", 8, 8, true}, Fixture{"8x8_o_2", 8, 8, true},
                    Fixture{"8x8_a_4", 8, 8, false}, Fixture{"8x8_o_4", 8, 8, false},
                    Fixture{"32x32_a_2", 32, 32, true}, Fixture{"32x32_o_4", 32, 32, false},
                    Fixture{"64x32_a_2", 64, 32, true}, Fixture{"64x32_o_2", 64, 32, true},
                    Fixture{"64x32_a_4", 64, 32, false}, Fixture{"64x32_o_4", 64, 32, false},
                    Fixture{"64x64_o_4", 64, 64, false}, Fixture{"256x256_a_2", 256, 256, true},
                    Fixture{"256x256_o_2", 256, 256, true}, Fixture{"256x256_a_4", 256, 256, false},
                    Fixture{"256x256_o_4", 256, 256, false}),
    [](const testing::TestParamInfo<Fixture>& info) { return std::string("p") + info.param.name; });

TEST(PVRTCDecoder, RefusesSizesAndDataItCannotDecode) {
  const std::vector<uint8_t> blocks(4096, 0x55);
  struct Case {
    const char* what;
    int width, height;
    bool twoBit;
    size_t size;
  };
  // 32 x 32 needs 1024 x 4 / 8 = 512 bytes at 4 bits and 256 at 2 bits, so 511 and 255 are one
  // short. The smallest grid is 2 x 2 blocks of 8 bytes, so even 4 x 4 needs 32.
  const Case cases[] = {
      {"width not a power of two", 24, 32, false, blocks.size()},
      {"height not a power of two", 32, 12, false, blocks.size()},
      {"zero width", 0, 8, false, blocks.size()},
      {"negative height", 8, -8, true, blocks.size()},
      {"4-bit data one byte short", 32, 32, false, 511},
      {"2-bit data one byte short", 32, 32, true, 255},
      {"4 x 4 still needs the 2 x 2 block minimum", 4, 4, false, 31},
      {"2-bit 8 x 8 needs 16 x 8 worth", 8, 8, true, 31},
  };
  for (const Case& c : cases) {
    // The marker value shows that a refusal comes before the first pixel is written.
    std::vector<uint8_t> out(64 * 64 * 4, 0xAB);
    EXPECT_FALSE(PVRTC_Decode(blocks.data(), c.size, c.width, c.height, c.twoBit, out.data())) << c.what;
    EXPECT_EQ(out[0], 0xAB) << c.what << ": output touched";
  }
  std::vector<uint8_t> out(16 * 4);
  // Size and length are valid here, so only the null pointer can cause the refusal; the next call
  // differs in the pointer alone and succeeds with exactly the minimum of 32 bytes.
  EXPECT_FALSE(PVRTC_Decode(nullptr, 32, 4, 4, false, out.data()));
  EXPECT_TRUE(PVRTC_Decode(blocks.data(), 32, 4, 4, false, out.data()));
  EXPECT_EQ(PVRTC_PayloadSize(32, 32, false), 512u);
  EXPECT_EQ(PVRTC_PayloadSize(32, 32, true), 256u);
  EXPECT_EQ(PVRTC_PayloadSize(4, 4, true), 32u);
  // Zero is the answer for a size that is not a power of two.
  EXPECT_EQ(PVRTC_PayloadSize(24, 24, false), 0u);
}

}  // namespace
