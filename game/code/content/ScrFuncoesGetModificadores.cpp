// scr_funcoes_get_modificadores: the file-level script that binds the
// modifiers table's 18 getters to their global names. Every getter reads
// `conteudo_modificadores` (ScrEstruturaDadosModificadores.cpp) as its kind
// says (ContentTables.h); the four functions of a modifier come from the
// modifier code's modificador_get_funcao. The table has no class getter.
#include "Files/Code/GameCodeApi.h"
#include "game/code/content/ContentGetterList.h"

using namespace game_code;

namespace {

using Kind = ContentGetterKind;

struct ModificadoresGetters {
  static constexpr const char* kTable = "conteudo_modificadores";
  static constexpr const char* kLookup = "modificador_get_funcao";
  static constexpr ContentGetter kGetters[] = {
      {"conteudo_modificadores_get_id", 0, Kind::kPlain},
      {"conteudo_modificadores_get_nome", 1, Kind::kPlain},
      {"conteudo_modificadores_get_descricao_id", 2, Kind::kPlain},
      {"conteudo_modificadores_get_efeito_tipo", 3, Kind::kPlain},
      {"conteudo_modificadores_get_efeito_valor_numerico_a", 4, Kind::kPlain},
      {"conteudo_modificadores_get_efeito_valor_numerico_b", 5, Kind::kPlain},
      {"conteudo_modificadores_get_efeito_valor_numerico_c", 6, Kind::kPlain},
      {"conteudo_modificadores_get_efeito_valor_string_a", 7, Kind::kPlain},
      {"conteudo_modificadores_get_efeito_valor_string_b", 8, Kind::kPlain},
      {"conteudo_modificadores_get_efeito_valor_string_c", 9, Kind::kPlain},
      {"conteudo_modificadores_get_relacao_carta_id", 10, Kind::kPlain},
      {"conteudo_modificadores_get_class_raridade", 11, Kind::kPlain},
      {"conteudo_modificadores_get_funcao_inicial", 12, Kind::kFunction},
      {"conteudo_modificadores_get_funcao_update", 13, Kind::kFunction},
      {"conteudo_modificadores_get_funcao_troca_turno", 14, Kind::kFunction},
      {"conteudo_modificadores_get_funcao_final", 15, Kind::kFunction},
      {"conteudo_modificadores_get_sprite_carta", 16, Kind::kSpriteVariants},
      {"conteudo_modificadores_get_sprite_para_planejamento", 17, Kind::kSpriteVariants},
  };
};

}  // namespace

RValue& kzl_GlobalScript_scr_funcoes_get_modificadores(CInstance* self, CInstance*, RValue& result, int,
                                                       RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_funcoes_get_modificadores", 1);
  BindContentGetters<ModificadoresGetters>(self);
  return result;
}
