// obj_input_text's Step: text that comes from outside or is typed, and the
// edit every action but a move applies (a live selection removed, the
// insertion put in at the cursor, the length limit kept).
#include <algorithm>

#include "game/code/textfield/TextField.h"

using namespace game_code;

namespace text_field {

namespace {

QJBuiltin s_typingIsString("is_string");
QJBuiltin s_typingLength("string_length");
QJBuiltin s_typingReplaceAll("string_replace_all");
QJBuiltin s_typingDelete("string_delete");
QJBuiltin s_typingInsert("string_insert");

constexpr char kDeleteCharacter[] = "\x7f";

double TypingLength(const Field& field, const QJRValue& text) {
  return FieldCall(s_typingLength, field, {text}).asReal();
}

}  // namespace

bool TakeOutsideText(const Field& field, StepWork& work) {
  const QJRValue given = field.Get(kTextChangeFromOutside);
  if (!FieldCall(s_typingIsString, field, {given}).asBool()) return false;
  const QJRValue outside = WellFormedText(given);
  field.Set(kText, outside);
  field.Set(kTextChangeFromOutside, QJRValue(false));
  field.Set(kCursorPosition, QJRValue(TypingLength(field, outside) + 1));
  if (field.Is(kSelectionEnabled)) field.Set(kSelectionStart, QJRValue(0.0));
  work.blinkReset = true;
  work.action = kFromOutside;
  return true;
}

bool TakeTypedText(const Field& field, StepWork& work) {
  const QJRValue typed = WellFormedText(FieldCall(
      s_typingReplaceAll, field, {KeyboardString(field), QJRValue(kDeleteCharacter), QJRValue("")}));
  SetKeyboardString(field, typed);
  if (typed == QJRValue("")) return false;
  work.insertion = typed;
  work.action = kTyped;
  return true;
}

void ApplyEdit(const Field& field, StepWork& work) {
  QJRValue text = field.Get(kText);
  QJRValue cursor = field.Get(kCursorPosition);
  if (field.Is(kSelectionEnabled) && field.Get(kSelectionStart) != 0) {
    const QJRValue start = field.Get(kSelectionStartOrdered);
    text = FieldCall(s_typingDelete, field, {text, start, field.Get(kSelectionEndOrdered) - start});
    cursor = start;
    field.Set(kSelectionStart, QJRValue(0.0));
    work.blinkReset = true;
  }
  if (work.insertion != QJRValue("")) {
    text = FieldCall(s_typingInsert, field, {work.insertion, text, cursor});
    cursor += QJRValue(TypingLength(field, work.insertion));
  }
  const QJRValue maxLength = field.Get(kMaxLength);
  const double length = TypingLength(field, text);
  if (maxLength != -1 && QJRValue(length) > maxLength) {
    // The excess goes from just before the cursor: the end of what was just
    // put in. A text that was already too long before (its limit lowered
    // since) loses what the characters before the cursor cannot cover from
    // its end, so the cursor never leaves the text.
    const double excess = length - maxLength.asReal();
    const double beforeCursor = std::min(excess, std::max(cursor.asReal() - 1, 0.0));
    cursor -= QJRValue(beforeCursor);
    text = FieldCall(s_typingDelete, field, {text, cursor, QJRValue(beforeCursor)});
    const double rest = excess - beforeCursor;
    if (rest > 0) {
      const double kept = std::max(length - excess, 0.0);
      text = FieldCall(s_typingDelete, field, {text, QJRValue(kept + 1), QJRValue(rest)});
      cursor = QJRValue(std::min(cursor.asReal(), kept + 1));
    }
  }
  field.Set(kText, text);
  field.Set(kCursorPosition, cursor);
}

}  // namespace text_field
