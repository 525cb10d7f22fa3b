// input_text_set_misc(field, clipboard_pasting_enabled, cursor, cursor_style,
// max_undo_redo_states, selection_color_background,
// selection_alpha_background, selection_color_text, selection_alpha_text,
// shaders): the field's paste switch, cursor sprite and blink, undo depth and
// selection colours. The undo lists are trimmed at the next stored state.
#include "game/code/textfield/TextField.h"

using namespace game_code;
using namespace text_field;

namespace {

QJMemberName s_setMiscName("input_text_set_misc");

}  // namespace

RValue& kzl_Script_input_text_set_misc(CInstance* self, CInstance* other, RValue& result, int argc,
                                       RValue** args) {
  QJStackFrame frame("kzl_Script_input_text_set_misc", 1);
  CInstance* instance = FieldInstance(self, other, QJArgument(argc, args, 0));
  if (instance == nullptr) return ReturnUndefined(result);
  const Field field(instance);
  const auto argument = [&](int i) { return QJRValue(QJArgument(argc, args, i)); };
  frame.Line(2);
  field.Set(kClipboardPastingEnabled, argument(1));
  field.Set(kCursor, argument(2));
  SetCursorScale(field);
  frame.Line(4);
  field.Set(kCursorStyle, argument(3));
  field.Set(kMaxUndoRedoStates, argument(4));
  frame.Line(6);
  field.Set(kSelectionColorBackground, argument(5));
  field.Set(kSelectionAlphaBackground, argument(6));
  field.Set(kSelectionColorText, argument(7));
  field.Set(kSelectionAlphaText, argument(8));
  field.Set(kUpdateSurfaces, QJRValue(true));
  frame.Line(11);
  field.Set(kShaders, argument(9));
  frame.Line(12);
  SetColourComponents(field);
  return ReturnUndefined(result);
}

RValue& kzl_GlobalScript_input_text_set_misc(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_GlobalScript_input_text_set_misc", 1);
  BindGlobalFunction(self, s_setMiscName, kzl_Script_input_text_set_misc);
  return result;
}
