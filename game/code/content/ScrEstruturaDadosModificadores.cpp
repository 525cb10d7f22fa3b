// scr_estrutura_dados_modificadores: the file-level script that sets `conteudo_modificadores` from its
// content file at start.
#include "Files/Code/GameCodeApi.h"
#include "game/code/content/ContentLoad.h"

using namespace game_code;

namespace {

QJMemberName s_conteudoModificadores("conteudo_modificadores");

}  // namespace

RValue& kzl_GlobalScript_scr_estrutura_dados_modificadores(CInstance* self, CInstance*, RValue& result, int,
                                                           RValue**) {
  return RunContentLoader("kzl_GlobalScript_scr_estrutura_dados_modificadores", self, result,
                          s_conteudoModificadores, "MODIFICADORES.zklemt");
}
