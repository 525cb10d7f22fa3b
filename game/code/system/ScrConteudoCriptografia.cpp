// scr_conteudo_criptografia: the content files' four functions. A content file
// holds one table as the JSON text json_stringify makes of it, compressed and
// enciphered under the content key (game/code/system/cipher/CipherKeys.h).
#include <iterator>
#include <string>

#include "Files/Code/GameCodeApi.h"
#include "game/code/system/CodeValues.h"
#include "game/code/system/ContentCipher.h"
#include "game/code/system/cipher/CipherKeys.h"

using namespace game_code;

namespace {

// Moves text and tables between the game and enciphered files, in two pairs of functions. The json
// pair handles text as it is, under a key the caller passes; the array pair adds the JSON step and
// uses the content key. All reading goes through ReadCipherFile and all writing through
// WriteCipherFile, and the file-level script binds the four functions to their global names.
QJBuiltin s_contentJsonStringify("json_stringify");
QJBuiltin s_contentJsonParse("json_parse");

QJMemberName s_jsonCriptografarName("json_criptografar");
QJMemberName s_jsonDescriptografarName("json_descriptografar");
QJMemberName s_arrayToJsonFileSalvarName("array_to_json_file_salvar");
QJMemberName s_arrayFromJsonFileCarregarName("array_from_json_file_carregar");

}  // namespace

namespace game_code {

// Sets content on both paths, so a caller need not prepare it. The returned status is what
// separates a stored empty table from the empty array given on failure.
CipherRead LoadContentFile(CInstance* self, CInstance* other, const RValue& file, QJRValue& content) {
  QJRValue text;
  const CipherRead read = ReadCipherFile(self, other, game_cipher::ContentKey(), file, text);
  // Only text that was really deciphered may reach json_parse; every other status leaves here.
  if (read != CipherRead::kRead) {
    content = NewArray(self, other, 0);
    return read;
  }
  content = Call(s_contentJsonParse, self, other, {&text});
  return read;
}

}  // namespace game_code

// Arguments are the text, the key and the file, in that order. The result is 1 when the file was
// written and 0 when it was not.
RValue& kzl_Script_json_criptografar(CInstance* self, CInstance* other, RValue& result, int argc,
                                     RValue** args) {
  QJStackFrame frame("kzl_Script_json_criptografar", 1);
  const std::string key = Text(self, other, QJArgument(argc, args, 1));
  const bool written =
      WriteCipherFile(self, other, QJArgument(argc, args, 0), key, QJArgument(argc, args, 2));
  return Return(result, QJRValue(written ? 1.0 : 0.0));
}

// The key comes first here and the file second, unlike json_criptografar, where the key sits
// between text and file.
RValue& kzl_Script_json_descriptografar(CInstance* self, CInstance* other, RValue& result, int argc,
                                        RValue** args) {
  QJStackFrame frame("kzl_Script_json_descriptografar", 1);
  const std::string key = Text(self, other, QJArgument(argc, args, 0));
  QJRValue text;
  // A missing file and one that does not decipher both give the text "erro", so the caller cannot
  // tell them apart.
  if (ReadCipherFile(self, other, key, QJArgument(argc, args, 1), text) != CipherRead::kRead)
    return Return(result, QJRValue("erro"));
  return Return(result, text);
}

RValue& kzl_Script_array_to_json_file_salvar(CInstance* self, CInstance* other, RValue& result, int argc,
                                             RValue** args) {
  QJStackFrame frame("kzl_Script_array_to_json_file_salvar", 1);
  QJRValue value(QJArgument(argc, args, 0));
  const QJRValue text = Call(s_contentJsonStringify, self, other, {&value});
  // The key must stay the one LoadContentFile reads with, or saved tables no longer decipher.
  WriteCipherFile(self, other, text, game_cipher::ContentKey(), QJArgument(argc, args, 1));
  return ReturnUndefined(result);
}

RValue& kzl_Script_array_from_json_file_carregar(CInstance* self, CInstance* other, RValue& result, int argc,
                                                 RValue** args) {
  QJStackFrame frame("kzl_Script_array_from_json_file_carregar", 1);
  QJRValue content;
  // The status is dropped, so scripts get an empty array for any failure; C++ code that needs the
  // reason calls LoadContentFile itself.
  LoadContentFile(self, other, QJArgument(argc, args, 0), content);
  return Return(result, content);
}

RValue& kzl_GlobalScript_scr_conteudo_criptografia(CInstance* self, CInstance*, RValue& result, int,
                                                   RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_conteudo_criptografia", 1);
  BindGlobalFunction(self, s_jsonCriptografarName, kzl_Script_json_criptografar);
  BindGlobalFunction(self, s_jsonDescriptografarName, kzl_Script_json_descriptografar);
  BindGlobalFunction(self, s_arrayToJsonFileSalvarName, kzl_Script_array_to_json_file_salvar);
  BindGlobalFunction(self, s_arrayFromJsonFileCarregarName, kzl_Script_array_from_json_file_carregar);
  return result;
}
