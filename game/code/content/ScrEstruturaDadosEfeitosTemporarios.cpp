// scr_estrutura_dados_efeitos_temporarios: the file-level script that sets `conteudo_efeitos_temp` from its
// content file at start.
#include "Files/Code/GameCodeApi.h"
#include "game/code/content/ContentLoad.h"

using namespace game_code;

namespace {

QJMemberName s_conteudoEfeitosTemp("conteudo_efeitos_temp");

}  // namespace

RValue& kzl_GlobalScript_scr_estrutura_dados_efeitos_temporarios(CInstance* self, CInstance*, RValue& result,
                                                                 int, RValue**) {
  return RunContentLoader("kzl_GlobalScript_scr_estrutura_dados_efeitos_temporarios", self, result,
                          s_conteudoEfeitosTemp, "EFEITOS_TEMP.zklemt");
}
