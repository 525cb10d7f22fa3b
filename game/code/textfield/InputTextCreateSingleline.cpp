// input_text_create_singleline(x, y, width, font): a one-line field
// of black text at alpha 1, as high as one line of its font, without limits,
// with selection, scrolling.
#include "game/code/textfield/TextField.h"

using namespace game_code;
using namespace text_field;

namespace {

QJMemberName s_createSinglelineName("input_text_create_singleline");

}  // namespace

RValue& kzl_Script_input_text_create_singleline(CInstance* self, CInstance* other, RValue& result, int argc,
                                                RValue** args) {
  QJStackFrame frame("kzl_Script_input_text_create_singleline", 1);
  // The caller's arguments 0 to 2 go to slots 1 to 3, but the font skips one, from argument 3 to
  // slot 5, because slot 4 is the height. That height is a fixed -1, which creation replaces with
  // the measured line height since the first value is false: a font 18 high gives a field 18 high.
  QJRValue arguments[16] = {QJRValue(false),
                            QJRValue(QJArgument(argc, args, 0)),
                            QJRValue(QJArgument(argc, args, 1)),
                            QJRValue(QJArgument(argc, args, 2)),
                            QJRValue(-1.0),
                            QJRValue(QJArgument(argc, args, 3)),
                            QJRValue(0.0),
                            QJRValue(1.0),
                            QJRValue(-1.0),
                            QJRValue(-1.0),
                            QJRValue(-1.0),
                            QJRValue(-1.0),
                            QJRValue(0.0),
                            QJRValue(0.0),
                            QJRValue(true),
                            QJRValue(0.0)};
  // The alignments of 0 give an origin of 0 on both axes, and the fit style of 0 makes creation
  // build the local matrix from that origin.
  return CreateField(self, other, result, arguments);
}

RValue& kzl_GlobalScript_input_text_create_singleline(CInstance* self, CInstance*, RValue& result, int,
                                                      RValue**) {
  QJStackFrame frame("kzl_GlobalScript_input_text_create_singleline", 1);
  BindGlobalFunction(self, s_createSinglelineName, kzl_Script_input_text_create_singleline);
  return result;
}
