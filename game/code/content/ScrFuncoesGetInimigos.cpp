// scr_funcoes_get_inimigos: the file-level script that binds the getters of `conteudo_inimigos` to global
// variables of their names at start.
#include "Files/Code/GameCodeApi.h"
#include "game/code/content/ContentGetterList.h"

using namespace game_code;

namespace {

using Kind = ContentGetterKind;

struct InimigosGetters {
  static constexpr const char* kTable = "conteudo_inimigos";
  static constexpr const char* kLookup = "inimigo_get_funcao_comportamento";
  static constexpr ContentGetter kGetters[] = {
      {"conteudo_inimigos_get_id", 0, Kind::kPlain},
      {"conteudo_inimigos_get_nome", 1, Kind::kPlain},
      {"conteudo_inimigos_get_wiki_id_descricao", 2, Kind::kPlain},
      {"conteudo_inimigos_get_tipo", 3, Kind::kPlain},
      {"conteudo_inimigos_get_mapas", 4, Kind::kPlain},
      {"conteudo_inimigos_get_dias", 5, Kind::kPlain},
      {"conteudo_inimigos_get_corpo_a_corpo", 6, Kind::kPlain},
      {"conteudo_inimigos_get_longa_distancia", 7, Kind::kPlain},
      {"conteudo_inimigos_get_drop_categoria", 8, Kind::kPlain},
      {"conteudo_inimigos_get_drop_chance", 9, Kind::kPlain},
      {"conteudo_inimigos_get_vida_max", 10, Kind::kPlain},
      {"conteudo_inimigos_get_velocidade_movimento", 11, Kind::kPlain},
      {"conteudo_inimigos_get_dano_por_segundo_melee", 12, Kind::kPlain},
      {"conteudo_inimigos_get_dano_por_projetil", 13, Kind::kPlain},
      {"conteudo_inimigos_get_recarga", 14, Kind::kPlain},
      {"conteudo_inimigos_get_atributo_n_projeteis", 15, Kind::kPlain},
      {"conteudo_inimigos_get_atributo_velocidade_projeteis", 16, Kind::kPlain},
      {"conteudo_inimigos_get_atributo_duracao_ataque", 17, Kind::kPlain},
      {"conteudo_inimigos_get_funcao_comportamento", 18, Kind::kFunction},
      // The day sprites by their exact names: the enemy's creation makes
      // the battle set of the sprite itself.
      {"conteudo_inimigos_get_spr_parado_dia", 19, Kind::kAsset},
      {"conteudo_inimigos_get_spr_andando_dia", 20, Kind::kAsset},
      {"conteudo_inimigos_get_spr_ataque_dia", 21, Kind::kAsset},
      {"conteudo_inimigos_get_spr_projetil_dia", 22, Kind::kAsset},
      // Columns 23 to 26 hold nothing; 27 is the spawn count of turns 1 to 30.
      {"conteudo_inimigos_get_array_frequencia_por_turno", 27, Kind::kPlain},
  };
};

}  // namespace

RValue& kzl_GlobalScript_scr_funcoes_get_inimigos(CInstance* self, CInstance*, RValue& result, int,
                                                  RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_funcoes_get_inimigos", 1);
  BindContentGetters<InimigosGetters>(self);
  return result;
}
