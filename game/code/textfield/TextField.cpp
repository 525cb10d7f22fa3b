// The helpers the text field's files share (no script of the game): calls
// as the field, the instance an id names, and the Step run at once.
#include "game/code/textfield/TextField.h"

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

void FieldComponents(const Field& field, QJMemberName& colour, QJMemberName& red, QJMemberName& green,
                     QJMemberName& blue) {
  const QJRValue value = field.Get(colour);
  field.Set(red, FieldCall(s_fieldRed, field, {value}) / 255.0);
  field.Set(green, FieldCall(s_fieldGreen, field, {value}) / 255.0);
  field.Set(blue, FieldCall(s_fieldBlue, field, {value}) / 255.0);
}

}  // namespace

QJRValue FieldCall(QJBuiltin& builtin, const Field& field, std::initializer_list<QJRValue> arguments) {
  std::vector<QJRValue> values(arguments);
  std::vector<RValue*> pointers;
  pointers.reserve(values.size());
  for (QJRValue& value : values) pointers.push_back(&value);
  QJRValue answer;
  const int index = builtin.Index();
  if (index < 0) return answer;
  QJKZL_CallLegacyFunction(field.Instance(), field.Instance(), answer, static_cast<int>(pointers.size()),
                           index, pointers.data());
  return answer;
}

CInstance* FieldInstance(CInstance* self, CInstance* other, const RValue& id) {
  QJObjectBase* found = InstanceTarget_Find(self, other, QJRValue(id).asInt32());
  return found != nullptr ? AsInstance(found) : nullptr;
}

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
  static const int id = Variable_BuiltIn_Find("keyboard_string");
  QJRValue value(text);
  Variable_SetBuiltIn_Direct(field.Instance(), id, ARRAY_INDEX_NO_INDEX, &value);
}

QJRValue BuildMatrix(const Field& field, const QJRValue& x, const QJRValue& y, const QJRValue& angle,
                     const QJRValue& scaleX, const QJRValue& scaleY) {
  const QJRValue zero(0.0), one(1.0);
  return FieldCall(s_fieldMatrixBuild, field, {x, y, zero, zero, zero, angle, scaleX, scaleY, one});
}

QJRValue ScaledPlacement(const Field& field, const QJRValue& scaleX, const QJRValue& scaleY) {
  const QJRValue zero(0.0), one(1.0);
  const QJRValue placement =
      BuildMatrix(field, field.Get(kX), field.Get(kY), field.Get(kImageAngle), one, one);
  return FieldCall(s_fieldMatrixMultiply, field,
                   {BuildMatrix(field, zero, zero, zero, scaleX, scaleY), placement});
}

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

double Halved(const QJRValue& value) { return static_cast<double>(value.asInt64() >> 1); }

}  // namespace text_field
