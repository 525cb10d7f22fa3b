// scr_hex_to_dec_fast: hex_to_dec_fast(text), the number a text of hex
// digits spells (the cipher's own reading of hex, game/code/system/cipher/).
#include <string>

#include "Files/Code/GameCodeApi.h"
#include "game/code/system/CodeValues.h"
#include "game/code/system/ContentCipher.h"
#include "game/code/system/cipher/ContentCipher.h"

using namespace game_code;

namespace {

// Exposes the cipher's hex reader to game scripts: the argument is turned into a string,
// game_cipher::HexToDecFast converts it, and the number goes back as the result. The file-level
// script binds it to its global name.
QJMemberName s_hexToDecFastName("hex_to_dec_fast");

}  // namespace

RValue& kzl_Script_hex_to_dec_fast(CInstance* self, CInstance* other, RValue& result, int argc,
                                   RValue** args) {
  QJStackFrame frame("kzl_Script_hex_to_dec_fast", 1);
  const std::string hex = Text(self, other, QJArgument(argc, args, 0));
  // Handed back as a 64-bit integer, since a double holds whole numbers exactly only up to 2^53.
  return Return(result, QJRValue(static_cast<int64_t>(game_cipher::HexToDecFast(hex))));
}

RValue& kzl_GlobalScript_scr_hex_to_dec_fast(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_hex_to_dec_fast", 1);
  BindGlobalFunction(self, s_hexToDecFastName, kzl_Script_hex_to_dec_fast);
  return result;
}
