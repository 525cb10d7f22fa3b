// The cipher scripts: scr_hex_to_dec_fast, scr_conteudo_criptografia (the
// content files) and scr_ini_close_encrypted_zlib / scr_ini_open_encrypted_zlib
// (the save file's ini). Their file-level scripts bind these functions to
// global names of their own at start.
#pragma once

#include <string>

#include "Files/Code/CompiledCode.h"
#include "Files/Code/QJRValue.h"
#include "game/code/system/CipherFiles.h"

#define GAME_SCRIPT(name) \
  RValue& name(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)

GAME_SCRIPT(kzl_Script_hex_to_dec_fast);
GAME_SCRIPT(kzl_Script_json_criptografar);
GAME_SCRIPT(kzl_Script_json_descriptografar);
GAME_SCRIPT(kzl_Script_array_to_json_file_salvar);
GAME_SCRIPT(kzl_Script_array_from_json_file_carregar);
GAME_SCRIPT(kzl_Script_ini_close_encrypted_zlib);
GAME_SCRIPT(kzl_Script_ini_open_encrypted_zlib);

#undef GAME_SCRIPT

namespace game_code {

// array_from_json_file_carregar's work, telling also why a table is empty:
// the parsed content of the file under the content key, or a new empty array
// when the file is missing or does not decipher.
CipherRead LoadContentFile(CInstance* self, CInstance* other, const RValue& file, QJRValue& content);

}  // namespace game_code
