// scr_estrutura_dados_benzedeira: the file-level script that sets `benzedeira_atributos_gerais` from its
// content file at start.
#include "Files/Code/GameCodeApi.h"
#include "game/code/content/ContentLoad.h"

using namespace game_code;

namespace {

QJMemberName s_benzedeiraAtributosGerais("benzedeira_atributos_gerais");

}  // namespace

RValue& kzl_GlobalScript_scr_estrutura_dados_benzedeira(CInstance* self, CInstance*, RValue& result, int,
                                                        RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_estrutura_dados_benzedeira", 1);
  const QJRValue table = LoadContentTable(self, s_benzedeiraAtributosGerais, "BENZEDEIRA.zklemt");
  ShowContentTable(self, "benzedeira_atributos_gerais >>> {0}", table);
  return result;
}
