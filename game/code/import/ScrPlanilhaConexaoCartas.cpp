// scr_planilha_conexao_cartas: declares json_conteudo_create_form_csv_cartas, the converter of
// the cards sheet (CARTAS.csv into CARTAS.zklemt and conteudo_cartas),
// which runs the shared sheet conversion (SheetConversion.h) with the values
// and column map below.
#include "Files/Code/GameCodeApi.h"
#include "game/code/import/CsvTables.h"
#include "game/code/import/SheetConversion.h"
#include "game/code/system/CodeValues.h"

namespace {

using sheet_conversion::ColumnEntry;

// Twelve entries, numbered 0 to 11 in written order. The map belongs to this sheet alone: "POR
// RARIDADE" is entry 7 here and entry 17 in the weapons map, so numbers can't be carried from one
// sheet to another.
const ColumnEntry kCartasColumns[] = {
    {0, "ID", 2},
    {1, "NOME", 2},
    {2, "TIPO DE CARTA", 8},
    {3, "ID TÍTULO DA CARTA", 2},
    {4, "ID TEXTO DA CARTA", 2},
    {5, "PREÇO BASE NO PLANEJAMENTO", 1},
    {6, "MULTIPLICADOR DO PREÇO POR CICLO", 1},
    {7, "POR RARIDADE", 2},
    {8, "ID DA ARMA", 2},
    {9, "ID DO ITEM", 2},
    {10, "ID MODIFICADOR", 2},
    {11, "ID EVENTO", 2},
};

// The values are told apart by position only, so a new one can't be slipped in between. The file
// names and the global's name are what set this conversion apart from the other sheets.
const sheet_conversion::Sheet kCartasSheet = {"25006520",
                                              "CARTAS.csv",
                                              "CARTAS.zklemt",
                                              "conteudo_cartas",
                                              "################# Iniciando CARTAS! ####################",
                                              "CARTAS",
                                              kCartasColumns,
                                              {}};

QJMemberName s_cartasConverterName("json_conteudo_create_form_csv_cartas");

}  // namespace

// Returns undefined after the conversion, whatever came of it; the output is the content file and
// the global, not the return value.
RValue& kzl_Script_json_conteudo_create_form_csv_cartas(CInstance* self, CInstance* other, RValue& result,
                                                        int argc, RValue** args) {
  QJStackFrame frame("kzl_Script_json_conteudo_create_form_csv_cartas", 1);
  // Passes the caller's arguments through unread, so what they must hold is decided by the shared
  // conversion.
  sheet_conversion::ConvertSheet(self, other, argc, args, kCartasSheet);
  return game_code::ReturnUndefined(result);
}

RValue& kzl_GlobalScript_scr_planilha_conexao_cartas(CInstance* self, CInstance*, RValue& result, int,
                                                     RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_planilha_conexao_cartas", 1);
  // The name bound here is the one scripts must use; the C++ function name can change without them
  // noticing, the text can't.
  game_code::BindGlobalFunction(self, s_cartasConverterName, kzl_Script_json_conteudo_create_form_csv_cartas);
  return result;
}
