// scr_ini_open_encrypted_zlib: the runner's ini opened from a ciphered file
// that ScrIniCloseEncryptedZlib.cpp wrote (the content files' form, with the
// ini text in place of JSON).
#include <string>

#include "Files/Code/GameCodeApi.h"
#include "game/code/system/CodeValues.h"
#include "game/code/system/ContentCipher.h"

using namespace game_code;

namespace {

QJBuiltin s_iniOpenFromString("ini_open_from_string");
QJMemberName s_iniOpenEncryptedZlibName("ini_open_encrypted_zlib");

void OpenIni(CInstance* self, CInstance* other, QJRValue text) {
  Call(s_iniOpenFromString, self, other, {&text});
}

}  // namespace

// 1 with the file's ini open, or with an empty one when there is no file;
// 0 with an empty ini when the file does not decipher.
RValue& kzl_Script_ini_open_encrypted_zlib(CInstance* self, CInstance* other, RValue& result, int argc,
                                           RValue** args) {
  QJStackFrame frame("kzl_Script_ini_open_encrypted_zlib", 1);
  const std::string key = Text(self, other, QJArgument(argc, args, 1));
  QJRValue text;
  const CipherRead read = ReadCipherFile(self, other, key, QJArgument(argc, args, 0), text);
  OpenIni(self, other, read == CipherRead::kRead ? text : QJRValue(""));
  return Return(result, QJRValue(read == CipherRead::kUndecipherable ? 0.0 : 1.0));
}

RValue& kzl_GlobalScript_scr_ini_open_encrypted_zlib(CInstance* self, CInstance*, RValue& result, int,
                                                     RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_ini_open_encrypted_zlib", 1);
  BindGlobalFunction(self, s_iniOpenEncryptedZlibName, kzl_Script_ini_open_encrypted_zlib);
  return result;
}
