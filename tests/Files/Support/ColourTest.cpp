// Colour words, RGB and HSV records: the documented examples, the wrap of
// merges outside 0..1, and a round trip over every 24-bit colour.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Files/Support/Colour.h"

namespace {

// A colour word keeps red in its low byte and blue in bits 16 to 23, so 0xFF8000 is blue 255,
// green 128, red 0.
TEST(Colour, WordsAndRecords) {
  TRGB red = Color_RGB(255, 0, 0);
  EXPECT_EQ(Color_RGBToColor(red), 0x0000FFu);
  unsigned int word = 0xFF8000;
  const TRGB rgb = Color_ColorToRGB(word);
  EXPECT_EQ(rgb.red, 0);
  EXPECT_EQ(rgb.green, 128);
  EXPECT_EQ(rgb.blue, 255);
  // 0x1FF and -1 both keep 255 and 256 keeps 0, which makes 0x00FFFF.
  TRGB low = Color_RGB(0x1FF, -1, 256);
  EXPECT_EQ(Color_RGBToColor(low), 0x00FFFFu) << "the low 8 bits of each";
  unsigned int withAlpha = 0xAB123456;
  TRGB stripped = Color_ColorToRGB(withAlpha);
  EXPECT_EQ(Color_RGBToColor(stripped), 0x123456u);
}

TEST(Colour, HueSaturationValue) {
  const THSV red = Color_ColorToHSV(0x0000FF);
  EXPECT_EQ(red.hue, 0);
  EXPECT_EQ(red.saturation, 255);
  EXPECT_EQ(red.value, 255);
  // Hue spreads 360 degrees over 0 to 255, so blue at 240 degrees is 240 * 255 / 360 = 170.
  EXPECT_EQ(Color_ColorToHSV(0xFF0000).hue, 170);
  THSV full = Color_HSV(255, 255, 255);
  EXPECT_EQ(Color_HSVToColor(full), 0x0000FFu) << "hue 255 is 360 degrees: red";
  THSV grey = Color_HSV(100, 0, 128);
  EXPECT_EQ(Color_HSVToColor(grey), 0x808080u);
  // HSV parts are clamped to 0..255, whereas Color_RGB wraps them.
  const THSV clamped = Color_HSV(-5, 300, 128);
  EXPECT_EQ(clamped.hue, 0);
  EXPECT_EQ(clamped.saturation, 255);
  EXPECT_EQ(clamped.value, 128);
  const TRGB viaRecord = Color_HSVToRGB(full);
  EXPECT_EQ(viaRecord.red, 255);
  EXPECT_EQ(Color_ColorToHSV(0).value, 0);
}

TEST(Colour, MergeRoundsToEvenAndWrapsOutsideZeroToOne) {
  EXPECT_EQ(Color_Merge(0x000000, 0xFFFFFF, 0.5f), 0x808080u) << "127.5 rounds to the even 128";
  // 1.5 * 255 = 382.5 rounds to the even 382, and 382 - 256 = 126, or 0x7E.
  EXPECT_EQ(Color_Merge(0x000000, 0xFFFFFF, 1.5f), 0x7E7E7Eu) << "382 wraps to 126";
  EXPECT_EQ(Color_Merge(0x0000FF, 0xFF0000, 0), 0x0000FFu);
  EXPECT_EQ(Color_Merge(0x0000FF, 0xFF0000, 1), 0xFF0000u);
  const TRGB merged = Color_MergeRGB(Color_RGB(10, 20, 30), Color_RGB(30, 40, 50), 0.5f);
  EXPECT_EQ(merged.red, 20);
  EXPECT_EQ(merged.green, 30);
  EXPECT_EQ(merged.blue, 40);
  EXPECT_EQ(Color_Merge(0, 0xFFFFFF, 1e30f), 0u) << "no integer holds it";
}

TEST(Colour, MultiplyIsChannelWiseAndRoundsDown) {
  // 128 * 128 / 255 is 64.25, cut to 64. White must leave a colour unchanged, which rules out
  // dividing by 256: 255 * 255 / 256 would give 254.
  EXPECT_EQ(Color_Multiply(0x808080, 0x808080), 0x404040u);
  for (unsigned int colour : {0x000000u, 0x123456u, 0xFFFFFFu, 0x00FF7Fu}) {
    SCOPED_TRACE(colour);
    EXPECT_EQ(Color_Multiply(0xFFFFFF, colour), colour);
    // Only the top byte is set, and it is not a colour channel, so this multiplies by black.
    EXPECT_EQ(Color_Multiply(colour, 0xFF000000), 0u);
  }
}

TEST(Colour, EveryColourSurvivesAnHSVRoundTripWithinOneStep) {
  int worst = 0;
  for (unsigned int colour = 0; colour < (1u << 24); ++colour) {
    THSV hsv = Color_ColorToHSV(colour);
    const unsigned int back = Color_HSVToColor(hsv);
    for (int shift = 0; shift < 24; shift += 8) {
      const int step =
          std::abs(static_cast<int>((colour >> shift) & 0xFF) - static_cast<int>((back >> shift) & 0xFF));
      if (step > worst) worst = step;
    }
    // Stops at the first bad colour, so a broken conversion reports one failure instead of up to
    // 16 million.
    if (worst > 1) {
      ADD_FAILURE() << std::hex << colour << " came back as " << back;
      return;
    }
  }
}

}  // namespace
