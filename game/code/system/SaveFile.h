// The save file's scripts: scr_safe_ini (the save file's ini through the
// cipher, under the save key) and scr_saving (the save itself). Their
// file-level scripts bind them to global names at start.
#pragma once

#include "Files/Code/CompiledCode.h"
#include "Files/Code/QJRValue.h"

#define GAME_SCRIPT(name) \
  RValue& name(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)

GAME_SCRIPT(kzl_Script_safe_ini_open);
GAME_SCRIPT(kzl_Script_safe_ini_close);
GAME_SCRIPT(kzl_Script_safe_ini_get_string);
GAME_SCRIPT(kzl_Script_safe_ini_set_by_string);
GAME_SCRIPT(kzl_Script_save_game);
GAME_SCRIPT(kzl_Script_load_game);
GAME_SCRIPT(kzl_Script_get_datetime_saving);
GAME_SCRIPT(kzl_Script_get_progresso_in_saving);

#undef GAME_SCRIPT

namespace game_code {

// The name a logical save name is stored under: its first ".ini" replaced
// by ".zklemt" (a name without ".ini" is kept).
QJRValue SafeIniFileName(CInstance* self, CInstance* other, const RValue& name);

// Opens the save file's ini as safe_ini_open does; false (with an empty ini
// open) when the file exists but does not decipher.
bool SafeIniOpen(CInstance* self, CInstance* other, const RValue& name);

// Closes the open ini into the save file as safe_ini_close does; false when
// the file could not be written (the old one is then left whole).
bool SafeIniClose(CInstance* self, CInstance* other, const RValue& name);

// The boot's load: load_game(saving_atual) when the save file exists and
// deciphers. A file that does not decipher is left alone (the next save
// replaces it) and named in one console line, so its defaults are not taken
// for the player's progress.
void LoadSaveAtBoot(CInstance* self, CInstance* other);

}  // namespace game_code
