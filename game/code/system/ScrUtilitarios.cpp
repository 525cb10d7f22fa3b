// scr_utilitarios, the file-level script of the utilities: it declares its
// functions as global script functions, in the order the game's sources list
// them, and does nothing else. The functions are in ScrUtilitarios*.cpp.
#include <iterator>

#include "Files/Code/GameCodeApi.h"
#include "game/code/system/CodeValues.h"
#include "game/code/system/Utilitarios.h"

namespace {

// Pairs script names with native functions in one static table and binds them all in a single
// pass. The entry function hands the table to Declare, which passes each row to BindGlobalFunction
// in table order. A new utility therefore needs a row here, and the loop and the entry function
// stay as they are.
struct Declaration {
  QJMemberName name;
  PFUNC_QJC function;
};

void Declare(CInstance* self, Declaration* declarations, size_t count) {
  for (size_t i = 0; i < count; ++i)
    game_code::BindGlobalFunction(self, declarations[i].name, declarations[i].function);
}

// Each name is the function's own without the kzl_Script_ prefix: "draw_pie" is bound to
// kzl_Script_draw_pie. Scripts find the function by this text, so a changed spelling here breaks
// the calls that use the old one.
Declaration s_utilitarios[] = {
    {QJMemberName("ini_read_array"), kzl_Script_ini_read_array},
    {QJMemberName("array_to_string_ini"), kzl_Script_array_to_string_ini},
    {QJMemberName("string_to_array_ini"), kzl_Script_string_to_array_ini},
    {QJMemberName("string_int"), kzl_Script_string_int},
    {QJMemberName("array_encontrar_indice_por_valor_do_subarray"),
     kzl_Script_array_encontrar_indice_por_valor_do_subarray},
    {QJMemberName("string_random"), kzl_Script_string_random},
    {QJMemberName("file_text_read_string_all"), kzl_Script_file_text_read_string_all},
    {QJMemberName("csv_para_array"), kzl_Script_csv_para_array},
    {QJMemberName("array_remove"), kzl_Script_array_remove},
    {QJMemberName("array_remove_substring"), kzl_Script_array_remove_substring},
    {QJMemberName("array_strings_to_array_assets"), kzl_Script_array_strings_to_array_assets},
    {QJMemberName("array_strings_to_array_real"), kzl_Script_array_strings_to_array_real},
    {QJMemberName("json_format"), kzl_Script_json_format},
    {QJMemberName("is_point_in_viewport"), kzl_Script_is_point_in_viewport},
    {QJMemberName("lerp_delta_time"), kzl_Script_lerp_delta_time},
    {QJMemberName("numero_encurtado"), kzl_Script_numero_encurtado},
    {QJMemberName("draw_set_text"), kzl_Script_draw_set_text},
    {QJMemberName("draw_set_text_reset"), kzl_Script_draw_set_text_reset},
    {QJMemberName("math_remap"), kzl_Script_math_remap},
    {QJMemberName("array_subtract"), kzl_Script_array_subtract},
    {QJMemberName("array_choose"), kzl_Script_array_choose},
    {QJMemberName("draw_pie"), kzl_Script_draw_pie},
};

}  // namespace

RValue& kzl_GlobalScript_scr_utilitarios(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_utilitarios", 1);
  // std::size takes the count from the array's type, so an added row is bound without a number to
  // update. It needs the array itself and would not compile on a pointer.
  Declare(self, s_utilitarios, std::size(s_utilitarios));
  return result;
}
