// scr_estrutura_dados_cartas: the file-level script that sets `conteudo_cartas` from its content file at
// start.
#include "Files/Code/GameCodeApi.h"
#include "game/code/content/ContentLoad.h"

using namespace game_code;

namespace {

QJMemberName s_conteudoCartas("conteudo_cartas");

}  // namespace

RValue& kzl_GlobalScript_scr_estrutura_dados_cartas(CInstance* self, CInstance*, RValue& result, int,
                                                    RValue**) {
  return RunContentLoader("kzl_GlobalScript_scr_estrutura_dados_cartas", self, result, s_conteudoCartas,
                          "CARTAS.zklemt");
}
