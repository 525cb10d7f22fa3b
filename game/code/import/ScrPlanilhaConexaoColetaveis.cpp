// scr_planilha_conexao_coletaveis: declares json_conteudo_create_form_csv_coletaveis, the converter of
// the collectibles sheet (COLETAVEIS.csv into COLETAVEIS.zklemt and conteudo_coletaveis),
// which runs the shared sheet conversion (SheetConversion.h) with the values
// and column map below.
#include "Files/Code/GameCodeApi.h"
#include "game/code/import/CsvTables.h"
#include "game/code/import/SheetConversion.h"
#include "game/code/system/CodeValues.h"

namespace {

using sheet_conversion::ColumnEntry;

// Nine entries, three to a line, to be read from left to right: 0 to 2, then 3 to 5, then 6 to 8.
// When one is added, keep the first numbers running on without a gap or a repeat.
const ColumnEntry kColetaveisColumns[] = {
    {0, "ID", 2},        {1, "NOME", 2},           {2, "TIPO", 12},
    {3, "DESTAQUE?", 0}, {4, "VALOR NUMÉRICO", 1}, {5, "VALOR STRING", 2},
    {6, "RARIDADE", 2},  {7, "FUNÇÃO COLETA", 2},  {8, "NOME SPRITE DROP", 3},
};

// The description is constant and holds no state of a run, so calling the converter again starts
// from the same values. Its fields are filled in order, the column map second to last.
const sheet_conversion::Sheet kColetaveisSheet = {"2013274695",
                                                  "COLETAVEIS.csv",
                                                  "COLETAVEIS.zklemt",
                                                  "conteudo_coletaveis",
                                                  "################ Iniciando COLETAVEIS! #################",
                                                  "COLETAVEIS",
                                                  kColetaveisColumns,
                                                  {}};

QJMemberName s_coletaveisConverterName("json_conteudo_create_form_csv_coletaveis");

}  // namespace

// A thin entry point with the signature shared by the script functions here. The self and other
// instances are only passed on, and the caller gets undefined back.
RValue& kzl_Script_json_conteudo_create_form_csv_coletaveis(CInstance* self, CInstance* other, RValue& result,
                                                            int argc, RValue** args) {
  QJStackFrame frame("kzl_Script_json_conteudo_create_form_csv_coletaveis", 1);
  sheet_conversion::ConvertSheet(self, other, argc, args, kColetaveisSheet);
  return game_code::ReturnUndefined(result);
}

// Runs no conversion: it leaves the converter bound under its name for a later call, and returns
// the result it was given.
RValue& kzl_GlobalScript_scr_planilha_conexao_coletaveis(CInstance* self, CInstance*, RValue& result, int,
                                                         RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_planilha_conexao_coletaveis", 1);
  game_code::BindGlobalFunction(self, s_coletaveisConverterName,
                                kzl_Script_json_conteudo_create_form_csv_coletaveis);
  return result;
}
