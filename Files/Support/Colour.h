// Conversions between the script colour word (red in bits 0-7, green 8-15,
// blue 16-23, as make_colour_rgb builds it), three-byte RGB records and HSV
// records, plus blending and multiplying. The colour built-ins, particle
// colours and font gradients use them. Bits 24-31 of inputs are ignored and
// come back 0.
#pragma once

#include <cstdint>

struct TRGB {
  uint8_t blue;
  uint8_t green;
  uint8_t red;
};

// Hue, saturation and value on the scale 0..255 (a hue of 255 is 360 degrees).
struct THSV {
  float hue;
  float saturation;
  float value;
};

TRGB Color_RGB(int red, int green, int blue);              // the low 8 bits of each
THSV Color_HSV(float hue, float saturation, float value);  // each clamped to 0..255
TRGB Color_ColorToRGB(unsigned int& colour);
unsigned int Color_RGBToColor(TRGB& rgb);
THSV Color_ColorToHSV(unsigned int colour);
THSV Color_RGBtoHSV(TRGB rgb);
unsigned int Color_HSVToColor(THSV& hsv);
TRGB Color_HSVToRGB(THSV& hsv);
// Each channel a * (1 - t) + b * t, rounded to nearest even; outside 0..1
// a channel wraps modulo 256 rather than clamping.
unsigned int Color_Merge(unsigned int a, unsigned int b, float t);
TRGB Color_MergeRGB(TRGB a, TRGB b, float t);
// Each channel a * b / 255, rounded down.
unsigned int Color_Multiply(unsigned int a, unsigned int b);
