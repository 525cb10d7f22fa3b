// input_text_set_transformation(field, x, y, global_scale_x, global_scale_y,
// angle): places, scales and turns the field. A move (not a new scale or
// angle alone) is flagged for the next Step, which lays the field out again.
#include "game/code/textfield/TextField.h"

using namespace game_code;
using namespace text_field;

namespace {

QJMemberName s_setTransformationName("input_text_set_transformation");

}  // namespace

RValue& kzl_Script_input_text_set_transformation(CInstance* self, CInstance* other, RValue& result, int argc,
                                                 RValue** args) {
  QJStackFrame frame("kzl_Script_input_text_set_transformation", 1);
  CInstance* instance = FieldInstance(self, other, QJArgument(argc, args, 0));
  // With no field to act on, the call stops before anything is stored.
  if (instance == nullptr) return ReturnUndefined(result);
  const Field field(instance);
  frame.Line(2);
  field.Set(kX, QJRValue(QJArgument(argc, args, 1)));
  field.Set(kY, QJRValue(QJArgument(argc, args, 2)));
  field.Set(kGlobalScaleX, QJRValue(QJArgument(argc, args, 3)));
  field.Set(kGlobalScaleY, QJRValue(QJArgument(argc, args, 4)));
  field.Set(kImageAngle, QJRValue(QJArgument(argc, args, 5)));
  frame.Line(3);
  // These products are the scale on screen: a global 2 with a local 1.5 gives 3, and
  // ObjReadPointer divides the pointer by that 3.
  field.Set(kImageXscale, field.Get(kGlobalScaleX) * field.Get(kLocalScaleX));
  field.Set(kImageYscale, field.Get(kGlobalScaleY) * field.Get(kLocalScaleY));
  frame.Line(4);
  // Position and angle are stored first because ScaledPlacement is handed the field itself. The
  // surfaces are composited through the first matrix at the global scale alone, while the cursor
  // sprite is drawn directly and takes both scales.
  field.Set(kMatrixGlobal, ScaledPlacement(field, field.Get(kGlobalScaleX), field.Get(kGlobalScaleY)));
  field.Set(kMatrixCursor, ScaledPlacement(field, field.Get(kImageXscale), field.Get(kImageYscale)));
  frame.Line(6);
  // The flag is raised here but not lowered, so a call that repeats the position leaves an earlier
  // request standing. ObjChooseAction lowers it, a frame later if text from outside comes first.
  if (field.Get(kX) != field.Get(kXprevious) || field.Get(kY) != field.Get(kYprevious))
    field.Set(kTransformationWasChanged, QJRValue(true));
  return ReturnUndefined(result);
}

RValue& kzl_GlobalScript_input_text_set_transformation(CInstance* self, CInstance*, RValue& result, int,
                                                       RValue**) {
  QJStackFrame frame("kzl_GlobalScript_input_text_set_transformation", 1);
  BindGlobalFunction(self, s_setTransformationName, kzl_Script_input_text_set_transformation);
  return result;
}
