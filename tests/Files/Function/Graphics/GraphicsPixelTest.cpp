/*
 * Checks how one pixel read back from a surface becomes a script value. The first test hands raw
 * bytes and a format number straight to ConvertSurfColToRValue and expects either one packed real
 * or an array of four channels. The second goes through GR_D3D_GetPixel over recording graphics,
 * so the grab request and the conversion are seen together.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Files/Buffer/Half.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefArray.h"
#include "Files/Function/Graphics/GraphicsPixel.h"
#include "Files/Graphics/ViewArea.h"
#include "tests/common/graphics/RecordingGraphics.h"

namespace {

// Gives an empty list for anything but an array, so a wrong kind fails the comparison instead of
// being read through pRefArray.
std::vector<double> Channels(const RValue& value) {
  std::vector<double> channels;
  if (value.Kind() != VALUE_ARRAY) return channels;
  for (int i = 0; i < value.pRefArray->m_length; ++i) channels.push_back(value.pRefArray->m_Array[i].val);
  return channels;
}

std::vector<uint8_t> FloatBytes(std::vector<float> values) {
  std::vector<uint8_t> bytes(values.size() * 4);
  std::memcpy(bytes.data(), values.data(), bytes.size());
  return bytes;
}

// Each half is written low byte first.
std::vector<uint8_t> HalfBytes(std::vector<float> values) {
  std::vector<uint8_t> bytes;
  for (float value : values) {
    const uint16_t half = HalfFromFloatValue(value);
    bytes.push_back(uint8_t(half));
    bytes.push_back(uint8_t(half >> 8));
  }
  return bytes;
}

TEST(GraphicsPixel, ConvertsEachReadBackFormat) {
  // Format 11 widens each four-bit channel by repeating it, so 0xA becomes 0xAA and 0x2 becomes
  // 0x22. Formats 9 and 10 carry one channel and fill the other three with 0. Format 7 is not
  // converted: the answer is -1 and the value a real 0.
  struct Case {
    int format;
    std::vector<uint8_t> pixel;
    double real;                   // for real results
    std::vector<double> channels;  // for array results
    int answer;
  } cases[] = {
      {6, {0x10, 0x20, 0x30, 0xF0}, double(0xF0302010u), {}, 1},
      {11, {0x4F, 0xA2}, double(0xAAFF4422u), {}, 1},  // alpha 0xA, red 0x2, green 0x4, blue 0xF
      {12, {200}, 200, {}, 1},
      {13, {0x34, 0x12}, 0x1234, {}, 1},
      {9, HalfBytes({0.5f}), 0, {0.5, 0, 0, 0}, 1},
      {10, FloatBytes({0.25f}), 0, {0.25, 0, 0, 0}, 1},
      {14, HalfBytes({1, 0.5f, 0.25f, 2}), 0, {1, 0.5, 0.25, 2}, 1},
      {15, FloatBytes({1, -1, 3, 0.125f}), 0, {1, -1, 3, 0.125}, 1},
      {7, {1, 2, 3, 4}, 0, {}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("format " + std::to_string(c.format));
    RValue value;
    RValue_SetUndefined(&value);
    EXPECT_EQ(ConvertSurfColToRValue(&value, c.pixel.data(), c.format), c.answer);
    // An empty channel list marks a case whose result is a real.
    if (c.channels.empty()) {
      ASSERT_EQ(value.Kind(), VALUE_REAL);
      EXPECT_EQ(value.val, c.real);
    } else {
      EXPECT_EQ(Channels(value), c.channels);
    }
    FREE_RValue(&value);
  }
  RValue value;
  RValue_SetUndefined(&value);
  // A null pixel answers 0, unlike the -1 of an unconverted format, and still turns the undefined
  // value into a real.
  EXPECT_EQ(ConvertSurfColToRValue(&value, nullptr, 6), 0);
  EXPECT_EQ(value.Kind(), VALUE_REAL);
}

TEST(GraphicsPixel, ReadsOnePixelOfTheRegionOrAnswersTheRealZero) {
  ScopedRecordingGraphics graphics;
  ViewArea_Reset();
  RValue value;
  RValue_SetUndefined(&value);
  // No pixels have been given to the recorder yet, so the grab yields nothing.
  EXPECT_FALSE(GR_D3D_GetPixel(3, 4, value));
  EXPECT_EQ(value.Kind(), VALUE_REAL);
  EXPECT_EQ(value.val, 0.0);

  // The first byte lands lowest: FF 80 00 FF becomes 0xFF0080FF.
  graphics->grabPixels = {0xFF, 0x80, 0x00, 0xFF};
  EXPECT_TRUE(GR_D3D_GetPixel(3, 4, value));
  EXPECT_EQ(value.val, double(0xFF0080FFu));
  EXPECT_EQ(graphics->Log(GraphicsOp::GrabScreenRect),
            (std::vector<std::string>{"GrabScreenRect(3, 4, 1, 1)", "GrabScreenRect(3, 4, 1, 1)"}));
}

}  // namespace
