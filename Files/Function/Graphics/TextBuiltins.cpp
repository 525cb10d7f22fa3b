// The current font and alignments, text measures and the draw_text family.
// The text module keeps the state and lays out and draws the glyphs; the
// handlers fix each function's argument order and readers. Every draw
// handler reads its text (argument 2) before the numbers.
#include "Files/Function/Graphics/TextBuiltins.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Files/Code/ArgReaders.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefTypes.h"
#include "Files/Font/FontTable.h"
#include "Files/Font/TextLayout.h"
#include "Files/Function/Common/BuiltinResult.h"
#include "Files/Function/Graphics/GraphicFamilies.h"

namespace {

// Connects the script names for fonts, alignment, text measures and text drawing to the text
// module. A call reaches a handler here, which converts its script values to plain numbers and a
// string and passes them to a GR_Text function; the getters and measures write the answer into
// result. The current font and alignments live in the text module, so what one call sets holds for
// later calls. The QJKZL functions are a second way in for callers whose arguments are typed
// already. InstallTextFunctions has to run before a script call can reach these handlers.
constexpr int kFontDefault = -1;  // line height, no wrapping

// The measures round sep and w to the nearest whole number, halves away
// from zero, where the draw functions truncate them.
int RoundedInt(RValue* arguments, int index) {
  // The clamp comes before the rounding so that the result fits an int: 1e12 becomes 2147483647,
  // where a bare cast could not hold it. Within the range 2.5 gives 3 and -2.5 gives -3.
  const double value = std::clamp(QJGetReal(arguments, index), double(INT32_MIN), double(INT32_MAX));
  return static_cast<int>(std::llround(value));
}

// Reads five arguments in a row, starting at first: four colours, then alpha. For draw_text_color
// first is 3, so the colours are arguments 3 to 6 and alpha is 7. Colours are read as signed
// numbers and keep their bits in the cast, so -1 becomes 0xFFFFFFFF.
struct Corners {
  uint32_t c[4];
  float alpha;
  Corners(RValue* arguments, int first) {
    for (int i = 0; i < 4; ++i) c[i] = static_cast<uint32_t>(QJGetInt32(arguments, first + i));
    alpha = QJGetFloat(arguments, first + 4);
  }
};

void F_DrawSetFont(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  // Any number is taken: one that names no font selects the built-in font.
  QJKZL_draw_set_font(QJGetRef(arguments, 0, REFTYPE_FONT, Font_Number(), nullptr, true));
}

void F_DrawGetFont(RValue& result, CInstance*, CInstance*, int, RValue*) {
  // What result held is released before it is overwritten. The answer is a font reference, not a
  // plain number, so its type goes along with the index.
  FREE_RValue(&result);
  RValue_SetRef(&result, REFTYPE_FONT, GR_Text_Get_Font());
}

void F_DrawSetHAlign(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  GR_Text_Set_HAlign(QJGetInt32(arguments, 0));
}

void F_DrawGetHAlign(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetRealResult(result, GR_Text_Get_HAlign());
}

void F_DrawSetVAlign(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  GR_Text_Set_VAlign(QJGetInt32(arguments, 0));
}

void F_DrawGetVAlign(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetRealResult(result, GR_Text_Get_VAlign());
}

void F_StringWidth(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  // The two -1 values stand for sep and w, so the measure uses the same line height and lack of
  // wrapping as a plain draw_text.
  SetRealResult(result, GR_Text_Width(QJGetString(arguments, 0), kFontDefault, kFontDefault));
}

void F_StringHeight(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  SetRealResult(result, GR_Text_Height(QJGetString(arguments, 0), kFontDefault, kFontDefault));
}

void F_StringWidthExt(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  const char* text = QJGetString(arguments, 0);
  // sep gets a statement of its own so that it is read before w. C++ does not fix the order in
  // which the arguments of one call are evaluated, so two reads inside the call below could run
  // either way round.
  const int sep = RoundedInt(arguments, 1);
  SetRealResult(result, GR_Text_Width(text, sep, RoundedInt(arguments, 2)));
}

void F_StringHeightExt(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  const char* text = QJGetString(arguments, 0);
  const int sep = RoundedInt(arguments, 1);
  SetRealResult(result, GR_Text_Height(text, sep, RoundedInt(arguments, 2)));
}

// Every form of the draw_text family: the text, x and y, then sep and w
// (ext), xscale, yscale and angle (transformed), the four corner colours and
// alpha (colour), each read in that order.
template <bool kExt, bool kTransformed, bool kColour>
void F_DrawTextForm(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  // One template serves eight script functions. The flags are fixed at compile time, so each form
  // contains only the reads its own argument list has.
  const char* text = QJGetString(arguments, 2);
  const float x = QJGetFloat(arguments, 0);
  const float y = QJGetFloat(arguments, 1);
  // next is the index of the first argument not yet read, and each optional group moves it on.
  // With all three flags set, sep and w are 3 and 4, the scales 5 and 6, the angle 7, the colours
  // 8 to 11 and alpha 12. Changing the order of the blocks changes which argument each value comes
  // from.
  int next = 3;
  int sep = kFontDefault, w = kFontDefault;
  if constexpr (kExt) {
    sep = QJGetInt32(arguments, next++);
    w = QJGetInt32(arguments, next++);
  }
  // These starting values reach the text module only in the transformed forms, which overwrite
  // them first; the other two draw calls take no scale or angle.
  float xscale = 1, yscale = 1, angle = 0;
  if constexpr (kTransformed) {
    xscale = QJGetFloat(arguments, next++);
    yscale = QJGetFloat(arguments, next++);
    angle = QJGetFloat(arguments, next++);
  }
  // There are four draw calls for eight forms, because the ext forms need none of their own:
  // without kExt, sep and w simply still hold -1.
  if constexpr (kColour) {
    const Corners k(arguments, next);
    if constexpr (kTransformed) {
      GR_Text_Draw_Transformed_Color(x, y, text, sep, w, xscale, yscale, angle, k.c[0], k.c[1], k.c[2],
                                     k.c[3], k.alpha);
    } else {
      GR_Text_Draw_Color(x, y, text, sep, w, k.c[0], k.c[1], k.c[2], k.c[3], k.alpha);
    }
  } else if constexpr (kTransformed) {
    GR_Text_Draw_Transformed(x, y, text, sep, w, xscale, yscale, angle);
  } else {
    GR_Text_Draw(x, y, text, sep, w);
  }
}

}  // namespace

