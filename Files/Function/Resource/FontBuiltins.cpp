/*
 * Implements the script functions that query, add, replace and delete fonts on top of the font
 * table. A font argument is first turned into a table index by one of three readers that differ in
 * how they treat bad values, and the index then goes to a Font_ call. Functions that make a font
 * answer a font reference, with index -1 when there is none, while the queries answer plain
 * numbers or strings. The handlers are private to this file and reach scripts through the
 * installer at the end.
 */
#include "Files/Function/Resource/FontBuiltins.h"

#include "Files/Code/ArgReaders.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/ScriptError.h"
#include "Files/Font/Font.h"
#include "Files/Font/FontTable.h"
#include "Files/Function/Common/BuiltinArguments.h"
#include "Files/Function/Common/BuiltinResult.h"
#include "Files/Sprite/SpriteTable.h"

namespace {

// The three readers share the kind and the bound, which is the current table size. This one leaves
// both optional flags off and is used wherever the font's data is read or changed.
int StrictFont(RValue* arguments, int index) {
  return QJGetRef(arguments, index, REFTYPE_FONT, Font_Number(), nullptr);
}
int LenientFont(RValue* arguments, int index) {
  return QJGetRef(arguments, index, REFTYPE_FONT, Font_Number(), nullptr, true);
}
// Sets both optional flags, as animcurve_exists does for curves, because font_exists is a question
// and should answer 0 for a value that is no font.
int QuietFont(RValue* arguments, int index) {
  return QJGetRef(arguments, index, REFTYPE_FONT, Font_Number(), nullptr, true, true);
}

// An index of -1 still goes out as a font reference, so scripts get the same kind of value whether
// or not a font was made.
void SetFontResult(RValue& result, int index) {
  FREE_RValue(&result);
  RValue_SetRef(&result, REFTYPE_FONT, index);
}

void F_FontExists(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  SetRealResult(result, Font_Exists(QuietFont(arguments, 0)) ? 1 : 0);
}

void F_FontGetName(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  SetStringResult(result, Font_Name(LenientFont(arguments, 0)));
}

void F_FontGetFontname(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  const CFontKZ* font = Font_Data(StrictFont(arguments, 0));
  // Both an empty slot and a font without a name give an empty string, so no null reaches the
  // result.
  SetStringResult(result, font != nullptr && font->name != nullptr ? font->name : "");
}

// The getters that answer a number of the font, or `none` for an empty slot.
template <double (*Field)(const CFontKZ&), int none>
void F_FontNumber(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  const CFontKZ* font = Font_Data(StrictFont(arguments, 0));
  SetRealResult(result, font != nullptr ? Field(*font) : none);
}
double SizeOf(const CFontKZ& f) { return f.size; }
double BoldOf(const CFontKZ& f) { return f.bold ? 1 : 0; }
double ItalicOf(const CFontKZ& f) { return f.italic ? 1 : 0; }
double FirstOf(const CFontKZ& f) { return f.first; }
double LastOf(const CFontKZ& f) { return f.last; }

void F_FontAddEnableAa(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  // The setting is global, not per font, and font_add_get_enable_aa reads the same variable back.
  g_FontAntialias = QJGetBool(arguments, 0);
  SetUndefinedResult(result);
}

void F_FontAddGetEnableAa(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetRealResult(result, g_FontAntialias ? 1 : 0);
}

void F_FontAdd(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  // The arguments are read into locals one by one because C++ does not fix the order in which call
  // arguments are evaluated; this way the first bad argument is the one reported.
  const char* file = QJGetString(arguments, 0);
  const float size = QJGetFloat(arguments, 1);
  const bool bold = QJGetBool(arguments, 2), italic = QJGetBool(arguments, 3);
  const int first = QJGetInt32(arguments, 4), last = QJGetInt32(arguments, 5);
  SetFontResult(result, Font_Add(file, size, bold, italic, first, last));
}

void F_FontAddSprite(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  // Set before the sprite check, so a missing sprite leaves a font reference of -1 next to the
  // error.
  SetFontResult(result, -1);
  const int sprite = QJGetInt32(arguments, 0);
  if (!Sprite_Exists(sprite)) {
    QJError("Trying to create font from non-existing sprite.");
    return;
  }
  SetFontResult(result, Font_AddSprite(sprite, QJGetInt32(arguments, 1), QJGetBool(arguments, 2),
                                       QJGetInt32(arguments, 3)));
}

void F_FontAddSpriteExt(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  SetFontResult(result, -1);
  const int sprite = QJGetInt32(arguments, 0);
  if (!Sprite_Exists(sprite)) {
    QJError("Trying to create font from non-existing sprite.");
    return;
  }
  // Differs from font_add_sprite in argument 1 alone, which is a string of characters here and a
  // number there.
  SetFontResult(result, Font_AddSpriteExt(sprite, QJGetString(arguments, 1), QJGetBool(arguments, 2),
                                          QJGetInt32(arguments, 3)));
}

// Both replace forms: `ext` reads a string map where the other reads a first character.
template <bool ext>
void F_FontReplaceSprite(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  SetRealResult(result, 0);
  const int font = StrictFont(arguments, 0);
  const int sprite = QJGetInt32(arguments, 1);
  if (!Font_Exists(font)) QJError("Trying to replace non-existing font.");
  if (!Sprite_Exists(sprite)) {
    QJError("Trying to replace font from non-existing sprite.");
    return;
  }
  const bool proportional = QJGetBool(arguments, 3);
  const int separation = QJGetInt32(arguments, 4);
  // Argument 2 is read inside the chosen branch, so it is converted as a string or as a number,
  // never both. Either way the font keeps its index, and the result is 1 when the replacement
  // worked.
  const bool replaced =
      ext ? Font_ReplaceSpriteExt(font, sprite, QJGetString(arguments, 2), proportional, separation)
          : Font_ReplaceSprite(font, sprite, QJGetInt32(arguments, 2), proportional, separation);
  SetRealResult(result, replaced ? 1 : 0);
}

void F_FontDelete(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  SetRealResult(result, 0);
  const int font = StrictFont(arguments, 0);
  // An index inside the table can still be an empty slot, so existence is checked separately; the
  // result then stays 0.
  if (!Font_Exists(font)) {
    QJError("Trying to delete non-existing font.");
    return;
  }
  SetRealResult(result, Font_Delete(font) ? 1 : 0);
}

// Accepts the call but ignores its arguments and answers 0.
void F_FontSetCacheSize(RValue& result, CInstance*, CInstance*, int, RValue*) { SetRealResult(result, 0); }

}  // namespace

