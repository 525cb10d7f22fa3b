// scr_estrutura_dados_inimigos: the file-level script that sets `conteudo_inimigos` from its content file at
// start.
#include "Files/Code/GameCodeApi.h"
#include "game/code/content/ContentLoad.h"

using namespace game_code;

namespace {

QJMemberName s_conteudoInimigos("conteudo_inimigos");

}  // namespace

RValue& kzl_GlobalScript_scr_estrutura_dados_inimigos(CInstance* self, CInstance*, RValue& result, int,
                                                      RValue**) {
  return RunContentLoader("kzl_GlobalScript_scr_estrutura_dados_inimigos", self, result, s_conteudoInimigos,
                          "INIMIGOS.zklemt");
}
