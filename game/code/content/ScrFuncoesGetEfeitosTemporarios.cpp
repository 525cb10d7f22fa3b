// scr_funcoes_get_efeitos_temporarios: the file-level script that binds the getters of
// `conteudo_efeitos_temp` to global variables of their names at start.
#include "Files/Code/GameCodeApi.h"
#include "game/code/content/ContentGetterList.h"

using namespace game_code;

namespace {

using Kind = ContentGetterKind;

// An entry's place in the list and its column are independent: the entry at index 16 reads column
// 17 and the one at index 17 reads column 16. Sorting the lines is harmless as long as each name
// keeps its number.
struct EfeitosTempGetters {
  static constexpr const char* kTable = "conteudo_efeitos_temp";
  // Shared by the three function columns, 13 to 15. Each cell is looked up separately, and a name
  // the lookup lacks gives undefined, so a caller should be ready for that.
  static constexpr const char* kLookup = "efeito_temp_get_funcao";
  // The duration in column 6 is the one cell that changes unit: a stored 2.5 seconds is answered
  // as 2500000 microseconds, which can be compared with summed delta_time. Code that reads the
  // column directly gets seconds instead.
  static constexpr ContentGetter kGetters[] = {
      {"conteudo_efeitos_temp_get_id", 0, Kind::kPlain},
      {"conteudo_efeitos_temp_get_nome", 1, Kind::kPlain},
      {"conteudo_efeitos_temp_get_descricao_id", 2, Kind::kPlain},
      {"conteudo_efeitos_temp_get_relacao_carta_id", 3, Kind::kPlain},
      {"conteudo_efeitos_temp_get_class_raridade", 4, Kind::kPlain},
      {"conteudo_efeitos_temp_get_efeito_tipo", 5, Kind::kPlain},
      {"conteudo_efeitos_temp_get_efeito_duracao", 6, Kind::kDuration},
      {"conteudo_efeitos_temp_get_valor_auxiliar_real_a", 7, Kind::kPlain},
      {"conteudo_efeitos_temp_get_valor_auxiliar_real_b", 8, Kind::kPlain},
      {"conteudo_efeitos_temp_get_valor_auxiliar_real_c", 9, Kind::kPlain},
      {"conteudo_efeitos_temp_get_valor_auxiliar_string_a", 10, Kind::kPlain},
      {"conteudo_efeitos_temp_get_valor_auxiliar_string_b", 11, Kind::kPlain},
      {"conteudo_efeitos_temp_get_valor_auxiliar_string_c", 12, Kind::kPlain},
      {"conteudo_efeitos_temp_get_funcao_inicial", 13, Kind::kFunction},
      {"conteudo_efeitos_temp_get_funcao_update", 14, Kind::kFunction},
      {"conteudo_efeitos_temp_get_funcao_final", 15, Kind::kFunction},
      // The HUD icon's getter comes before the card's in the game's list,
      // but reads the later column.
      {"conteudo_efeitos_temp_get_sprite_icone_hud", 17, Kind::kSpriteVariants},
      {"conteudo_efeitos_temp_get_sprite_carta", 16, Kind::kSpriteVariants},
  };
};

}  // namespace

RValue& kzl_GlobalScript_scr_funcoes_get_efeitos_temporarios(CInstance* self, CInstance*, RValue& result, int,
                                                             RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_funcoes_get_efeitos_temporarios", 1);
  // Binds the 18 names only; no cell is read until a getter is called, so this script does not
  // need the table loaded first.
  BindContentGetters<EfeitosTempGetters>(self);
  return result;
}
