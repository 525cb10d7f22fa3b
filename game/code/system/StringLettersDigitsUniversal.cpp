// string_lettersdigits_universal(text): the digits and letters of text,
// Latin-1 accented letters included, everything else dropped.
#include "Files/Code/GameCodeApi.h"
#include "game/code/system/CodeValues.h"
#include "game/code/system/TextRules.h"
#include "game/code/system/Utilitarios.h"

using namespace game_code;

namespace {

QJMemberName s_lettersDigitsName("string_lettersdigits_universal");

}  // namespace

// Converts the argument to text and leaves the choice of characters to KeepLettersDigits: "Olá,
// 2x!" gives "Olá2x", without the comma, the blank and the exclamation mark.
RValue& kzl_Script_string_lettersdigits_universal(CInstance* self, CInstance* other, RValue& result, int argc,
                                                  RValue** args) {
  QJStackFrame frame("kzl_Script_string_lettersdigits_universal", 1);
  const std::string text = Text(self, other, QJArgument(argc, args, 0));
  frame.Line(3);
  return Return(result, StringValue(game_text::KeepLettersDigits(text)));
}

// Ties the global name to the function above. It has to run before game code calls the function by
// that name, and it hands result back untouched.
RValue& kzl_GlobalScript_string_lettersdigits_universal(CInstance* self, CInstance*, RValue& result, int,
                                                        RValue**) {
  QJStackFrame frame("kzl_GlobalScript_string_lettersdigits_universal", 1);
  BindGlobalFunction(self, s_lettersDigitsName, kzl_Script_string_lettersdigits_universal);
  return result;
}
