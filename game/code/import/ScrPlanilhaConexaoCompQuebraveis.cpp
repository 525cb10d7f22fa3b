// scr_planilha_conexao_comp_quebraveis: declares json_conteudo_create_form_csv_comp_quebraveis, the converter
// of the breakable compartments sheet (COMP_QUEBRAVEIS.csv into COMP_QUEBRAVEIS.zklemt and
// conteudo_comp_quebraveis), which runs the shared sheet conversion (SheetConversion.h) with the values and
// column map below.
#include "Files/Code/GameCodeApi.h"
#include "game/code/import/CsvTables.h"
#include "game/code/import/SheetConversion.h"
#include "game/code/system/CodeValues.h"

namespace {

using sheet_conversion::ColumnEntry;

// Each entry gives a cell number in the converted row, the column's title in the sheet and a
// number shared by columns of like data, such as 3 for the three sprites. Cells 0 to 7 have no
// gap, so none is left holding a filler 0.
const ColumnEntry kCompQuebraveisColumns[] = {
    {0, "ID", 2},
    {1, "NOME", 2},
    {2, "MAPAS", 2},
    {3, "RARIDADE DO COMPARTIMENTO", 2},
    {4, "RARIDADES PERMITIDAS", 5},
    {5, "SPRITE FECHADO", 3},
    {6, "SPRITE ABRINDO", 3},
    {7, "SPRITE ABERTO", 3},
};

// The empty braces leave the last member at its default; the enemies' sheet puts {27, 30} there to
// gather its numbered columns into one cell, and this sheet has none to gather.
const sheet_conversion::Sheet kCompQuebraveisSheet = {
    "1324863186",
    "COMP_QUEBRAVEIS.csv",
    "COMP_QUEBRAVEIS.zklemt",
    "conteudo_comp_quebraveis",
    "######## Iniciando COMPARTIMENTOS QUEBRÁVEIS! ##########",
    "COMPARTIMENTOS QUEBRÁVEIS",
    kCompQuebraveisColumns,
    {}};

QJMemberName s_compQuebraveisConverterName("json_conteudo_create_form_csv_comp_quebraveis");

}  // namespace

// Passes the script arguments on unread, so what they must hold is decided by ConvertSheet alone.
// The caller gets undefined, not a count or a status.
RValue& kzl_Script_json_conteudo_create_form_csv_comp_quebraveis(CInstance* self, CInstance* other,
                                                                 RValue& result, int argc, RValue** args) {
  QJStackFrame frame("kzl_Script_json_conteudo_create_form_csv_comp_quebraveis", 1);
  sheet_conversion::ConvertSheet(self, other, argc, args, kCompQuebraveisSheet);
  return game_code::ReturnUndefined(result);
}

// Converts nothing: it only ties the global name to the function above, so it has to run before a
// script calls the converter by that name.
RValue& kzl_GlobalScript_scr_planilha_conexao_comp_quebraveis(CInstance* self, CInstance*, RValue& result,
                                                              int, RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_planilha_conexao_comp_quebraveis", 1);
  game_code::BindGlobalFunction(self, s_compQuebraveisConverterName,
                                kzl_Script_json_conteudo_create_form_csv_comp_quebraveis);
  return result;
}
