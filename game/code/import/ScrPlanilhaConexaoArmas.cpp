// scr_planilha_conexao_armas: declares json_conteudo_create_form_csv_armas, the converter of
// the weapons sheet (ARMAS.csv into ARMAS.zklemt and conteudo_armas),
// which runs the shared sheet conversion (SheetConversion.h) with the values
// and column map below.
#include "Files/Code/GameCodeApi.h"
#include "game/code/import/CsvTables.h"
#include "game/code/import/SheetConversion.h"
#include "game/code/system/CodeValues.h"

namespace {

using sheet_conversion::ColumnEntry;

// The entries are numbered 0 to 27 without a gap, in the order they are written. Titles are
// working data, not labels: accents, question marks and the line break inside "RECARGA\n(em
// segundos)" belong to the text. A title changed in the sheet has to be changed here as well.
const ColumnEntry kArmasColumns[] = {
    {0, "ID", 2},
    {1, "NOME", 2},
    {2, "É UMA ARMA NÍVEL MÁXIMO?", 0},
    {3, "ID ARMA ORIGINAL", 2},
    {4, "DANO", 1},
    {5, "RECARGA\n(em segundos)", 1},
    {6, "NÚMERO DE PROJÉTEIS", 1},
    {7, "VELOCIDADE DOS PROJÉTEIS", 1},
    {8, "ÁREA", 1},
    {9, "DURAÇÃO\n(em segundos)", 1},
    {10, "CHANCE DE CRÍTICO", 1},
    {11, "INICIAL?", 0},
    {12, "DESBLOQUEIO COM MINI-CHEFE?", 0},
    {13, "MINI-CHEFE ID", 5},
    {14, "DESBLOQUEIO COM CARTOMANTE?", 0},
    {15, "DESBLOQUEIO COM COMP. QUEBRÁVEL?", 0},
    {16, "DESBLOQUEIO COM MANHA?", 0},
    {17, "POR RARIDADE", 2},
    {18, "POR MATERIAL", 5},
    {19, "POR ESSÊNCIA", 5},
    {20, "POR AFETO", 5},
    {21, "POR ENTIDADE", 5},
    {22, "CARTA ID", 2},
    {23, "FUNÇÃO ATAQUE", 2},
    {24, "FUNÇÃO PROJETIL DANO", 2},
    {25, "NOME SPRITE CARTA", 3},
    {26, "NOME SPRITE PLANEJAMENTO", 3},
    {27, "NOME SPRITE ATAQUE", 3},
};

// Filled by position, so the order of the values matters: two texts swapped by mistake, such as
// the sheet's file name and the content file's, would still look valid. The column map is the
// array above, which lives as long as the program does.
const sheet_conversion::Sheet kArmasSheet = {"1129019998",
                                             "ARMAS.csv",
                                             "ARMAS.zklemt",
                                             "conteudo_armas",
                                             "################## Iniciando ARMAS! ####################",
                                             "ARMAS",
                                             kArmasColumns,
                                             {}};

QJMemberName s_armasConverterName("json_conteudo_create_form_csv_armas");

}  // namespace

// Takes no result from the conversion: the script that called it gets undefined, so it can't tell
// from the return value how the run went.
RValue& kzl_Script_json_conteudo_create_form_csv_armas(CInstance* self, CInstance* other, RValue& result,
                                                       int argc, RValue** args) {
  QJStackFrame frame("kzl_Script_json_conteudo_create_form_csv_armas", 1);
  // The arguments go on as they came, with no count or type test here; this function adds only the
  // weapons description.
  sheet_conversion::ConvertSheet(self, other, argc, args, kArmasSheet);
  return game_code::ReturnUndefined(result);
}

// Makes the converter callable by name and converts nothing itself. The result is handed back as
// it was received.
RValue& kzl_GlobalScript_scr_planilha_conexao_armas(CInstance* self, CInstance*, RValue& result, int,
                                                    RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_planilha_conexao_armas", 1);
  game_code::BindGlobalFunction(self, s_armasConverterName, kzl_Script_json_conteudo_create_form_csv_armas);
  return result;
}
