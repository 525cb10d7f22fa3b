// scr_estrutura_dados_comp_quebraveis: the file-level script that sets `conteudo_comp_quebraveis` from its
// content file at start.
#include "Files/Code/GameCodeApi.h"
#include "game/code/content/ContentLoad.h"

using namespace game_code;

namespace {

QJMemberName s_conteudoCompQuebraveis("conteudo_comp_quebraveis");

}  // namespace

RValue& kzl_GlobalScript_scr_estrutura_dados_comp_quebraveis(CInstance* self, CInstance*, RValue& result, int,
                                                             RValue**) {
  return RunContentLoader("kzl_GlobalScript_scr_estrutura_dados_comp_quebraveis", self, result,
                          s_conteudoCompQuebraveis, "COMP_QUEBRAVEIS.zklemt");
}