// Passes a name and a handler but no argument count, unlike Function_Add. The template instances
// are chosen here, so a getter's fallback value is changed in this list.
void InstallFontFunctions() {
  Function_Replace("font_exists", F_FontExists);
  Function_Replace("font_get_name", F_FontGetName);
  Function_Replace("font_get_fontname", F_FontGetFontname);
  Function_Replace("font_get_size", F_FontNumber<SizeOf, 0>);
  Function_Replace("font_get_bold", F_FontNumber<BoldOf, 0>);
  Function_Replace("font_get_italic", F_FontNumber<ItalicOf, 0>);
  Function_Replace("font_get_first", F_FontNumber<FirstOf, -1>);
  Function_Replace("font_get_last", F_FontNumber<LastOf, -1>);
  Function_Replace("font_add_enable_aa", F_FontAddEnableAa);
  Function_Replace("font_add_get_enable_aa", F_FontAddGetEnableAa);
  Function_Replace("font_add", F_FontAdd);
  Function_Replace("font_add_sprite", F_FontAddSprite);
  Function_Replace("font_add_sprite_ext", F_FontAddSpriteExt);
  Function_Replace("font_replace_sprite", F_FontReplaceSprite<false>);
  Function_Replace("font_replace_sprite_ext", F_FontReplaceSprite<true>);
  Function_Replace("font_delete", F_FontDelete);
  Function_Replace("font_set_cache_size", F_FontSetCacheSize);
}
