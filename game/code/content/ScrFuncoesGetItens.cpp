// scr_funcoes_get_itens: the file-level script that binds the passive items
// table's 17 getters to their global names. Every getter reads
// `conteudo_itens` (ScrEstruturaDadosItens.cpp) as its kind says
// (ContentTables.h); the switch-on and switch-off functions come from the
// item code's item_get_funcao.
#include "Files/Code/GameCodeApi.h"
#include "game/code/content/ContentGetterList.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

using Kind = ContentGetterKind;

struct ItensGetters {
  static constexpr const char* kTable = "conteudo_itens";
  static constexpr const char* kLookup = "item_get_funcao";
  static constexpr ContentGetter kGetters[] = {
      {"conteudo_itens_get_id", 0, Kind::kPlain},
      {"conteudo_itens_get_nome", 1, Kind::kPlain},
      {"conteudo_itens_get_atributo_melhorado", 2, Kind::kPlain},
      {"conteudo_itens_get_valor_da_melhoria", 3, Kind::kPlain},
      {"conteudo_itens_get_desbloqueio_inicial", 4, Kind::kPlain},
      {"conteudo_itens_get_desbloqueio_mini_chefe", 5, Kind::kPlain},
      {"conteudo_itens_get_desbloqueio_mini_chefe_id", 6, Kind::kPlain},
      {"conteudo_itens_get_desbloqueio_cartomante", 7, Kind::kPlain},
      {"conteudo_itens_get_desbloqueio_comp_quebravel", 8, Kind::kPlain},
      {"conteudo_itens_get_desbloqueio_manha", 9, Kind::kPlain},
      {"conteudo_itens_get_relacao_carta_id", 10, Kind::kPlain},
      {"conteudo_itens_get_class_raridade", 11, Kind::kPlain},
      {"conteudo_itens_get_funcao_ligar", 16, Kind::kFunction},
      {"conteudo_itens_get_funcao_desligar", 17, Kind::kFunction},
      {"conteudo_itens_get_sprite_planejamento", 18, Kind::kSpriteVariants},
      {"conteudo_itens_get_sprite_carta", 19, Kind::kSpriteVariants},
  };
};

QJMemberName s_getItensClassName("conteudo_itens_get_class");

}  // namespace

// The class getter joins five columns, so it stands outside the list.
RValue& kzl_Script_conteudo_itens_get_class(CInstance* self, CInstance* other, RValue& result, int argc,
                                            RValue** args) {
  QJStackFrame frame("kzl_Script_conteudo_itens_get_class", 1);
  return ContentGetClasses(ContentGetterGlobals<ItensGetters>::table, {11, {12, 13, 14, 15}}, self, other,
                           result, argc, args);
}

RValue& kzl_GlobalScript_scr_funcoes_get_itens(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_funcoes_get_itens", 1);
  BindContentGetters<ItensGetters>(self);
  BindGlobalFunction(self, s_getItensClassName, kzl_Script_conteudo_itens_get_class);
  return result;
}
