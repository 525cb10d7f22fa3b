// scr_estrutura_dados_itens: the file-level script that sets `conteudo_itens` from its content file at start.
#include "Files/Code/GameCodeApi.h"
#include "game/code/content/ContentLoad.h"

using namespace game_code;

namespace {

QJMemberName s_conteudoItens("conteudo_itens");

}  // namespace

RValue& kzl_GlobalScript_scr_estrutura_dados_itens(CInstance* self, CInstance*, RValue& result, int,
                                                   RValue**) {
  return RunContentLoader("kzl_GlobalScript_scr_estrutura_dados_itens", self, result, s_conteudoItens,
                          "ITENS.zklemt");
}
