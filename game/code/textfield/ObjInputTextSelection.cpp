// obj_input_text's Step: the selection and the game's clipboard. Shift with
// any move, a drag and select all set or extend the selection; any other
// action ends it. Copy and cut take the selection into clipboard_local, and
// paste inserts it; with an empty clipboard_local, paste inserts the system
// clipboard's text.
#include "game/code/textfield/TextField.h"

using namespace game_code;

namespace text_field {

namespace {

// The Take functions each test their keys and report through StepWork: an action, an insertion, or
// the mark that a selection was made. KeepSelection then turns the cursor's move into a selection,
// using the position before the move as the fixed end. It also writes the ordered start and end,
// which copy and cut read because a selection can run backwards. A selection start of 0 means
// there is none, and the ordered members are then out of date and must not be used.
QJMemberName s_selectionClipboardLocal("clipboard_local");
QJBuiltin s_selectionCopy("string_copy");
QJBuiltin s_selectionLength("string_length");
QJBuiltin s_selectionReplaceAll("string_replace_all");
QJBuiltin s_selectionHasText("clipboard_has_text");
QJBuiltin s_selectionGetText("clipboard_get_text");
QJBuiltin s_selectionMouseCheck("mouse_check_button");
QJBuiltin s_selectionMousePressed("mouse_check_button_pressed");

constexpr double kLeftButton = 1;

bool SelectionLive(const Field& field) {
  return field.Is(kSelectionEnabled) && field.Get(kSelectionStart) != 0;
}

// A position of the selection with the end-of-line marker undone, and its line.
QJRValue SelectionPosition(const Field& field, QJRValue position, QJMemberName& line) {
  if (field.Is(kMultiline)) {
    // The marker has to go before the line lookup and the comparison of start and end: -7 becomes
    // 8. The position is a copy, so the field's cursor keeps its marker.
    if (position < 0) position = QJRValue(1.0) - position;
    field.Set(line, LineOf(field, position));
  } else {
    field.Set(line, QJRValue(0.0));
  }
  return position;
}

}  // namespace

bool TakeCopyOrCut(const Field& field, StepWork& work) {
  const QJRValue key = field.Get(kKeyPressed);
  if (!SelectionLive(field) || !Held(field, kControlKey) || (key != kCopyKey && key != kCutKey)) return false;
  const QJRValue start = field.Get(kSelectionStartOrdered);
  // The ordered end is exclusive, so 4 and 6 copy two characters.
  SetGlobal(
      s_selectionClipboardLocal,
      FieldCall(s_selectionCopy, field, {field.Get(kText), start, field.Get(kSelectionEndOrdered) - start}));
  // A copy changes no text, so it reports nothing taken. For a cut, ApplyEdit deletes the
  // selection.
  if (key != kCutKey) return false;
  work.action = kCut;
  return true;
}

bool TakeSelectAll(const Field& field, StepWork& work) {
  if (!field.Is(kSelectionEnabled) || !Held(field, kControlKey) || field.Get(kKeyPressed) != kSelectAllKey)
    return false;
  field.Set(kSelectionStart, QJRValue(1.0));
  // The cursor goes one past the last character. In an empty text both ends are 1, and
  // KeepSelection drops the selection.
  field.Set(kCursorPosition, FieldCall(s_selectionLength, field, {field.Get(kText)}) + 1);
  work.selectionMade = true;
  work.action = kMoved;
  return true;
}

bool TakePaste(const Field& field, StepWork& work) {
  if (!field.Is(kClipboardPastingEnabled) || !Held(field, kControlKey) || field.Get(kKeyPressed) != kPasteKey)
    return false;
  QJRValue pasted = Global(s_selectionClipboardLocal);
  if (pasted == QJRValue("")) {
    // Returning before any action is set matters: a paste action would make ApplyEdit delete the
    // live selection.
    if (!FieldCall(s_selectionHasText, field).asBool()) return false;
    pasted = FieldCall(s_selectionGetText, field);
  }
  pasted = FieldCall(s_selectionReplaceAll, field, {WellFormedText(pasted), QJRValue("\r"), QJRValue("")});
  if (!field.Is(kMultiline))
    pasted = FieldCall(s_selectionReplaceAll, field, {pasted, QJRValue("\n"), QJRValue("")});
  work.insertion = pasted;
  work.action = kPaste;
  return true;
}

void KeepSelection(const Field& field, StepWork& work) {
  // The step of the press itself is no drag, so a plain click ends the selection instead of
  // stretching it.
  const bool dragging = FieldCall(s_selectionMouseCheck, field, {QJRValue(kLeftButton)}).asBool() &&
                        !FieldCall(s_selectionMousePressed, field, {QJRValue(kLeftButton)}).asBool();
  const bool extend = work.selectionMade || (work.action == kMoved && (Held(field, kShiftKey) || dragging));
  if (!extend) {
    if (field.Get(kSelectionStart) != 0) {
      field.Set(kSelectionStart, QJRValue(0.0));
      work.blinkReset = true;
    }
    return;
  }
  // A running selection keeps its anchor while the cursor moves. One just made by select all or a
  // double click passes through here to get its start line filled in.
  if (field.Get(kSelectionStart) == 0 || work.selectionMade) {
    const QJRValue anchor =
        work.selectionMade ? field.Get(kSelectionStart) : field.Get(kCursorPositionPrevious);
    field.Set(kSelectionStart, SelectionPosition(field, anchor, kSelectionStartLine));
  }
  field.Set(kSelectionEnd, SelectionPosition(field, field.Get(kCursorPosition), kSelectionEndLine));
  const QJRValue start = field.Get(kSelectionStart), end = field.Get(kSelectionEnd);
  // Moving back onto the anchor leaves nothing selected, so the start returns to 0.
  if (start == end) {
    field.Set(kSelectionStart, QJRValue(0.0));
    return;
  }
  // Start 9 and end 4 are stored as 4 and 9, and the lines swap by the same test so that they stay
  // paired with their positions.
  const bool forward = start < end;
  field.Set(kSelectionStartOrdered, forward ? start : end);
  field.Set(kSelectionEndOrdered, forward ? end : start);
  field.Set(kSelectionStartLineOrdered, field.Get(forward ? kSelectionStartLine : kSelectionEndLine));
  field.Set(kSelectionEndLineOrdered, field.Get(forward ? kSelectionEndLine : kSelectionStartLine));
}

}  // namespace text_field
