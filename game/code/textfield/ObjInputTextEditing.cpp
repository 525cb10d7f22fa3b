// obj_input_text's Step: Return, Delete and Backspace. Delete and Backspace
// remove a live selection alone when there is one; with Control they remove
// by word, never across a line feed. At the text's end Delete, and at its
// start Backspace, are no action and the other handlers are tried.
#include "game/code/textfield/TextField.h"

using namespace game_code;

namespace text_field {

namespace {

QJBuiltin s_editLength("string_length");
QJBuiltin s_editCharAt("string_char_at");
QJBuiltin s_editDelete("string_delete");

bool EditLiveSelection(const Field& field) {
  return field.Is(kSelectionEnabled) && field.Get(kSelectionStart) != 0;
}

bool EditIsLineFeed(const QJRValue& character) { return character == QJRValue("\n"); }

}  // namespace

// Only the line feed to insert is noted here; the text itself changes later, when ObjApplyAction
// calls ApplyEdit.
bool TakeReturn(const Field& field, StepWork& work) {
  if (!field.Is(kMultiline) || field.Get(kKeyPressed) != kReturnKey) return false;
  work.insertion = QJRValue("\n");
  work.action = kLineBreak;
  return true;
}

bool TakeDelete(const Field& field, StepWork& work) {
  if (field.Get(kKeyPressed) != kDeleteKey) return false;
  // The text is left untouched here: the action alone is passed on, and no single character or
  // word is removed as well.
  if (EditLiveSelection(field)) {
    work.action = kDeleted;
    return true;
  }
  const QJRValue text = field.Get(kText);
  const double length = FieldCall(s_editLength, field, {text}).asReal();
  const QJRValue cursor = field.Get(kCursorPosition);
  if (!(cursor <= QJRValue(length))) return false;
  double i = cursor.asReal();
  if (Held(field, kControlKey)) {
    // Stops on the last character before a word starts. In "foo bar" with the cursor at 1, i ends
    // on the space at 4 and "foo " goes. A line feed right at the cursor is removed alone.
    while (i <= length) {
      const QJRValue here = FieldCall(s_editCharAt, field, {text, QJRValue(i)});
      const QJRValue next = FieldCall(s_editCharAt, field, {text, QJRValue(i + 1)});
      if (EditIsLineFeed(here) || EditIsLineFeed(next)) break;
      if (!IsWordCharacter(field, here) && IsWordCharacter(field, next)) break;
      i += 1;
    }
  }
  // With no stop found, i ends at length + 1 and the count is one too many; string_delete then
  // simply removes up to the end.
  field.Set(kText, FieldCall(s_editDelete, field, {text, cursor, QJRValue(i) - cursor + 1}));
  // The cursor keeps its position, so ObjApplyAction would see no change and would not restart the
  // blink.
  work.blinkReset = true;
  work.action = kDeleted;
  return true;
}

bool TakeBackspace(const Field& field, StepWork& work) {
  if (field.Get(kKeyPressed) != kBackspaceKey) return false;
  if (EditLiveSelection(field)) {
    work.action = kDeleted;
    return true;
  }
  const QJRValue cursor = field.Get(kCursorPosition);
  if (!(cursor > 1)) return false;
  const QJRValue text = field.Get(kText);
  double i = cursor.asReal() - 1;
  if (Held(field, kControlKey)) {
    // Stops on a word's first character. In "foo bar" with the cursor at 8, i ends on the b at 5
    // and three characters go. The bound keeps i - 1 at 1 or above.
    while (i > 1) {
      const QJRValue here = FieldCall(s_editCharAt, field, {text, QJRValue(i)});
      const QJRValue before = FieldCall(s_editCharAt, field, {text, QJRValue(i - 1)});
      if (EditIsLineFeed(here) || EditIsLineFeed(before)) break;
      if (IsWordCharacter(field, here) && !IsWordCharacter(field, before)) break;
      i -= 1;
    }
  }
  field.Set(kText, FieldCall(s_editDelete, field, {text, QJRValue(i), cursor - QJRValue(i)}));
  // The cursor follows the removed text; this change of position is what restarts the blink.
  field.Set(kCursorPosition, QJRValue(i));
  work.action = kDeleted;
  return true;
}

}  // namespace text_field
