// scr_planilha_conexao_itens: declares json_conteudo_create_form_csv_itens, the converter of
// the passive items sheet (ITENS.csv into ITENS.zklemt and conteudo_itens),
// which runs the shared sheet conversion (SheetConversion.h) with the values
// and column map below.
#include "Files/Code/GameCodeApi.h"
#include "game/code/import/CsvTables.h"
#include "game/code/import/SheetConversion.h"
#include "game/code/system/CodeValues.h"

namespace {

using sheet_conversion::ColumnEntry;

// The card sprite (19) comes before the planning sprite (18): the row grows
// to 20 cells with a 0 at 18 that the next import fills, so the table is the
// one an ascending import gives.
const ColumnEntry kItensColumns[] = {
    {0, "ID", 2},
    {1, "NOME", 2},
    {2, "ATRIBUTO MELHORADO", 7},
    {3, "VALOR DA MELHORIA", 1},
    {4, "INICIAL?", 0},
    {5, "DESBLOQUEIO COM MINI-CHEFE?", 0},
    {6, "MINI-CHEFE ID", 5},
    {7, "DESBLOQUEIO COM CARTOMANTE?", 0},
    {8, "DESBLOQUEIO COM COMP. QUEBRÁVEL?", 0},
    {9, "DESBLOQUEIO COM MANHA?", 0},
    {10, "CARTA ID", 2},
    {11, "POR RARIDADE", 2},
    {12, "POR MATERIAL", 5},
    {13, "POR ESSÊNCIA", 5},
    {14, "POR AFETO", 5},
    {15, "POR ENTIDADE", 5},
    {16, "FUNÇÃO AO LIGAR", 2},
    {17, "FUNÇÃO AO DESLIGAR", 2},
    {19, "SPRITE CARTA", 3},
    {18, "SPRITE PLANEJAMENTO", 3},
};

const sheet_conversion::Sheet kItensSheet = {"2127297598",
                                             "ITENS.csv",
                                             "ITENS.zklemt",
                                             "conteudo_itens",
                                             "################## Iniciando ITENS! ####################",
                                             "ITENS",
                                             kItensColumns,
                                             {}};

QJMemberName s_itensConverterName("json_conteudo_create_form_csv_itens");

}  // namespace

RValue& kzl_Script_json_conteudo_create_form_csv_itens(CInstance* self, CInstance* other, RValue& result,
                                                       int argc, RValue** args) {
  QJStackFrame frame("kzl_Script_json_conteudo_create_form_csv_itens", 1);
  sheet_conversion::ConvertSheet(self, other, argc, args, kItensSheet);
  return game_code::ReturnUndefined(result);
}

RValue& kzl_GlobalScript_scr_planilha_conexao_itens(CInstance* self, CInstance*, RValue& result, int,
                                                    RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_planilha_conexao_itens", 1);
  game_code::BindGlobalFunction(self, s_itensConverterName, kzl_Script_json_conteudo_create_form_csv_itens);
  return result;
}
