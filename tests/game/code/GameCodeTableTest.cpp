// The compiled-function table generated from the game's sources.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Files/Runner/CompiledGameCode.h"

namespace {

TEST(GameCodeTable, NamesEveryCompiledFunctionOnceInOrder) {
  std::set<std::string> names;
  std::string previous;
  for (int i = 0; i < g_KZLFuncCount; ++i) {
    const SKZLFunction& row = g_KZLFuncs[i];
    ASSERT_NE(row.name, nullptr) << i;
    EXPECT_NE(row.function, nullptr) << row.name;
    EXPECT_LT(previous, row.name);
    previous = row.name;
    names.insert(row.name);
  }
  for (const char* name : {"kzl_GlobalScript_scr_utilitarios",
                           "kzl_GlobalScript_clamp2",
                           "kzl_GlobalScript_string_lettersdigits_universal",
                           "kzl_GlobalScript_scr_draws_para_debugs",
                           "kzl_Script_clamp2",
                           "kzl_Script_string_int",
                           "kzl_Script_array_encontrar_indice_por_valor_do_subarray",
                           "kzl_Script_string_random",
                           "kzl_Script_file_text_read_string_all",
                           "kzl_Script_csv_para_array",
                           "kzl_Script_array_remove",
                           "kzl_Script_array_remove_substring",
                           "kzl_Script_array_strings_to_array_assets",
                           "kzl_Script_array_strings_to_array_real",
                           "kzl_Script_json_format",
                           "kzl_Script_is_point_in_viewport",
                           "kzl_Script_lerp_delta_time",
                           "kzl_Script_numero_encurtado",
                           "kzl_Script_draw_set_text",
                           "kzl_Script_draw_set_text_reset",
                           "kzl_Script_math_remap",
                           "kzl_Script_array_subtract",
                           "kzl_Script_array_choose",
                           "kzl_Script_draw_pie",
                           "kzl_Script_string_lettersdigits_universal",
                           "kzl_Script_draw_rectangle_width"})
    EXPECT_EQ(names.count(name), 1u) << name;
}

}  // namespace
