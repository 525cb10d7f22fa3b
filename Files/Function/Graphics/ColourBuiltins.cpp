// The draw colour and alpha the plain shapes, texts and sprites draw with,
// and colours built from channels or hue, saturation and value, taken apart
// and blended. Every colour is red + green * 256 + blue * 65536.
#include "Files/Function/Graphics/ColourBuiltins.h"

#include "Files/Code/ArgReaders.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Function/Common/BuiltinResult.h"
#include "Files/Function/Graphics/GraphicFamilies.h"
#include "Files/Graphics/ColourArrays.h"
#include "Files/Graphics/DrawColour.h"
#include "Files/Support/Colour.h"

namespace {

// The three channels' 24 bits; anything above them is not part of a colour.
constexpr uint32_t kColourBits = 0xFFFFFF;
constexpr float kChannelMax = 255.0f;

void F_DrawSetColor(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  QJKZL_draw_set_colour(QJGetInt32(arguments, 0));
}

void F_DrawSetAlpha(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  QJKZL_draw_set_alpha(QJGetFloat(arguments, 0));
}

void F_DrawGetColor(RValue& result, CInstance*, CInstance*, int, RValue*) {
  // Masked so that bits above the blue channel never reach the script.
  SetRealResult(result, Draw_Color & kColourBits);
}

void F_DrawGetAlpha(RValue& result, CInstance*, CInstance*, int, RValue*) {
  // Single precision on purpose: scripts compare against 127 / 255 as a float.
  SetRealResult(result, static_cast<float>(Draw_Alpha) / kChannelMax);
}

void F_MakeColorRGB(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  SetRealResult(result, QJKZL_make_color_rgb(QJGetInt32(arguments, 0), QJGetInt32(arguments, 1),
                                             QJGetInt32(arguments, 2)));
}

void F_MakeColorHSV(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  // The three components are passed on without a range check here.
  THSV hsv = Color_HSV(QJGetFloat(arguments, 0), QJGetFloat(arguments, 1), QJGetFloat(arguments, 2));
  SetRealResult(result, Color_HSVToColor(hsv));
}

// The channel getter is a template parameter, so the three registered handlers share this body.
// The argument is read as 32 bits and widened with its sign, which the getters' masks make
// harmless: -1 gives 255 for each channel.
template <int (*Channel)(int64_t)>
void F_ColorGetChannel(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  SetRealResult(result, Channel(QJGetInt32(arguments, 0)));
}

// These small functions exist because F_ColorGetHSV takes a function as its template argument.
float HueOf(const THSV& hsv) { return hsv.hue; }
float SaturationOf(const THSV& hsv) { return hsv.saturation; }
float ValueOf(const THSV& hsv) { return hsv.value; }

template <float (*Component)(const THSV&)>
void F_ColorGetHSV(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  // Converts the whole colour on each call and keeps one component, so reading all three costs
  // three conversions.
  SetRealResult(result, Component(Color_ColorToHSV(static_cast<uint32_t>(QJGetInt32(arguments, 0)))));
}

void F_MergeColor(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  const uint32_t first = static_cast<uint32_t>(QJGetInt32(arguments, 0));
  const uint32_t second = static_cast<uint32_t>(QJGetInt32(arguments, 1));
  // Both colours lose their upper bits before blending; the amount is passed on unclamped.
  SetRealResult(result, Color_Merge(first & kColourBits, second & kColourBits, QJGetFloat(arguments, 2)));
}

}  // namespace

// Channels are not clamped, so an oversized one carries into the next: red 300 alone gives 300,
// which reads back as red 44 and green 1.
int QJKZL_make_color_rgb(int red, int green, int blue) {
  // Unsigned arithmetic wraps like the 32-bit sum scripts expect, without
  // signed overflow.
  const uint32_t sum =
      static_cast<uint32_t>(red) + static_cast<uint32_t>(green) * 256u + static_cast<uint32_t>(blue) * 65536u;
  // A sum of 2^31 or more comes back negative: red -1 with green and blue 0 returns -1.
  return static_cast<int32_t>(sum);
}

// Red sits in the lowest byte: 0x336699 gives red 0x99 = 153, green 0x66 = 102 and blue 0x33 = 51.
int QJKZL_color_get_red(int64_t colour) { return static_cast<int>(colour & 0xFF); }
int QJKZL_color_get_green(int64_t colour) { return static_cast<int>((colour >> 8) & 0xFF); }
int QJKZL_color_get_blue(int64_t colour) { return static_cast<int>((colour >> 16) & 0xFF); }

// Swaps these handlers in for names by replacement, not by adding new ones. The number in Padded
// is how many arguments the handler reads; handlers index them without looking at the count, so
// the two must agree. The two draw getters read none and go in bare.
void InstallColourFunctions() {
  ReplaceBothSpellings("draw_set_color", "draw_set_colour", Padded<1, F_DrawSetColor>);
  Function_Replace("draw_set_alpha", Padded<1, F_DrawSetAlpha>);
  ReplaceBothSpellings("draw_get_color", "draw_get_colour", F_DrawGetColor);
  Function_Replace("draw_get_alpha", F_DrawGetAlpha);
  ReplaceBothSpellings("make_color_rgb", "make_colour_rgb", Padded<3, F_MakeColorRGB>);
  ReplaceBothSpellings("make_color_hsv", "make_colour_hsv", Padded<3, F_MakeColorHSV>);
  ReplaceBothSpellings("color_get_red", "colour_get_red", Padded<1, F_ColorGetChannel<QJKZL_color_get_red>>);
  ReplaceBothSpellings("color_get_green", "colour_get_green",
                       Padded<1, F_ColorGetChannel<QJKZL_color_get_green>>);
  ReplaceBothSpellings("color_get_blue", "colour_get_blue",
                       Padded<1, F_ColorGetChannel<QJKZL_color_get_blue>>);
  ReplaceBothSpellings("color_get_hue", "colour_get_hue", Padded<1, F_ColorGetHSV<HueOf>>);
  ReplaceBothSpellings("color_get_saturation", "colour_get_saturation",
                       Padded<1, F_ColorGetHSV<SaturationOf>>);
  ReplaceBothSpellings("color_get_value", "colour_get_value", Padded<1, F_ColorGetHSV<ValueOf>>);
  ReplaceBothSpellings("merge_color", "merge_colour", Padded<3, F_MergeColor>);
}
