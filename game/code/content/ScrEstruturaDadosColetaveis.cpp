// scr_estrutura_dados_coletaveis: the file-level script that sets `conteudo_coletaveis` from its content file
// at start.
#include "Files/Code/GameCodeApi.h"
#include "game/code/content/ContentLoad.h"

using namespace game_code;

namespace {

QJMemberName s_conteudoColetaveis("conteudo_coletaveis");

}  // namespace

RValue& kzl_GlobalScript_scr_estrutura_dados_coletaveis(CInstance* self, CInstance*, RValue& result, int,
                                                        RValue**) {
  return RunContentLoader("kzl_GlobalScript_scr_estrutura_dados_coletaveis", self, result,
                          s_conteudoColetaveis, "COLETAVEIS.zklemt");
}
