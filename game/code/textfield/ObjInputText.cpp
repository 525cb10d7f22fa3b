// obj_input_text: one text field. Create gives every member its first value
// (input_text_create sets the rest), Destroy frees the field's lists and
// surfaces, and Step turns the frame's keys and pointer into at most one
// editing action, applies it, lays the text out again and blinks the cursor.
//
// The Step tries the actions in a fixed order; the first that takes the
// frame ends the choice, so text from outside or a move wins over every key.
// Only a field with the focus reads keys; any field takes text and moves
// from outside.
#include "game/code/textfield/TextField.h"

using namespace game_code;
using namespace text_field;

namespace {

QJBuiltin s_objKeyboardCheckPressed("keyboard_check_pressed");
QJBuiltin s_objKeyboardCheck("keyboard_check");
QJBuiltin s_objMouseXToGui("device_mouse_x_to_gui");
QJBuiltin s_objMouseYToGui("device_mouse_y_to_gui");
QJBuiltin s_objLengthdirX("lengthdir_x");
QJBuiltin s_objLengthdirY("lengthdir_y");
QJBuiltin s_objDrawSetFont("draw_set_font");
QJBuiltin s_objListDestroy("ds_list_destroy");
QJBuiltin s_objSurfaceFree("surface_free");
QJBuiltinVariable s_objKeyboardKey("keyboard_key");
QJBuiltinVariable s_objDeltaTime("delta_time");

constexpr double kAnyKey = 1;
constexpr double kFirstRepeat = 380000;
constexpr double kRepeat = 26000;

// Key repeat: a key acts in the frame it goes down, then once its first
// countdown has run out, then at each shorter countdown while it is held.
void ObjReadKeys(const Field& field) {
  field.Set(kKeyPressed, QJRValue(0.0));
  if (FieldCall(s_objKeyboardCheckPressed, field, {QJRValue(kAnyKey)}).asBool()) {
    field.Set(kKeyPressedTimer, QJRValue(kFirstRepeat));
    field.Set(kKeyDown, s_objKeyboardKey.Get(field.Instance()));
    field.Set(kKeyPressed, field.Get(kKeyDown));
    return;
  }
  const QJRValue timer = field.Get(kKeyPressedTimer) - s_objDeltaTime.Get(field.Instance());
  field.Set(kKeyPressedTimer, timer);
  if (timer <= 0) {
    field.Set(kKeyPressedTimer, QJRValue(kRepeat));
    if (FieldCall(s_objKeyboardCheck, field, {field.Get(kKeyDown)}).asBool())
      field.Set(kKeyPressed, field.Get(kKeyDown));
  }
}

// The pointer in the field's own space: relative to its anchor, with its
// rotation and scale undone.
void ObjReadPointer(const Field& field, StepWork& work) {
  const QJRValue device(0.0);
  QJRValue x = FieldCall(s_objMouseXToGui, field, {device}) - field.Get(kX);
  QJRValue y = FieldCall(s_objMouseYToGui, field, {device}) - field.Get(kY);
  const QJRValue angle = field.Get(kImageAngle);
  if (angle != 0) {
    const QJRValue x0 = x, y0 = y;
    x = FieldCall(s_objLengthdirX, field, {x0, angle}) + FieldCall(s_objLengthdirY, field, {y0, angle});
    y = FieldCall(s_objLengthdirX, field, {y0, angle}) - FieldCall(s_objLengthdirY, field, {x0, angle});
  }
  const QJRValue xscale = field.Get(kImageXscale), yscale = field.Get(kImageYscale);
  x = xscale == 0 ? QJRValue(0.0) : x / xscale;
  y = yscale == 0 ? QJRValue(0.0) : y / yscale;
  work.pointerX = x.asReal();
  work.pointerY = y.asReal();
}

// The handlers of a field with the focus, in their order; the first that
// takes an action ends the choice (copy does its work and passes on).
bool ObjChooseKeyAction(const Field& field, StepWork& work) {
  return TakeCopyOrCut(field, work) || TakeUndoRedo(field, work) || TakeSelectAll(field, work) ||
         TakePointerOrVerticalKey(field, work) || TakePaste(field, work) || TakeReturn(field, work) ||
         TakeDelete(field, work) || TakeBackspace(field, work) || TakeCursorKey(field, work) ||
         TakeTypedText(field, work);
}

void ObjChooseAction(const Field& field, StepWork& work, bool enabled) {
  if (TakeOutsideText(field, work)) return;
  if (field.Is(kTransformationWasChanged)) {
    field.Set(kTransformationWasChanged, QJRValue(false));
    work.action = kRepositioned;
    return;
  }
  if (enabled) ObjChooseKeyAction(field, work);
}

void ObjApplyAction(const Field& field, StepWork& work) {
  SetKeyboardString(field, QJRValue(""));
  if (work.action != kMoved) ApplyEdit(field, work);
  LayOut(field, work.action);
  Measure(field);
  if (field.Get(kMaxUndoRedoStates) != 0) RecordUndo(field, work);
  if (field.Is(kSelectionEnabled)) KeepSelection(field, work);
  const QJRValue cursor = field.Get(kCursorPosition);
  if (cursor != field.Get(kCursorPositionPrevious)) {
    work.blinkReset = true;
    field.Set(kCursorPositionPrevious, cursor);
  }
  if (field.Is(kMultiline) && cursor < 0) field.Set(kCursorPosition, QJRValue(1.0) - cursor);
  field.Set(kUpdateSurfaces, QJRValue(true));
}

void ObjBlink(const Field& field, const StepWork& work) {
  field.Set(kEnabledStep, field.Get(kEnabledStep) + 1);
  const QJRValue time = field.Get(kCursorTime);
  const QJRValue timer = field.Get(kCursorTimer) - s_objDeltaTime.Get(field.Instance());
  field.Set(kCursorTimer, timer <= QJRValue(0.0) - time || work.blinkReset ? time : timer);
}

}  // namespace

