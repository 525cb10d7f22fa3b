// scr_planilha_conexao_modificadores: declares json_conteudo_create_form_csv_modificadores, the converter of
// the weapon modifiers sheet (MODIFICADORES.csv into MODIFICADORES.zklemt and conteudo_modificadores),
// which runs the shared sheet conversion (SheetConversion.h) with the values
// and column map below.
#include "Files/Code/GameCodeApi.h"
#include "game/code/import/CsvTables.h"
#include "game/code/import/SheetConversion.h"
#include "game/code/system/CodeValues.h"

namespace {

using sheet_conversion::ColumnEntry;

// The cell number, not the place in this list, decides where a value lands: the entry {16, "SPRITE
// CARTA", 3} fills cell 16 even if moved up. Renumbering an entry therefore moves its data for
// whatever reads the row by cell, while reordering entries doesn't. Cells 0 to 17 are each named
// once.
const ColumnEntry kModificadoresColumns[] = {
    {0, "ID", 2},
    {1, "NOME", 2},
    {2, "ID DESCRIÇÃO DO MODIFICADOR", 2},
    {3, "TIPO", 9},
    {4, "VALOR NUMERICO A", 1},
    {5, "VALOR NUMERICO B", 1},
    {6, "VALOR NUMERICO C", 1},
    {7, "VALOR STRING A", 2},
    {8, "VALOR STRING B", 2},
    {9, "VALOR STRING C", 2},
    {10, "CARTA ID", 2},
    {11, "RARIDADE", 2},
    {12, "FUNÇÃO INICIAL", 2},
    {13, "FUNÇÃO UPDATE", 2},
    {14, "FUNÇÃO TROCA TURNO", 2},
    {15, "FUNÇÃO FINAL", 2},
    {16, "SPRITE CARTA", 3},
    {17, "SPRITE PLANEJAMENTO", 3},
};

// The file names and the content name belong to this sheet alone; sharing one with another
// converter would make both write to the same place. No numbered columns are gathered, hence the
// empty last member.
const sheet_conversion::Sheet kModificadoresSheet = {
    "2126673534",
    "MODIFICADORES.csv",
    "MODIFICADORES.zklemt",
    "conteudo_modificadores",
    "############### Iniciando MODIFICADORES! ###############",
    "MODIFICADORES",
    kModificadoresColumns,
    {}};

QJMemberName s_modificadoresConverterName("json_conteudo_create_form_csv_modificadores");

}  // namespace

// One call does the whole import for this sheet, driven by kModificadoresSheet; whatever it yields
// is dropped and the script sees undefined.
RValue& kzl_Script_json_conteudo_create_form_csv_modificadores(CInstance* self, CInstance* other,
                                                               RValue& result, int argc, RValue** args) {
  QJStackFrame frame("kzl_Script_json_conteudo_create_form_csv_modificadores", 1);
  sheet_conversion::ConvertSheet(self, other, argc, args, kModificadoresSheet);
  return game_code::ReturnUndefined(result);
}

// Binding is separate from converting, so running this leaves the sheet's files untouched. Until
// it has run, the global name isn't bound by this script.
RValue& kzl_GlobalScript_scr_planilha_conexao_modificadores(CInstance* self, CInstance*, RValue& result, int,
                                                            RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_planilha_conexao_modificadores", 1);
  game_code::BindGlobalFunction(self, s_modificadoresConverterName,
                                kzl_Script_json_conteudo_create_form_csv_modificadores);
  return result;
}
