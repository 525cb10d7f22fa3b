// The compiled-function table generated from the game's sources.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Files/Runner/CompiledGameCode.h"

namespace {

// The list holds every function the table held when the code was laid out in
// subsystem folders: a file moved or split must keep all of them (the table
// is read off the sources by a pattern, so a lost file or a signature line
// it no longer matches drops functions silently).
TEST(GameCodeTable, NamesEveryCompiledFunctionOnceInOrder) {
  // Names are gathered in a set so the list at the end can look them up in whatever order it is
  // written. A set drops repeats without a word, so duplicates are caught by the order check in
  // the loop and not here.
  std::set<std::string> names;
  // Starts empty, which sorts before each non-empty name, so the first row passes the order check
  // unless its name is blank.
  std::string previous;
  for (int i = 0; i < g_KZLFuncCount; ++i) {
    const SKZLFunction& row = g_KZLFuncs[i];
    // This one is an assertion because the lines below build strings from the name, which a null
    // pointer would break. A missing function pointer is merely reported, and the loop goes on to
    // the next row.
    ASSERT_NE(row.name, nullptr) << i;
    EXPECT_NE(row.function, nullptr) << row.name;
    // Strictly less, so two equal neighbours fail as well as two swapped ones. The comparison is
    // by character code: "kzl_GlobalScript_clamp2" comes before "kzl_Script_clamp2" because G is
    // below S, and "kzl_Script_array_remove" comes before "kzl_Script_array_remove_substring"
    // because a prefix is the smaller string.
    EXPECT_LT(previous, row.name);
    previous = row.name;
    names.insert(row.name);
  }
  // The names below need not be sorted, and the table may hold more rows than these without
  // failing. Since a set counts a name as 0 or 1, this loop tests presence alone. When a function
  // is renamed or dropped on purpose, its entry here has to change too.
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
                           "kzl_Script_draw_rectangle_width",
                           "kzl_GlobalScript_scr_conteudo_criptografia",
                           "kzl_GlobalScript_scr_estrutura_dados_armas",
                           "kzl_GlobalScript_scr_estrutura_dados_benzedeira",
                           "kzl_GlobalScript_scr_estrutura_dados_cartas",
                           "kzl_GlobalScript_scr_estrutura_dados_coletaveis",
                           "kzl_GlobalScript_scr_estrutura_dados_comp_quebraveis",
                           "kzl_GlobalScript_scr_estrutura_dados_efeitos_temporarios",
                           "kzl_GlobalScript_scr_estrutura_dados_inimigos",
                           "kzl_GlobalScript_scr_estrutura_dados_itens",
                           "kzl_GlobalScript_scr_estrutura_dados_modificadores",
                           "kzl_GlobalScript_scr_estrutura_dados_personagens_jogaveis",
                           "kzl_GlobalScript_scr_hex_to_dec_fast",
                           "kzl_GlobalScript_scr_ini_close_encrypted_zlib",
                           "kzl_GlobalScript_scr_ini_open_encrypted_zlib",
                           "kzl_Script_array_from_json_file_carregar",
                           "kzl_Script_array_to_json_file_salvar",
                           "kzl_Script_hex_to_dec_fast",
                           "kzl_Script_ini_close_encrypted_zlib",
                           "kzl_Script_ini_open_encrypted_zlib",
                           "kzl_Script_json_criptografar",
                           "kzl_Script_json_descriptografar"})
    EXPECT_EQ(names.count(name), 1u) << name;
}

}  // namespace
