// scr_estrutura_dados_armas: the file-level script that sets `conteudo_armas` from its content file at start.
#include "Files/Code/GameCodeApi.h"
#include "game/code/content/ContentLoad.h"

using namespace game_code;

namespace {

QJMemberName s_conteudoArmas("conteudo_armas");

}  // namespace

RValue& kzl_GlobalScript_scr_estrutura_dados_armas(CInstance* self, CInstance*, RValue& result, int,
                                                   RValue**) {
  return RunContentLoader("kzl_GlobalScript_scr_estrutura_dados_armas", self, result, s_conteudoArmas,
                          "ARMAS.zklemt");
}
