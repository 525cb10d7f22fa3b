// obj_input_text's Step: Home, End, Right and Left. With Control, Home and
// End go to the text's ends, Right and Left to the next word start and never
// past a line feed. End on a wrapped line leaves the end-of-line marker (a
// negative position) so that the cursor shows at that line's end.
#include "game/code/textfield/TextField.h"

using namespace game_code;

namespace text_field {

namespace {

QJBuiltin s_keysLength("string_length");
QJBuiltin s_keysCharAt("string_char_at");
QJBuiltin s_keysListValue("ds_list_find_value");

QJRValue KeysLineStart(const Field& field, const QJRValue& line) {
  return FieldCall(s_keysListValue, field, {field.Get(kNewLineList), line});
}

void KeysHome(const Field& field) {
  if (field.Is(kMultiline) && !Held(field, kControlKey))
    field.Set(kCursorPosition, KeysLineStart(field, field.Get(kCursorLine)) + 1);
  else
    field.Set(kCursorPosition, QJRValue(1.0));
}

void KeysEnd(const Field& field) {
  const QJRValue text = field.Get(kText);
  const QJRValue length = FieldCall(s_keysLength, field, {text});
  if (!field.Is(kMultiline) || Held(field, kControlKey)) {
    field.Set(kCursorPosition, length + 1);
    return;
  }
  const QJRValue end = KeysLineStart(field, field.Get(kCursorLine) + 1);
  const bool wrapped = end <= length && FieldCall(s_keysCharAt, field, {text, end}) != QJRValue("\n");
  field.Set(kCursorPosition, wrapped ? QJRValue(0.0) - end : end);
}

void KeysStep(const Field& field, bool right) {
  const QJRValue text = field.Get(kText);
  const double length = FieldCall(s_keysLength, field, {text}).asReal();
  const bool control = Held(field, kControlKey);
  double cursor = field.Get(kCursorPosition).asReal();
  for (;;) {
    if (right ? cursor > length : cursor <= 1) break;
    cursor += right ? 1 : -1;
    if (!control) break;
    const QJRValue here = FieldCall(s_keysCharAt, field, {text, QJRValue(cursor)});
    const QJRValue before = FieldCall(s_keysCharAt, field, {text, QJRValue(cursor - 1)});
    if (here == QJRValue("\n") || before == QJRValue("\n")) break;
    if (IsWordCharacter(field, here) && !IsWordCharacter(field, before)) break;
  }
  field.Set(kCursorPosition, QJRValue(cursor));
}

}  // namespace

bool TakeCursorKey(const Field& field, StepWork& work) {
  const QJRValue key = field.Get(kKeyPressed);
  if (key == kHomeKey)
    KeysHome(field);
  else if (key == kEndKey)
    KeysEnd(field);
  else if (key == kRightKey || key == kLeftKey)
    KeysStep(field, key == kRightKey);
  else
    return false;
  work.action = kMoved;
  return true;
}

}  // namespace text_field
