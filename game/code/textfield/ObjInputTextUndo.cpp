// obj_input_text's Step: undo and redo over a bounded history of texts with
// their cursors. Successive actions of one kind make one group and leave one
// entry, the state just before the group; the first undo after an edit also
// keeps the text it leaves, so that redo can come back to it.
#include "game/code/textfield/TextField.h"

using namespace game_code;

namespace text_field {

namespace {

QJBuiltin s_undoListSize("ds_list_size");
QJBuiltin s_undoListValue("ds_list_find_value");
QJBuiltin s_undoListAdd("ds_list_add");
QJBuiltin s_undoListDelete("ds_list_delete");

double UndoSize(const Field& field) {
  return FieldCall(s_undoListSize, field, {field.Get(kUndoRedoTextList)}).asReal();
}

void UndoShow(const Field& field, StepWork& work, const QJRValue& position) {
  field.Set(kUndoRedoPosition, position);
  field.Set(kText, FieldCall(s_undoListValue, field, {field.Get(kUndoRedoTextList), position}));
  field.Set(kCursorPosition,
            FieldCall(s_undoListValue, field, {field.Get(kUndoRedoCursorPositionList), position}));
  if (field.Is(kSelectionEnabled)) field.Set(kSelectionStart, QJRValue(0.0));
  work.blinkReset = true;
  work.action = kUndoRedo;
}

void UndoDeleteEntry(const Field& field, const QJRValue& index) {
  FieldCall(s_undoListDelete, field, {field.Get(kUndoRedoTextList), index});
  FieldCall(s_undoListDelete, field, {field.Get(kUndoRedoCursorPositionList), index});
}

}  // namespace

bool TakeUndoRedo(const Field& field, StepWork& work) {
  if (field.Get(kMaxUndoRedoStates) == 0 || !Held(field, kControlKey)) return false;
  const QJRValue key = field.Get(kKeyPressed);
  const bool shift = Held(field, kShiftKey);
  const QJRValue position = field.Get(kUndoRedoPosition);
  if (((shift && key == kUndoKey) || key == kRedoKey) && position < QJRValue(UndoSize(field) - 1)) {
    UndoShow(field, work, position + 1);
    return true;
  }
  if (!shift && key == kUndoKey && position > 0) {
    UndoShow(field, work, position - 1);
    return true;
  }
  return false;
}

void RecordUndo(const Field& field, const StepWork& work) {
  const QJRValue limit = field.Get(kMaxUndoRedoStates);
  if (limit == 0) return;
  const QJRValue action(static_cast<double>(work.action));
  const QJRValue previous = field.Get(kActionPrevious);
  if (action == previous || work.action == kRepositioned ||
      (work.action == kMoved && field.Get(kCursorPosition) == field.Get(kCursorPositionPrevious)))
    return;
  if ((work.action == kMoved && previous == kUndoRedo) || (work.action == kUndoRedo && previous == kMoved)) {
    field.Set(kActionPrevious, action);
    return;
  }
  QJRValue position = field.Get(kUndoRedoPosition);
  if (work.action == kUndoRedo) {
    position -= QJRValue(1.0);
  } else {
    // Whatever redo could still reach goes, and the new entry lands at the
    // end. With room for one state an undo leaves the position at -1 (the
    // shown text was pushed out): every entry then goes.
    for (double size = UndoSize(field); size > 0 && QJRValue(size) > position; size = UndoSize(field))
      UndoDeleteEntry(field, QJRValue(size - 1));
    position = QJRValue(UndoSize(field));
  }
  FieldCall(s_undoListAdd, field, {field.Get(kUndoRedoTextList), work.previousText});
  FieldCall(s_undoListAdd, field,
            {field.Get(kUndoRedoCursorPositionList), field.Get(kCursorPositionPrevious)});
  if (limit != -1) {
    while (QJRValue(UndoSize(field)) > limit && UndoSize(field) > 0) {
      UndoDeleteEntry(field, QJRValue(0.0));
      position -= QJRValue(1.0);
    }
  }
  field.Set(kUndoRedoPosition, position + 1);
  field.Set(kActionPrevious, action);
}

}  // namespace text_field
