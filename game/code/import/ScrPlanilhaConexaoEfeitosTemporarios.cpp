// scr_planilha_conexao_efeitos_temporarios: declares json_conteudo_create_form_csv_efeitos_temp, the
// converter of the temporary effects sheet (EFEITOS_TEMP.csv into EFEITOS_TEMP.zklemt and
// conteudo_efeitos_temp), which runs the shared sheet conversion (SheetConversion.h) with the values and
// column map below.
#include "Files/Code/GameCodeApi.h"
#include "game/code/import/CsvTables.h"
#include "game/code/import/SheetConversion.h"
#include "game/code/system/CodeValues.h"

namespace {

using sheet_conversion::ColumnEntry;

// The script's name ends in "temporarios", the function's in "temp".
const ColumnEntry kEfeitosTempColumns[] = {
    {0, "ID", 2},
    {1, "NOME", 2},
    {2, "ID DESCRIÇÃO DO EFEITO", 2},
    {3, "CARTA ID", 2},
    {4, "RARIDADE", 2},
    {5, "TIPO", 10},
    {6, "DURAÇÃO\n(EM SEGUNDOS)", 1},
    {7, "VALOR NUMERICO A", 1},
    {8, "VALOR NUMERICO B", 1},
    {9, "VALOR NUMERICO C", 1},
    {10, "VALOR STRING A", 2},
    {11, "VALOR STRING B", 2},
    {12, "VALOR STRING C", 2},
    {13, "FUNÇÃO INICIAL", 2},
    {14, "FUNÇÃO UPDATE", 2},
    {15, "FUNÇÃO FINAL", 2},
    {16, "SPRITE CARTA", 3},
    {17, "SPRITE HUD", 3},
};

// The column table above fills cells 0 to 17 in order, so a row has 18 cells and no filler. Its
// TIPO column carries 10, where the modifiers' sheet has 9 and the enemies' sheet 11 under the
// same title, so an entry can't be carried over from another table by its title alone. The \n
// inside the duration title is part of that title.
const sheet_conversion::Sheet kEfeitosTempSheet = {"1801906175",
                                                   "EFEITOS_TEMP.csv",
                                                   "EFEITOS_TEMP.zklemt",
                                                   "conteudo_efeitos_temp",
                                                   "############ Iniciando EFEITOS TEMPORÁRIOS! ############",
                                                   "EFEITOS TEMP",
                                                   kEfeitosTempColumns,
                                                   {}};

// This is the name scripts know the converter by; it lacks the kzl_Script_ prefix of the C++
// function, and a change here must be matched in the scripts that call it.
QJMemberName s_efeitosTempConverterName("json_conteudo_create_form_csv_efeitos_temp");

}  // namespace

// Adds nothing to the shared conversion but the choice of kEfeitosTempSheet; self, other and the
// arguments go through unchanged. The result is set to undefined after ConvertSheet returns, so a
// caller can't read the outcome from it.
RValue& kzl_Script_json_conteudo_create_form_csv_efeitos_temp(CInstance* self, CInstance* other,
                                                              RValue& result, int argc, RValue** args) {
  QJStackFrame frame("kzl_Script_json_conteudo_create_form_csv_efeitos_temp", 1);
  sheet_conversion::ConvertSheet(self, other, argc, args, kEfeitosTempSheet);
  return game_code::ReturnUndefined(result);
}

// Makes the converter reachable under its global name without starting an import. The result slot
// goes back as it came, since a file-level script has no value to give.
RValue& kzl_GlobalScript_scr_planilha_conexao_efeitos_temporarios(CInstance* self, CInstance*, RValue& result,
                                                                  int, RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_planilha_conexao_efeitos_temporarios", 1);
  game_code::BindGlobalFunction(self, s_efeitosTempConverterName,
                                kzl_Script_json_conteudo_create_form_csv_efeitos_temp);
  return result;
}
