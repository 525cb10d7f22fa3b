// scr_funcoes_get_coletaveis: the file-level script that binds the getters of `conteudo_coletaveis` to global
// variables of their names at start.
#include "Files/Code/GameCodeApi.h"
#include "game/code/content/ContentGetterList.h"

using namespace game_code;

namespace {

using Kind = ContentGetterKind;

// Columns 0 to 8 are each read by one getter, so a column inserted in the content file shifts the
// numbers of all entries after it.
struct ColetaveisGetters {
  static constexpr const char* kTable = "conteudo_coletaveis";
  // Used by column 7 alone: the cell holds a function's name, and the getter answers what this
  // global function maps it to. It has to be bound by the time that getter is called, not when the
  // list is bound.
  static constexpr const char* kLookup = "coletaveis_get_funcao";
  static constexpr ContentGetter kGetters[] = {
      {"conteudo_coletaveis_get_id", 0, Kind::kPlain},
      {"conteudo_coletaveis_get_nome", 1, Kind::kPlain},
      {"conteudo_coletaveis_get_tipo", 2, Kind::kPlain},
      {"conteudo_coletaveis_get_is_destaque", 3, Kind::kPlain},
      {"conteudo_coletaveis_get_valor_real", 4, Kind::kPlain},
      {"conteudo_coletaveis_get_valor_string", 5, Kind::kPlain},
      {"conteudo_coletaveis_get_raridade", 6, Kind::kPlain},
      {"conteudo_coletaveis_get_funcao_coleta", 7, Kind::kFunction},
      {"conteudo_coletaveis_get_sprite_peleja", 8, Kind::kBattleSprite},
  };
};

}  // namespace

RValue& kzl_GlobalScript_scr_funcoes_get_coletaveis(CInstance* self, CInstance*, RValue& result, int,
                                                    RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_funcoes_get_coletaveis", 1);
  BindContentGetters<ColetaveisGetters>(self);
  return result;
}
