// input_text_get_text(field, ini_safe = true): the field's text; ini-safe, its
// double quotes become backticks and its line feeds "[|n|]", so that the text
// can be kept as one ini value.
#include "game/code/textfield/TextField.h"

using namespace game_code;
using namespace text_field;

namespace {

QJMemberName s_getTextName("input_text_get_text");
QJBuiltin s_getTextReplaceAll("string_replace_all");

}  // namespace

RValue& kzl_Script_input_text_get_text(CInstance* self, CInstance* other, RValue& result, int argc,
                                       RValue** args) {
  QJStackFrame frame("kzl_Script_input_text_get_text", 1);
  const QJRValue iniSafe = ArgumentOr(argc, args, 1, QJRValue(true));
  frame.Line(2);
  QJRValue text = ReadField(self, other, QJArgument(argc, args, 0), kText);
  frame.Line(3);
  if (iniSafe.asBool()) {
    QJRValue quote("\""), backtick("`"), lineFeed("\n"), marker("[|n|]");
    text = Call(s_getTextReplaceAll, self, other, {&text, &quote, &backtick});
    text = Call(s_getTextReplaceAll, self, other, {&text, &lineFeed, &marker});
  }
  return Return(result, text);
}

RValue& kzl_GlobalScript_input_text_get_text(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_GlobalScript_input_text_get_text", 1);
  BindGlobalFunction(self, s_getTextName, kzl_Script_input_text_get_text);
  return result;
}
