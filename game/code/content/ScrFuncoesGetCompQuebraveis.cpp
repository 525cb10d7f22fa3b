// scr_funcoes_get_comp_quebraveis: the file-level script that binds the getters of `conteudo_comp_quebraveis`
// to global variables of their names at start.
#include "Files/Code/GameCodeApi.h"
#include "game/code/content/ContentGetterList.h"

using namespace game_code;

namespace {

using Kind = ContentGetterKind;

// The three sprite columns, 5 to 7, are separate cells, each turned into its own battle sprite set
// by sprite_peleja_create.
struct CompQuebraveisGetters {
  static constexpr const char* kTable = "conteudo_comp_quebraveis";
  // Valid because no entry is of kind kFunction; Lookup() then hands RunContentGetter a null
  // pointer. Adding a function getter without naming a lookup here fails to compile.
  static constexpr const char* kLookup = nullptr;
  static constexpr ContentGetter kGetters[] = {
      {"conteudo_comp_quebraveis_get_id", 0, Kind::kPlain},
      {"conteudo_comp_quebraveis_get_nome", 1, Kind::kPlain},
      {"conteudo_comp_quebraveis_get_mapas", 2, Kind::kPlain},
      {"conteudo_comp_quebraveis_get_raridade", 3, Kind::kPlain},
      {"conteudo_comp_quebraveis_get_raridade_dos_drops", 4, Kind::kPlain},
      {"conteudo_comp_quebraveis_get_sprite_fechado", 5, Kind::kBattleSprite},
      {"conteudo_comp_quebraveis_get_sprite_abrindo", 6, Kind::kBattleSprite},
      {"conteudo_comp_quebraveis_get_sprite_aberto", 7, Kind::kBattleSprite},
  };
};

}  // namespace

RValue& kzl_GlobalScript_scr_funcoes_get_comp_quebraveis(CInstance* self, CInstance*, RValue& result, int,
                                                         RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_funcoes_get_comp_quebraveis", 1);
  // Makes one ContentGetterEntry per index 0 to 7, so a new line in kGetters is bound without any
  // change here.
  BindContentGetters<CompQuebraveisGetters>(self);
  return result;
}
