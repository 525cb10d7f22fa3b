// The functions of the file-level scripts of the content import: the sheet
// look-ups by column title (scr_funcoes_array_csv), the cell conversions
// and column import (scr_planilha_conteudo_conexao) and the sheet converters
// (scr_planilha_conexao_*). The game calls them
// through the global names those scripts bind at start-up.
#pragma once

#include "Files/Code/CompiledCode.h"

#define GAME_SCRIPT(name) \
  RValue& name(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)

GAME_SCRIPT(kzl_Script_array_csv_get_value);
GAME_SCRIPT(kzl_Script_array_csv_get_row_count);
GAME_SCRIPT(kzl_Script_array_csv_get_column_count);
GAME_SCRIPT(kzl_Script_array_csv_get_column_values);
GAME_SCRIPT(kzl_Script_array_csv_filter_by_column);

// Cell conversions.
GAME_SCRIPT(kzl_Script_conteudo_tratamento_dados);
GAME_SCRIPT(kzl_Script_csv_data_to_bool);
GAME_SCRIPT(kzl_Script_csv_data_to_real);
GAME_SCRIPT(kzl_Script_array_csv_importar_coluna_para_json);

// Enumeration members named by text.
GAME_SCRIPT(kzl_Script_csv_data_to_tipo_de_carta);
GAME_SCRIPT(kzl_Script_csv_data_to_tipo_de_atributo);
GAME_SCRIPT(kzl_Script_csv_data_to_tipo_de_modificador);
GAME_SCRIPT(kzl_Script_csv_data_to_tipo_de_efeito_temp);
GAME_SCRIPT(kzl_Script_csv_data_to_tipo_de_inimigo);
GAME_SCRIPT(kzl_Script_csv_data_to_tipo_de_coletavel);

// The sheet downloads.
GAME_SCRIPT(kzl_Script_planilha_google_get_csv);
GAME_SCRIPT(kzl_Script_planilha_google_http_event);
GAME_SCRIPT(kzl_Script_planilha_google_is_complete);

// The rows' ids against their positions.
GAME_SCRIPT(kzl_Script_conteudo_check_ids);

// The sheet converters of the scr_planilha_conexao_* scripts.
GAME_SCRIPT(kzl_Script_json_conteudo_create_form_csv_armas);
GAME_SCRIPT(kzl_Script_json_conteudo_create_form_csv_personagens_jogaveis);
GAME_SCRIPT(kzl_Script_json_conteudo_create_form_csv_benzedeira);
GAME_SCRIPT(kzl_Script_benzedeira_contruir_array_dados_atributo);
GAME_SCRIPT(kzl_Script_json_conteudo_create_form_csv_cartas);
GAME_SCRIPT(kzl_Script_json_conteudo_create_form_csv_coletaveis);
GAME_SCRIPT(kzl_Script_json_conteudo_create_form_csv_comp_quebraveis);
GAME_SCRIPT(kzl_Script_json_conteudo_create_form_csv_efeitos_temp);
GAME_SCRIPT(kzl_Script_json_conteudo_create_form_csv_inimigos);
GAME_SCRIPT(kzl_Script_json_conteudo_create_form_csv_itens);
GAME_SCRIPT(kzl_Script_json_conteudo_create_form_csv_modificadores);

#undef GAME_SCRIPT

namespace game_code {

// How many times a sheet is asked for before the import gives up on it.
inline constexpr double kSheetDownloadTries = 3;

// The two starts of obj_planilha_conteudo_update's creation: the tool
// itself (the internal build) and the refusal (every other build). The
// creation event picks one by how the game code was built.
void ContentImportStart(CInstance* self, CInstance* other);
void ContentImportRefuse(CInstance* self, CInstance* other);

}  // namespace game_code
