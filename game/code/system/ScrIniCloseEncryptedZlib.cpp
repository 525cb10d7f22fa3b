// scr_ini_close_encrypted_zlib: the runner's one open ini closed into a
// ciphered file. The file has the content files' form (CipherFiles.h) with
// the ini text in place of JSON; ScrIniOpenEncryptedZlib.cpp reads it back.
#include <string>

#include "Files/Code/GameCodeApi.h"
#include "game/code/system/CodeValues.h"
#include "game/code/system/ContentCipher.h"

using namespace game_code;

namespace {

QJBuiltin s_iniClose("ini_close");
QJMemberName s_iniCloseEncryptedZlibName("ini_close_encrypted_zlib");

}  // namespace

// 1 once the file holds the ini's text, 0 when it could not be written (the
// old file is then left as it was).
RValue& kzl_Script_ini_close_encrypted_zlib(CInstance* self, CInstance* other, RValue& result, int argc,
                                            RValue** args) {
  QJStackFrame frame("kzl_Script_ini_close_encrypted_zlib", 1);
  const std::string key = Text(self, other, QJArgument(argc, args, 1));
  const QJRValue text = Call(s_iniClose, self, other);
  const bool written = WriteCipherFile(self, other, text, key, QJArgument(argc, args, 0));
  return Return(result, QJRValue(written ? 1.0 : 0.0));
}

RValue& kzl_GlobalScript_scr_ini_close_encrypted_zlib(CInstance* self, CInstance*, RValue& result, int,
                                                      RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_ini_close_encrypted_zlib", 1);
  BindGlobalFunction(self, s_iniCloseEncryptedZlibName, kzl_Script_ini_close_encrypted_zlib);
  return result;
}