void kzl_Object_obj_input_text_Create_0(CInstance* self, CInstance*) {
  QJStackFrame frame("kzl_Object_obj_input_text_Create_0", 1);
  const Field field(self);
  for (QJMemberName* empty : {&kText, &kTextDraw}) field.Set(*empty, QJRValue(""));
  for (QJMemberName* no : {&kTextChangeFromOutside, &kUpdateSurfaces, &kTransformationWasChanged})
    field.Set(*no, QJRValue(false));
  for (QJMemberName* zero : {&kTextWidth,
                             &kTextHeight,
                             &kLines,
                             &kCursorLine,
                             &kDeltaPosition1,
                             &kOffsetX,
                             &kOffsetY,
                             &kVAlignOffset,
                             &kCursorPosition,
                             &kCursorPositionPrevious,
                             &kCursorTimer,
                             &kCursorOffsetX,
                             &kCursorOffsetY,
                             &kCursorX,
                             &kCursorY,
                             &kKeyPressed,
                             &kTecladoYOffset,
                             &kSelectionEnd,
                             &kSelectionStartOrdered,
                             &kSelectionEndOrdered,
                             &kSelectionStartLine,
                             &kSelectionEndLine,
                             &kSelectionStartLineOrdered,
                             &kSelectionEndLineOrdered,
                             &kMousePressedPrevious,
                             &kMXPrevious,
                             &kMYPrevious,
                             &kActionPrevious})
    field.Set(*zero, QJRValue(0.0));
  frame.Line(2);
  field.Set(kKeyDown, s_objKeyboardKey.Get(self));
  field.Set(kKeyPressedTimer, QJRValue(kFirstRepeat));
  field.Set(kLocalScaleX, QJRValue(1.0));
  field.Set(kLocalScaleY, QJRValue(1.0));
  field.Set(kMatrixLocal, NewArray(self, self, 0));
  field.Set(kMatrixCursor, NewArray(self, self, 0));
}

void kzl_Object_obj_input_text_Destroy_0(CInstance* self, CInstance*) {
  QJStackFrame frame("kzl_Object_obj_input_text_Destroy_0", 1);
  const Field field(self);
  FieldCall(s_objListDestroy, field, {field.Get(kUndoRedoTextList)});
  FieldCall(s_objListDestroy, field, {field.Get(kUndoRedoCursorPositionList)});
  frame.Line(3);
  if (field.Is(kMultiline)) FieldCall(s_objListDestroy, field, {field.Get(kNewLineList)});
  frame.Line(4);
  if (field.Is(kSelectionEnabled)) FieldCall(s_objSurfaceFree, field, {field.Get(kSfSelection)});
  FieldCall(s_objSurfaceFree, field, {field.Get(kSfMain)});
  ForgetLayout(field);
}

void kzl_Object_obj_input_text_Step_0(CInstance* self, CInstance*) {
  QJStackFrame frame("kzl_Object_obj_input_text_Step_0", 1);
  const Field field(self);
  StepWork work;
  const bool enabled = field.Is(kEnabled);
  if (enabled) {
    frame.Line(2);
    ObjReadKeys(field);
    ObjReadPointer(field, work);
  }
  frame.Line(3);
  FieldCall(s_objDrawSetFont, field, {field.Get(kFont)});
  if (field.Get(kMaxUndoRedoStates) != 0) work.previousText = field.Get(kText);
  frame.Line(4);
  ObjChooseAction(field, work, enabled);
  frame.Line(5);
  if (work.action != kNoAction) ObjApplyAction(field, work);
  frame.Line(6);
  if (enabled) ObjBlink(field, work);
}
