// scr_safe_ini: the save file's ini opened from and closed into its
// enciphered file under the save key, and the whole text read or replaced.
#include <string>

#include "Files/Code/GameCodeApi.h"
#include "game/code/system/CodeValues.h"
#include "game/code/system/ContentCipher.h"
#include "game/code/system/SaveFile.h"
#include "game/code/system/cipher/CipherKeys.h"

using namespace game_code;

namespace {

// Each operation works on the runtime's one open ini: the encrypted open script fills it from the
// stored file, and the encrypted close script writes it back. WithSaveKey is the way to both
// scripts, so file name and key are built alike for reading and writing. After an open, the caller
// ends either with the encrypted close, which stores the ini, or with the plain ini_close, which
// leaves the enciphered file as it was.
QJBuiltin s_safeIniStringReplace("string_replace");
QJBuiltin s_safeIniClose("ini_close");
QJBuiltin s_safeIniOpenFromString("ini_open_from_string");

QJMemberName s_safeIniCloseName("safe_ini_close");
QJMemberName s_safeIniOpenName("safe_ini_open");
QJMemberName s_safeIniGetStringName("safe_ini_get_string");
QJMemberName s_safeIniSetByStringName("safe_ini_set_by_string");

// The encrypted-ini script called with the stored name and the save key.
QJRValue WithSaveKey(PFUNC_QJC script, CInstance* self, CInstance* other, const RValue& name) {
  // The scripts take the stored name first and the key second; callers pass the ".ini" name and
  // must not map it beforehand.
  QJRValue file = SafeIniFileName(self, other, name);
  QJRValue key = StringValue(game_cipher::SaveKey());
  RValue* arguments[] = {&file, &key};
  QJRValue answer;
  script(self, other, answer, 2, arguments);
  return answer;
}

}  // namespace

namespace game_code {

// Maps the ini name used by the game to the name on disk: "zKlemts/memory_card_01.ini" gives
// "zKlemts/memory_card_01.zklemt". string_replace changes the first ".ini" only, and a name
// without one comes back unchanged.
QJRValue SafeIniFileName(CInstance* self, CInstance* other, const RValue& name) {
  QJRValue text(name), ini(".ini"), zklemt(".zklemt");
  return Call(s_safeIniStringReplace, self, other, {&text, &ini, &zklemt});
}

// A non-zero answer from the script counts as success. LoadSaveAtBoot relies on it to decide
// whether the save is loaded at all.
bool SafeIniOpen(CInstance* self, CInstance* other, const RValue& name) {
  return WithSaveKey(kzl_Script_ini_open_encrypted_zlib, self, other, name).asReal() != 0;
}

// The ini has to be open already. False makes SaveIni::CloseWritten report on the console that the
// save was not written.
bool SafeIniClose(CInstance* self, CInstance* other, const RValue& name) {
  return WithSaveKey(kzl_Script_ini_close_encrypted_zlib, self, other, name).asReal() != 0;
}

}  // namespace game_code

RValue& kzl_Script_safe_ini_open(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
  QJStackFrame frame("kzl_Script_safe_ini_open", 1);
  // The answer is dropped and the script returns undefined either way; C++ code that needs the
  // outcome calls SafeIniOpen itself.
  SafeIniOpen(self, other, QJArgument(argc, args, 0));
  return ReturnUndefined(result);
}

RValue& kzl_Script_safe_ini_close(CInstance* self, CInstance* other, RValue& result, int argc,
                                  RValue** args) {
  QJStackFrame frame("kzl_Script_safe_ini_close", 1);
  SafeIniClose(self, other, QJArgument(argc, args, 0));
  return ReturnUndefined(result);
}

// safe_ini_get_string(name): the file's whole ini text; nothing is written.
RValue& kzl_Script_safe_ini_get_string(CInstance* self, CInstance* other, RValue& result, int argc,
                                       RValue** args) {
  QJStackFrame frame("kzl_Script_safe_ini_get_string", 1);
  SafeIniOpen(self, other, QJArgument(argc, args, 0));
  // The built-in ini_close returns the text of the ini it closes, which is how the whole content
  // is obtained. SafeIniClose would give a success flag instead and store the file again.
  return Return(result, Call(s_safeIniClose, self, other));
}

// safe_ini_set_by_string(name, text): the file made to hold the text.
RValue& kzl_Script_safe_ini_set_by_string(CInstance* self, CInstance* other, RValue& result, int argc,
                                          RValue** args) {
  QJStackFrame frame("kzl_Script_safe_ini_set_by_string", 1);
  QJRValue text(QJArgument(argc, args, 1));
  // Makes the text the open ini without reading the stored file, so sections and keys absent from
  // the text are gone after the close below.
  Call(s_safeIniOpenFromString, self, other, {&text});
  WithSaveKey(kzl_Script_ini_close_encrypted_zlib, self, other, QJArgument(argc, args, 0));
  return ReturnUndefined(result);
}

RValue& kzl_GlobalScript_scr_safe_ini(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_safe_ini", 1);
  BindGlobalFunction(self, s_safeIniCloseName, kzl_Script_safe_ini_close);
  BindGlobalFunction(self, s_safeIniOpenName, kzl_Script_safe_ini_open);
  BindGlobalFunction(self, s_safeIniGetStringName, kzl_Script_safe_ini_get_string);
  BindGlobalFunction(self, s_safeIniSetByStringName, kzl_Script_safe_ini_set_by_string);
  return result;
}
