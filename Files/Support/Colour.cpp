/*
 * Converts colours between the packed word, RGB bytes and HSV floats, and blends or multiplies
 * them channel by channel. The RGB record is the common middle form: a packed word is unpacked
 * into it before a conversion to HSV or a blend, and results are packed again from it. The
 * functions keep no state, and those that take a reference only read through it.
 */
#include "Files/Support/Colour.h"

#include <cmath>

namespace {

float Clamp255(float x) { return x < 0 ? 0 : (x > 255 ? 255 : x); }

// Integer part of channel * 255 + 0.5, kept within a byte.
uint8_t ToByte(float channel) {
  const float scaled = channel * 255.0f + 0.5f;
  // Written as a negated test so that NaN also ends here, before the cast to a byte.
  if (!(scaled > 0)) return 0;
  if (scaled >= 255) return 255;
  return static_cast<uint8_t>(scaled);
}

// Blends one channel and keeps the low 8 bits of the nearest-even integer.
uint8_t MergeChannel(uint8_t a, uint8_t b, float t) {
  const float mixed = static_cast<float>(a) * (1.0f - t) + static_cast<float>(b) * t;
  // lrint of a value no int holds is unspecified; wrapping such a channel
  // to anything is as good as the next, so 0 it is.
  if (!(std::fabs(mixed) < 2147483648.0f)) return 0;
  // Halfway 255 and 0 mix to 127.5, which rounds to 128. With t = 2, 0 and 200 mix to 400, and the
  // mask keeps 144.
  return static_cast<uint8_t>(std::lrint(mixed) & 0xFF);
}

}  // namespace

TRGB Color_RGB(int red, int green, int blue) {
  return TRGB{static_cast<uint8_t>(blue), static_cast<uint8_t>(green), static_cast<uint8_t>(red)};
}

THSV Color_HSV(float hue, float saturation, float value) {
  return THSV{Clamp255(hue), Clamp255(saturation), Clamp255(value)};
}

TRGB Color_ColorToRGB(unsigned int& colour) {
  return Color_RGB(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                   static_cast<int>((colour >> 16) & 0xFF));
}

unsigned int Color_RGBToColor(TRGB& rgb) {
  return static_cast<unsigned int>(rgb.red) | (static_cast<unsigned int>(rgb.green) << 8) |
         (static_cast<unsigned int>(rgb.blue) << 16);
}

THSV Color_ColorToHSV(unsigned int colour) { return Color_RGBtoHSV(Color_ColorToRGB(colour)); }

THSV Color_RGBtoHSV(TRGB rgb) {
  const float r = rgb.red / 255.0f;
  const float g = rgb.green / 255.0f;
  const float b = rgb.blue / 255.0f;
  const float max = std::fmax(r, std::fmax(g, b));
  const float min = std::fmin(r, std::fmin(g, b));
  const float delta = max - min;
  float hue = 0;
  float saturation = 0;
  // Black has no saturation to divide out and a grey has delta 0, so both skip the divisions and
  // keep hue 0.
  if (max != 0) {
    saturation = delta / max;
    if (saturation != 0) {
      if (max == r) {
        hue = 60.0f * (g - b) / delta;
      } else if (max == g) {
        hue = 120.0f + 60.0f * (b - r) / delta;
      } else {
        hue = 240.0f + 60.0f * (r - g) / delta;
      }
      // When red is the largest and blue exceeds green the angle is negative: magenta gives -60,
      // which becomes 300 degrees and is stored as 212.5.
      if (hue < 0) hue += 360.0f;
    }
  }
  return THSV{Clamp255(hue * 255.0f / 360.0f), Clamp255(saturation * 255.0f),
              std::fmin(max * 255.0f, 255.0f)};
}

TRGB Color_HSVToRGB(THSV& hsv) {
  const float s = hsv.saturation / 255.0f;
  const float v = hsv.value / 255.0f;
  float red = v, green = v, blue = v;
  if (s != 0) {
    float h = hsv.hue * 360.0f / 255.0f;
    // Hue 255 is the full circle and must mean red again. Left at 360 it would be sector 6, fall
    // to the default case and turn pure red into magenta.
    if (h == 360.0f) h = 0;
    h /= 60.0f;
    // Each sector spans 60 degrees and f is the position inside it. Hue 170 is 240 degrees, so
    // sector 4 with f = 0; at full saturation and value t and p are 0, which leaves pure blue.
    const int sector = static_cast<int>(h);
    const float f = h - static_cast<float>(sector);
    const float p = v * (1 - s);
    const float q = v * (1 - s * f);
    const float t = v * (1 - s * (1 - f));
    switch (sector) {
      case 0:
        red = v;
        green = t;
        blue = p;
        break;
      case 1:
        red = q;
        green = v;
        blue = p;
        break;
      case 2:
        red = p;
        green = v;
        blue = t;
        break;
      case 3:
        red = p;
        green = q;
        blue = v;
        break;
      case 4:
        red = t;
        green = p;
        blue = v;
        break;
      default:
        red = v;
        green = p;
        blue = q;
        break;
    }
  }
  return TRGB{ToByte(blue), ToByte(green), ToByte(red)};
}

unsigned int Color_HSVToColor(THSV& hsv) {
  // Needs a named variable, because Color_RGBToColor takes a non-const reference.
  TRGB rgb = Color_HSVToRGB(hsv);
  return Color_RGBToColor(rgb);
}

TRGB Color_MergeRGB(TRGB a, TRGB b, float t) {
  return TRGB{MergeChannel(a.blue, b.blue, t), MergeChannel(a.green, b.green, t),
              MergeChannel(a.red, b.red, t)};
}

unsigned int Color_Merge(unsigned int a, unsigned int b, float t) {
  TRGB merged = Color_MergeRGB(Color_ColorToRGB(a), Color_ColorToRGB(b), t);
  return Color_RGBToColor(merged);
}

unsigned int Color_Multiply(unsigned int a, unsigned int b) {
  // Dividing by 255 makes a full channel neutral: 255 * 128 / 255 is 128, while 128 * 128 / 255
  // drops to 64. No result exceeds 255, so the shifted channels cannot overlap.
  const unsigned int red = (a & 0xFF) * (b & 0xFF) / 255;
  const unsigned int green = ((a >> 8) & 0xFF) * ((b >> 8) & 0xFF) / 255;
  const unsigned int blue = ((a >> 16) & 0xFF) * ((b >> 16) & 0xFF) / 255;
  return red | (green << 8) | (blue << 16);
}
