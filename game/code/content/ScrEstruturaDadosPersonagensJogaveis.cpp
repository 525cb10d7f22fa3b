// scr_estrutura_dados_personagens_jogaveis: the file-level script that sets `conteudo_personagens_jogaveis`
// from its content file at start.
#include "Files/Code/GameCodeApi.h"
#include "game/code/content/ContentLoad.h"

using namespace game_code;

namespace {

QJMemberName s_conteudoPersonagensJogaveis("conteudo_personagens_jogaveis");

}  // namespace

// Written out instead of going through RunContentLoader, which drops the table that the debug
// print needs.
RValue& kzl_GlobalScript_scr_estrutura_dados_personagens_jogaveis(CInstance* self, CInstance*, RValue& result,
                                                                  int, RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_estrutura_dados_personagens_jogaveis", 1);
  const QJRValue table = LoadContentTable(self, s_conteudoPersonagensJogaveis, "PERSONAGENS_JOGAVEIS.zklemt");
  // Also runs after a failed load, and then prints the table LoadContentTable left, following its
  // own message about the file.
  ShowContentTable(self, "conteudo_personagens_jogaveis >>> {0}", table);
  return result;
}
