// scr_planilha_conexao_personagens_jogaveis: declares
// json_conteudo_create_form_csv_personagens_jogaveis, the converter of the
// playable characters' sheet (PERSONAGENS_JOGAVEIS.csv into
// PERSONAGENS_JOGAVEIS.zklemt and conteudo_personagens_jogaveis), which runs
// the shared sheet conversion (SheetConversion.h) with the values and column
// map below. The healer's converter, run after it, fills cell 28.
#include "Files/Code/GameCodeApi.h"
#include "game/code/import/CsvTables.h"
#include "game/code/import/SheetConversion.h"
#include "game/code/system/CodeValues.h"

namespace {

using sheet_conversion::ColumnEntry;

// 13 attributes by day (2-14), the same 13 by night (15-27); cell 28 is no
// sheet column and holds the 0 an array gets where it grows past it. The
// interface sprites stand in the order the getters read them (43 day avatar,
// 44 night slot, 45 night avatar, 46 day slot).
const ColumnEntry kPersonagensColumns[] = {
    {0, "ID", 2},
    {1, "NOME", 2},
    {2, "DIA | VIDA", 1},
    {3, "DIA | CURA", 1},
    {4, "DIA | VELOCIDADE MOVIMENTO", 1},
    {5, "DIA | ARMADURA", 1},
    {6, "DIA | RECARGA ATAQUE", 1},
    {7, "DIA | DANO", 1},
    {8, "DIA | NUMERO DE PROJETEIS", 1},
    {9, "DIA | VELOCIDADE DOS PROJETEIS", 1},
    {10, "DIA | AREA ATAQUE", 1},
    {11, "DIA | DURAÇÃO ARMAS", 1},
    {12, "DIA | FREQUÊNCIA CRÍTICOS", 1},
    {13, "DIA | ÁREA COLETA", 1},
    {14, "DIA | GANHO DE PONTOS DE BENÇÃO", 1},
    {15, "NOITE | VIDA", 1},
    {16, "NOITE | CURA", 1},
    {17, "NOITE | VELOCIDADE MOVIMENTO", 1},
    {18, "NOITE | ARMADURA", 1},
    {19, "NOITE | RECARGA ATAQUE", 1},
    {20, "NOITE | DANO", 1},
    {21, "NOITE | NUMERO DE PROJETEIS", 1},
    {22, "NOITE | VELOCIDADE DOS PROJETEIS", 1},
    {23, "NOITE | AREA ATAQUE", 1},
    {24, "NOITE | DURAÇÃO ARMAS", 1},
    {25, "NOITE | FREQUÊNCIA CRÍTICOS", 1},
    {26, "NOITE | ÁREA COLETA", 1},
    {27, "NOITE | GANHO DE PONTOS DE BENÇÃO", 1},
    {29, "SPR DIA - PARADO", 3},
    {30, "SPR DIA - ANDANDO", 3},
    {31, "SPR DIA - CORRENDO", 3},
    {32, "SPR DIA - MASCARA COLISÃO DANO", 3},
    {33, "SPR DIA - MASCARA COLISÃO MOVIMENTO", 3},
    {34, "SPR NOITE - PARADO", 3},
    {35, "SPR NOITE - ANDANDO", 3},
    {36, "SPR NOITE - CORRENDO", 3},
    {37, "SPR NOITE - MASCARA COLISÃO DANO", 3},
    {38, "SPR NOITE - MASCARA COLISÃO MOVIMENTO", 3},
    {39, "SPR ACAMPAMENTO - PARADO", 3},
    {40, "SPR ACAMPAMENTO - ANDANDO", 3},
    {41, "SPR ACAMPAMENTO - CORRENDO", 3},
    {42, "SPR ACAMPAMENTO - MASCARA COLISÃO MOVIMENTO", 3},
    {43, "SPR UI DIA - AVATAR", 3},
    {44, "SPR UI NOITE - IDENTIFICA SLOT PLANEJAMENTO", 3},
    {45, "SPR UI NOITE - AVATAR", 3},
    {46, "SPR UI DIA - IDENTIFICA SLOT PLANEJAMENTO", 3},
};

const sheet_conversion::Sheet kPersonagensSheet = {"68010234",
                                                   "PERSONAGENS_JOGAVEIS.csv",
                                                   "PERSONAGENS_JOGAVEIS.zklemt",
                                                   "conteudo_personagens_jogaveis",
                                                   "############ Iniciando PERSONAGENS JOGAVEIS! ###########",
                                                   "PERSONAGENS",
                                                   kPersonagensColumns,
                                                   {}};

QJMemberName s_personagensConverterName("json_conteudo_create_form_csv_personagens_jogaveis");

}  // namespace

RValue& kzl_Script_json_conteudo_create_form_csv_personagens_jogaveis(CInstance* self, CInstance* other,
                                                                      RValue& result, int argc,
                                                                      RValue** args) {
  QJStackFrame frame("kzl_Script_json_conteudo_create_form_csv_personagens_jogaveis", 1);
  sheet_conversion::ConvertSheet(self, other, argc, args, kPersonagensSheet);
  return game_code::ReturnUndefined(result);
}

RValue& kzl_GlobalScript_scr_planilha_conexao_personagens_jogaveis(CInstance* self, CInstance*,
                                                                   RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_planilha_conexao_personagens_jogaveis", 1);
  game_code::BindGlobalFunction(self, s_personagensConverterName,
                                kzl_Script_json_conteudo_create_form_csv_personagens_jogaveis);
  return result;
}
