// scr_planilha_conexao_inimigos: declares json_conteudo_create_form_csv_inimigos, the converter of
// the enemies sheet (INIMIGOS.csv into INIMIGOS.zklemt and conteudo_inimigos),
// which runs the shared sheet conversion (SheetConversion.h) with the values
// and column map below.
#include "Files/Code/GameCodeApi.h"
#include "game/code/import/CsvTables.h"
#include "game/code/import/SheetConversion.h"
#include "game/code/system/CodeValues.h"

namespace {

using sheet_conversion::ColumnEntry;

// Cells 23 to 26 are no sheet column: they hold the 0 an array gets where it
// grows past them, when cell 27 is first set. Cell 27 gathers the spawn
// frequencies of turns 1 to 30 from the columns titled "1" to "30".
const ColumnEntry kInimigosColumns[] = {
    {0, "ID", 2},
    {1, "NOME", 2},
    {2, "ID DESCRIÇÃO WIKI", 2},
    {3, "TIPO", 11},
    {4, "MAPAS", 2},
    {5, "APARECE EM QUAIS DIAS?", 4},
    {6, "CORPO A CORPO?", 0},
    {7, "LONGA DISTÂNCIA?", 0},
    {8, "CATEGORIA DO DROP", 5},
    {9, "CHANCE DO DROP", 1},
    {10, "VIDA MAX", 1},
    {11, "VELOCIDADE DE MOVIMENTO", 1},
    {12, "DANO POR SEGUNDO (MELEE)", 1},
    {13, "DANO (PROJÉTIL)", 1},
    {14, "RECARGA\n(em segundos)", 1},
    {15, "NÚMERO DE PROJÉTEIS", 1},
    {16, "VELOCIDADE DOS PROJÉTEIS", 1},
    {17, "DURAÇÃO DO ATAQUE\n(em segundos)", 1},
    {18, "FUNÇÃO COMPORTAMENTO", 2},
    {19, "SPRITE INIMIGO PARADO (DIA)", 3},
    {20, "SPRITE INIMIGO ANDANDO (DIA)", 3},
    {21, "SPRITE INIMIGO ATACANDO (DIA)", 3},
    {22, "SPRITE INIMIGO PROJÉTIL (DIA)", 3},
};

const sheet_conversion::Sheet kInimigosSheet = {"233732468",
                                                "INIMIGOS.csv",
                                                "INIMIGOS.zklemt",
                                                "conteudo_inimigos",
                                                "################# Iniciando INIMIGOS! ##################",
                                                "INIMIGOS",
                                                kInimigosColumns,
                                                {27, 30}};

QJMemberName s_inimigosConverterName("json_conteudo_create_form_csv_inimigos");

}  // namespace

RValue& kzl_Script_json_conteudo_create_form_csv_inimigos(CInstance* self, CInstance* other, RValue& result,
                                                          int argc, RValue** args) {
  QJStackFrame frame("kzl_Script_json_conteudo_create_form_csv_inimigos", 1);
  sheet_conversion::ConvertSheet(self, other, argc, args, kInimigosSheet);
  return game_code::ReturnUndefined(result);
}

RValue& kzl_GlobalScript_scr_planilha_conexao_inimigos(CInstance* self, CInstance*, RValue& result, int,
                                                       RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_planilha_conexao_inimigos", 1);
  game_code::BindGlobalFunction(self, s_inimigosConverterName,
                                kzl_Script_json_conteudo_create_form_csv_inimigos);
  return result;
}
