// input_text_set_enabled(field, enable): gives the field the keyboard focus,
// taking it and the selection from every other field, or takes it away. A
// field given the focus forgets what was typed before, shows its cursor at
// once and runs its Step within the call.
#include "game/code/textfield/TextField.h"

using namespace game_code;
using namespace text_field;

namespace {

QJMemberName s_setEnabledName("input_text_set_enabled");
QJBuiltin s_setEnabledInstanceNumber("instance_number");
QJBuiltin s_setEnabledInstanceFind("instance_find");

// A selection start of 0 is also the value a new field begins with. The selection end is left as
// it was.
void SetEnabledLoseFocus(const Field& field) {
  field.Set(kEnabled, QJRValue(false));
  field.Set(kSelectionStart, QJRValue(0.0));
}

void SetEnabledEveryFieldLosesFocus(CInstance* self, CInstance* other) {
  QJRValue object(static_cast<double>(kFieldObject));
  // The count is taken once; the loop only sets members, so the number of fields cannot change
  // under it.
  const int count = Call(s_setEnabledInstanceNumber, self, other, {&object}).asInt32();
  for (int i = 0; i < count; ++i) {
    QJRValue n(static_cast<double>(i));
    const QJRValue id = Call(s_setEnabledInstanceFind, self, other, {&object, &n});
    if (CInstance* instance = FieldInstance(self, other, id)) SetEnabledLoseFocus(Field(instance));
  }
}

}  // namespace

RValue& kzl_Script_input_text_set_enabled(CInstance* self, CInstance* other, RValue& result, int argc,
                                          RValue** args) {
  QJStackFrame frame("kzl_Script_input_text_set_enabled", 1);
  CInstance* instance = FieldInstance(self, other, QJArgument(argc, args, 0));
  const bool enable = QJRValue(QJArgument(argc, args, 1)).asBool();
  if (instance == nullptr) return ReturnUndefined(result);
  const Field field(instance);
  if (enable) {
    frame.Line(3);
    // A field that already has the focus keeps its typed input, timers and selection, and the
    // other fields are not touched.
    if (field.Is(kEnabled)) return ReturnUndefined(result);
    // The loop covers this field too, so it must run before the focus is set below, or it would
    // take it away again.
    SetEnabledEveryFieldLosesFocus(self, other);
    frame.Line(6);
    field.Set(kEnabled, QJRValue(true));
    field.Set(kEnabledStep, QJRValue(0.0));
    SetKeyboardString(field, QJRValue(""));
    // The timer starts at the full cursor time, 700000 unless changed since creation.
    field.Set(kCursorTimer, field.Get(kCursorTime));
    field.Set(kKeyPressedTimer, QJRValue(-1.0));
    field.Set(kKeyDown, QJRValue(-1.0));
    // Runs last, so that the Step sees the focus, emptied keyboard string and reset timers
    // together.
    PerformStep(field);
  } else {
    frame.Line(12);
    // Disabling a field without the focus changes nothing, so its selection start survives.
    if (!field.Is(kEnabled)) return ReturnUndefined(result);
    SetEnabledLoseFocus(field);
  }
  return ReturnUndefined(result);
}

RValue& kzl_GlobalScript_input_text_set_enabled(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_GlobalScript_input_text_set_enabled", 1);
  BindGlobalFunction(self, s_setEnabledName, kzl_Script_input_text_set_enabled);
  return result;
}
