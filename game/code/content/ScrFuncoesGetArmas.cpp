// scr_funcoes_get_armas: the file-level script that binds the weapons
// table's 24 getters to their global names. Every getter reads
// `conteudo_armas` (ScrEstruturaDadosArmas.cpp) as its kind says
// (ContentTables.h); the attack and projectile-damage functions come from
// the battle code's arma_get_funcao.
#include "Files/Code/GameCodeApi.h"
#include "game/code/content/ContentGetterList.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

using Kind = ContentGetterKind;

// Column 0 has no getter here, and columns 18 to 21 are read only by the class getter below. The
// column numbers must match the content file's layout: a wrong one that is still within the row
// answers a neighbouring cell without raising an error.
struct ArmasGetters {
  static constexpr const char* kTable = "conteudo_armas";
  // Needed by the two kFunction entries, columns 23 and 24; with nullptr here the static_assert in
  // BindContentGetters stops the build.
  static constexpr const char* kLookup = "arma_get_funcao";
  static constexpr ContentGetter kGetters[] = {
      {"conteudo_armas_get_nome", 1, Kind::kPlain},
      {"conteudo_armas_get_is_nivel_max", 2, Kind::kPlain},
      {"conteudo_armas_get_nivel_max_original_id", 3, Kind::kPlain},
      {"conteudo_armas_get_atributos_dano", 4, Kind::kPlain},
      {"conteudo_armas_get_atributos_recarga", 5, Kind::kPlain},
      {"conteudo_armas_get_atributos_projeteis", 6, Kind::kPlain},
      {"conteudo_armas_get_atributos_velocidade_projeteis", 7, Kind::kPlain},
      {"conteudo_armas_get_atributos_area", 8, Kind::kPlain},
      {"conteudo_armas_get_atributos_duracao", 9, Kind::kPlain},
      {"conteudo_armas_get_atributos_critico", 10, Kind::kPlain},
      {"conteudo_armas_get_desbloqueio_inicial", 11, Kind::kPlain},
      {"conteudo_armas_get_desbloqueio_mini_chefe", 12, Kind::kPlain},
      {"conteudo_armas_get_desbloqueio_mini_chefe_id", 13, Kind::kPlain},
      {"conteudo_armas_get_desbloqueio_cartomante", 14, Kind::kPlain},
      {"conteudo_armas_get_desbloqueio_comp_quebravel", 15, Kind::kPlain},
      {"conteudo_armas_get_desbloqueio_manha", 16, Kind::kPlain},
      {"conteudo_armas_get_class_raridade", 17, Kind::kPlain},
      {"conteudo_armas_get_relacao_carta_id", 22, Kind::kPlain},
      {"conteudo_armas_get_funcao_ataque", 23, Kind::kFunction},
      {"conteudo_armas_get_funcao_dano_projetil", 24, Kind::kFunction},
      {"conteudo_armas_get_sprite_carta", 25, Kind::kSpriteVariants},
      {"conteudo_armas_get_sprite_planejamento", 26, Kind::kSpriteVariants},
      {"conteudo_armas_get_sprite_ataque", 27, Kind::kBattleSprite},
  };
};

// Kept apart from kGetters because a ContentGetter holds a single column, so BindContentGetters
// cannot bind this name.
QJMemberName s_getArmasClassName("conteudo_armas_get_class");

}  // namespace

// The class getter joins five columns, so it stands outside the list.
RValue& kzl_Script_conteudo_armas_get_class(CInstance* self, CInstance* other, RValue& result, int argc,
                                            RValue** args) {
  QJStackFrame frame("kzl_Script_conteudo_armas_get_class", 1);
  // Uses the same ContentTable object as the list's entries, so both follow one global name.
  // Column 17 is the rarity, added first only when argument 1 is true, and columns 18 to 21 are
  // joined in that order. Column 17 also has its own plain getter in the list, which answers it
  // unfiltered, so a move of that column has to be made in both places.
  return ContentGetClasses(ContentGetterGlobals<ArmasGetters>::table, {17, {18, 19, 20, 21}}, self, other,
                           result, argc, args);
}

RValue& kzl_GlobalScript_scr_funcoes_get_armas(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_funcoes_get_armas", 1);
  BindContentGetters<ArmasGetters>(self);
  // The list above binds 23 names and this line adds the 24th; without it the class getter would
  // exist as a function but have no global name.
  BindGlobalFunction(self, s_getArmasClassName, kzl_Script_conteudo_armas_get_class);
  return result;
}
