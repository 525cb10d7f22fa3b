// The helpers the text field's files share (no script of the game): calls
// as the field, the instance an id names, and the Step run at once.
#include "game/code/textfield/TextField.h"

#include <string>
#include <vector>

#include "Files/Code/InstanceTarget.h"
#include "game/code/system/Utilitarios.h"

namespace text_field {

namespace {

QJBuiltin s_fieldEventPerform("event_perform");
QJMemberName s_fieldCreateName("input_text_create");

QJBuiltin s_fieldMatrixBuild("matrix_build");
QJBuiltin s_fieldMatrixMultiply("matrix_multiply");
QJBuiltin s_fieldSpriteGetHeight("sprite_get_height");
QJBuiltin s_fieldRed("color_get_red");
QJBuiltin s_fieldGreen("color_get_green");
QJBuiltin s_fieldBlue("color_get_blue");
QJBuiltin s_fieldKeyboardCheck("keyboard_check");
QJBuiltinVariable s_fieldKeyboardString("keyboard_string");

constexpr double kStepEventType = 3;

// The colour is read once, so all three components come from the same value. Each built-in answers
// 0 to 255, and dividing by 255.0 brings that to 0 to 1: a red of 51 is stored as 0.2.
void FieldComponents(const Field& field, QJMemberName& colour, QJMemberName& red, QJMemberName& green,
                     QJMemberName& blue) {
  const QJRValue value = field.Get(colour);
  field.Set(red, FieldCall(s_fieldRed, field, {value}) / 255.0);
  field.Set(green, FieldCall(s_fieldGreen, field, {value}) / 255.0);
  field.Set(blue, FieldCall(s_fieldBlue, field, {value}) / 255.0);
}

}  // namespace

size_t FieldSequenceLength(const std::string& text, size_t at) {
  // Reading past the end gives 0, which is no continuation byte, so a sequence cut off by the end
  // of the text fails its check without an access out of bounds.
  const auto byte = [&text](size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
  const unsigned lead = byte(at);
  if (lead < 0x80) return 1;
  const auto continues = [&](size_t i, unsigned low = 0x80, unsigned high = 0xBF) {
    return byte(i) >= low && byte(i) <= high;
  };
  // C0 and C1 are left out because they could only start overlong forms of ASCII. They, and a
  // continuation byte standing alone, fall through to the final 0.
  if (lead >= 0xC2 && lead <= 0xDF) return continues(at + 1) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    // The second byte has a narrower range after two leads: E0 needs at least A0, which refuses
    // overlong forms, and ED at most 9F, which refuses the surrogates. ED A0 80 therefore answers
    // 0.
    const unsigned low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
    return continues(at + 1, low, high) && continues(at + 2) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    // After F0 the second byte starts at 90 to refuse overlong forms; after F4 it stops at 8F,
    // since code points end at U+10FFFF.
    const unsigned low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
    return continues(at + 1, low, high) && continues(at + 2) && continues(at + 3) ? 4 : 0;
  }
  return 0;
}

QJRValue WellFormedText(const QJRValue& text) {
  if (text.Kind() != VALUE_STRING || RValue_StringText(&text) == nullptr) return text;
  const std::string given = RValue_StringText(&text);
  std::string kept;
  kept.reserve(given.size());
  for (size_t at = 0; at < given.size();) {
    const size_t length = FieldSequenceLength(given, at);
    // Only one byte is given up at a time, so good text right after a broken sequence survives.
    // The bytes 41 E2 82 42 become A, two replacement characters and B: E2 lacks its third byte,
    // then 82 starts nothing.
    if (length == 0) {
      kept += "\xEF\xBF\xBD";
      ++at;
    } else {
      kept.append(given, at, length);
      at += length;
    }
  }
  return kept == given ? text : QJRValue(kept.c_str());
}

QJRValue FieldCall(QJBuiltin& builtin, const Field& field, std::initializer_list<QJRValue> arguments) {
  // The built-ins may change their arguments: each gets a copy. The field's
  // calls take a few arguments; a longer list goes to the heap.
  constexpr size_t kOnStack = 4;
  QJRValue answer;
  const int index = builtin.Index();
  // A built-in without an index is not called; the caller gets a default-constructed value.
  if (index < 0) return answer;
  if (arguments.size() <= kOnStack) {
    QJRValue values[kOnStack];
    RValue* pointers[kOnStack];
    size_t count = 0;
    for (const QJRValue& value : arguments) {
      values[count] = value;
      pointers[count] = &values[count];
      ++count;
    }
    QJKZL_CallLegacyFunction(field.Instance(), field.Instance(), answer, static_cast<int>(count), index,
                             pointers);
    return answer;
  }
  // The pointers are taken only once the vector is full, because growing it would move the values.
  // matrix_build, with its nine arguments, comes this way.
  std::vector<QJRValue> values(arguments);
  std::vector<RValue*> pointers;
  pointers.reserve(values.size());
  for (QJRValue& value : values) pointers.push_back(&value);
  QJKZL_CallLegacyFunction(field.Instance(), field.Instance(), answer, static_cast<int>(pointers.size()),
                           index, pointers.data());
  return answer;
}

CInstance* FieldInstance(CInstance* self, CInstance* other, const RValue& id) {
  QJObjectBase* found = InstanceTarget_Find(self, other, QJRValue(id).asInt32());
  return found != nullptr ? AsInstance(found) : nullptr;
}

// The array reference makes the compiler insist on exactly sixteen arguments. Unlike FieldCall
// this makes no copies: the pointers lead into the caller's own array, which must outlive the
// call.
RValue& CreateField(CInstance* self, CInstance* other, RValue& result, QJRValue (&arguments)[16]) {
  QJRValue method = game_code::Global(s_fieldCreateName);
  RValue* pointers[16];
  for (int i = 0; i < 16; ++i) pointers[i] = &arguments[i];
  QJKZL_CallMethod(self, other, result, 16, &method, pointers);
  return result;
}

QJRValue ReadField(CInstance* self, CInstance* other, const RValue& id, QJMemberName& name) {
  CInstance* instance = FieldInstance(self, other, id);
  if (instance == nullptr) {
    QJError("Unable to find any instance for object index '%d'", QJRValue(id).asInt32());
    return QJRValue();
  }
  return Field(instance).Get(name);
}

QJRValue KeyboardString(const Field& field) { return s_fieldKeyboardString.Get(field.Instance()); }

void SetKeyboardString(const Field& field, const QJRValue& text) {
  // The variable's id is looked up on the first call and kept for later ones.
  static const int id = Variable_BuiltIn_Find("keyboard_string");
  QJRValue value(text);
  Variable_SetBuiltIn_Direct(field.Instance(), id, ARRAY_INDEX_NO_INDEX, &value);
}

QJRValue BuildMatrix(const Field& field, const QJRValue& x, const QJRValue& y, const QJRValue& angle,
                     const QJRValue& scaleX, const QJRValue& scaleY) {
  const QJRValue zero(0.0), one(1.0);
  return FieldCall(s_fieldMatrixBuild, field, {x, y, zero, zero, zero, angle, scaleX, scaleY, one});
}

// The scale is the left factor, so it applies before the rotation and the move, and the field's
// own x and y are not scaled. With scale 2, no rotation and the field at (100, 50), the local
// point (10, 0) lands at (120, 50); the other order would give (220, 100).
QJRValue ScaledPlacement(const Field& field, const QJRValue& scaleX, const QJRValue& scaleY) {
  const QJRValue zero(0.0), one(1.0);
  const QJRValue placement =
      BuildMatrix(field, field.Get(kX), field.Get(kY), field.Get(kImageAngle), one, one);
  return FieldCall(s_fieldMatrixMultiply, field,
                   {BuildMatrix(field, zero, zero, zero, scaleX, scaleY), placement});
}

// The factor is stored, not kept up to date, so it must be set again after char_height or the
// cursor sprite changes. A 24 pixel line with a 48 pixel sprite gives 0.5.
void SetCursorScale(const Field& field) {
  field.Set(kCursorScale,
            field.Get(kCharHeight) / FieldCall(s_fieldSpriteGetHeight, field, {field.Get(kCursor)}));
}

void SetColourComponents(const Field& field) {
  FieldComponents(field, kSelectionColorText, kSelectionRedText, kSelectionGreenText, kSelectionBlueText);
  FieldComponents(field, kSelectionColorBackground, kSelectionRedBackground, kSelectionGreenBackground,
                  kSelectionBlueBackground);
}

bool Held(const Field& field, double key) {
  return FieldCall(s_fieldKeyboardCheck, field, {QJRValue(key)}).asBool();
}

// The script strips what it does not keep, so a character counts when something is left of it. An
// empty or missing answer means no.
bool IsWordCharacter(const Field& field, const QJRValue& character) {
  QJRValue given(character), kept;
  RValue* args[] = {&given};
  kzl_Script_string_lettersdigits_universal(field.Instance(), field.Instance(), kept, 1, args);
  return kept.Kind() == VALUE_STRING && RValue_StringText(&kept) != nullptr &&
         RValue_StringText(&kept)[0] != 0;
}

void PerformStep(const Field& field) {
  FieldCall(s_fieldEventPerform, field, {QJRValue(kStepEventType), QJRValue(0.0)});
}

// The shift rounds down, not towards zero: 7.9 becomes 7 and then 3, while -3 gives -2, where an
// integer division would give -1.
double Halved(const QJRValue& value) { return static_cast<double>(value.asInt64() >> 1); }

}  // namespace text_field
