// The utility functions of the file-level scripts scr_utilitarios, clamp2,
// string_lettersdigits_universal and scr_draws_para_debugs. The game calls
// them through the global names those scripts bind when they run at start-up.
#pragma once

#include "Files/Code/CompiledCode.h"

#define GAME_SCRIPT(name) \
  RValue& name(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)

// Arrays kept in one ini key.
GAME_SCRIPT(kzl_Script_ini_read_array);
GAME_SCRIPT(kzl_Script_array_to_string_ini);
GAME_SCRIPT(kzl_Script_string_to_array_ini);

// Arrays and strings.
GAME_SCRIPT(kzl_Script_clamp2);
GAME_SCRIPT(kzl_Script_string_int);
GAME_SCRIPT(kzl_Script_array_encontrar_indice_por_valor_do_subarray);
GAME_SCRIPT(kzl_Script_string_random);
GAME_SCRIPT(kzl_Script_array_remove);
GAME_SCRIPT(kzl_Script_array_remove_substring);
GAME_SCRIPT(kzl_Script_array_strings_to_array_assets);
GAME_SCRIPT(kzl_Script_array_strings_to_array_real);
GAME_SCRIPT(kzl_Script_array_subtract);
GAME_SCRIPT(kzl_Script_array_choose);
GAME_SCRIPT(kzl_Script_string_lettersdigits_universal);

// CSV and JSON text.
GAME_SCRIPT(kzl_Script_file_text_read_string_all);
GAME_SCRIPT(kzl_Script_csv_para_array);
GAME_SCRIPT(kzl_Script_json_format);

// Numbers and drawing.
GAME_SCRIPT(kzl_Script_is_point_in_viewport);
GAME_SCRIPT(kzl_Script_lerp_delta_time);
GAME_SCRIPT(kzl_Script_numero_encurtado);
GAME_SCRIPT(kzl_Script_draw_set_text);
GAME_SCRIPT(kzl_Script_draw_set_text_reset);
GAME_SCRIPT(kzl_Script_math_remap);
GAME_SCRIPT(kzl_Script_draw_pie);
GAME_SCRIPT(kzl_Script_draw_rectangle_width);

#undef GAME_SCRIPT
