// The save file's ini moved to and from a ciphered file: the runner's one
// open ini is closed into the file, or opened from it. The file has the
// content files' form (CipherFiles.h) with the ini text in place of JSON.
#include <string>

#include "Files/Code/GameCodeApi.h"
#include "game/code/CodeValues.h"
#include "game/code/ContentCipher.h"

using namespace game_code;

namespace {

QJBuiltin s_iniClose("ini_close");
QJBuiltin s_iniOpenFromString("ini_open_from_string");

QJMemberName s_iniCloseEncryptedZlibName("ini_close_encrypted_zlib");
QJMemberName s_iniOpenEncryptedZlibName("ini_open_encrypted_zlib");

void OpenIni(CInstance* self, CInstance* other, QJRValue text) {
  Call(s_iniOpenFromString, self, other, {&text});
}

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

RValue& kzl_GlobalScript_scr_ini_close_encrypted_zlib(CInstance* self, CInstance*, RValue& result, int,
                                                      RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_ini_close_encrypted_zlib", 1);
  BindGlobalFunction(self, s_iniCloseEncryptedZlibName, kzl_Script_ini_close_encrypted_zlib);
  return result;
}

RValue& kzl_GlobalScript_scr_ini_open_encrypted_zlib(CInstance* self, CInstance*, RValue& result, int,
                                                     RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_ini_open_encrypted_zlib", 1);
  BindGlobalFunction(self, s_iniOpenEncryptedZlibName, kzl_Script_ini_open_encrypted_zlib);
  return result;
}