// F_DrawSetFont ends here too, after turning its script value into an index, so both ways of
// choosing a font share this one step.
void QJKZL_draw_set_font(int font) { GR_Text_Set_Font(font); }
void QJKZL_draw_set_halign(int halign) { GR_Text_Set_HAlign(halign); }
void QJKZL_draw_set_valign(int valign) { GR_Text_Set_VAlign(valign); }

// The plain forms fill in -1 for sep and w themselves, as the handlers do, so a direct call and a
// script call lay out the text alike.
void QJKZL_draw_text(float x, float y, const char* text) {
  GR_Text_Draw(x, y, text, kFontDefault, kFontDefault);
}

void QJKZL_draw_text_transformed(float x, float y, const char* text, float xscale, float yscale,
                                 float angle) {
  GR_Text_Draw_Transformed(x, y, text, kFontDefault, kFontDefault, xscale, yscale, angle);
}

void QJKZL_draw_text_color(float x, float y, const char* text, uint32_t c1, uint32_t c2, uint32_t c3,
                           uint32_t c4, float alpha) {
  GR_Text_Draw_Color(x, y, text, kFontDefault, kFontDefault, c1, c2, c3, c4, alpha);
}

void QJKZL_draw_text_transformed_color(float x, float y, const char* text, float xscale, float yscale,
                                       float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                                       float alpha) {
  GR_Text_Draw_Transformed_Color(x, y, text, kFontDefault, kFontDefault, xscale, yscale, angle, c1, c2, c3,
                                 c4, alpha);
}

// The ext forms take sep and w as whole numbers from the caller, so the -1 defaults apply only if
// the caller passes them.
void QJKZL_draw_text_ext_color(float x, float y, const char* text, int sep, int w, uint32_t c1, uint32_t c2,
                               uint32_t c3, uint32_t c4, float alpha) {
  GR_Text_Draw_Color(x, y, text, sep, w, c1, c2, c3, c4, alpha);
}

void QJKZL_draw_text_ext_transformed_color(float x, float y, const char* text, int sep, int w, float xscale,
                                           float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3,
                                           uint32_t c4, float alpha) {
  GR_Text_Draw_Transformed_Color(x, y, text, sep, w, xscale, yscale, angle, c1, c2, c3, c4, alpha);
}

// The number given to Padded is one more than the highest argument index the handler reads, and
// must grow with it. Getters read no arguments and are bound without it.
void InstallTextFunctions() {
  Function_Replace("draw_set_font", Padded<1, F_DrawSetFont>);
  Function_Replace("draw_get_font", F_DrawGetFont);
  Function_Replace("draw_set_halign", Padded<1, F_DrawSetHAlign>);
  Function_Replace("draw_get_halign", F_DrawGetHAlign);
  Function_Replace("draw_set_valign", Padded<1, F_DrawSetVAlign>);
  Function_Replace("draw_get_valign", F_DrawGetVAlign);
  Function_Replace("string_width", Padded<1, F_StringWidth>);
  Function_Replace("string_height", Padded<1, F_StringHeight>);
  Function_Replace("string_width_ext", Padded<3, F_StringWidthExt>);
  Function_Replace("string_height_ext", Padded<3, F_StringHeightExt>);
  Function_Replace("draw_text", Padded<3, F_DrawTextForm<false, false, false>>);
  Function_Replace("draw_text_ext", Padded<5, F_DrawTextForm<true, false, false>>);
  Function_Replace("draw_text_transformed", Padded<6, F_DrawTextForm<false, true, false>>);
  Function_Replace("draw_text_ext_transformed", Padded<8, F_DrawTextForm<true, true, false>>);
  ReplaceBothSpellings("draw_text_color", "draw_text_colour", Padded<8, F_DrawTextForm<false, false, true>>);
  ReplaceBothSpellings("draw_text_transformed_color", "draw_text_transformed_colour",
                       Padded<11, F_DrawTextForm<false, true, true>>);
  ReplaceBothSpellings("draw_text_ext_color", "draw_text_ext_colour",
                       Padded<10, F_DrawTextForm<true, false, true>>);
  // Thirteen is the text, x and y (3), sep and w (2), the scales and angle (3), and the colours
  // with alpha (5).
  ReplaceBothSpellings("draw_text_ext_transformed_color", "draw_text_ext_transformed_colour",
                       Padded<13, F_DrawTextForm<true, true, true>>);
}
