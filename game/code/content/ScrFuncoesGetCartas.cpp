// scr_funcoes_get_cartas: the file-level script that binds the cards
// table's 12 getters to their global names, all plain getters of
// `conteudo_cartas` (ScrEstruturaDadosCartas.cpp). The link getters answer
// the stored ids, whatever the card's kind; checking them is the caller's.
#include "Files/Code/GameCodeApi.h"
#include "game/code/content/ContentGetterList.h"

using namespace game_code;

namespace {

using Kind = ContentGetterKind;

struct CartasGetters {
  static constexpr const char* kTable = "conteudo_cartas";
  static constexpr const char* kLookup = nullptr;
  static constexpr ContentGetter kGetters[] = {
      {"conteudo_cartas_get_id", 0, Kind::kPlain},
      {"conteudo_cartas_get_nome", 1, Kind::kPlain},
      {"conteudo_cartas_get_tipo", 2, Kind::kPlain},
      {"conteudo_cartas_get_titulo_id", 3, Kind::kPlain},
      {"conteudo_cartas_get_texto_id", 4, Kind::kPlain},
      {"conteudo_cartas_get_preco_base", 5, Kind::kPlain},
      {"conteudo_cartas_get_mult_preco_por_ciclo", 6, Kind::kPlain},
      {"conteudo_cartas_get_class_raridade", 7, Kind::kPlain},
      {"conteudo_cartas_get_arma_id", 8, Kind::kPlain},
      {"conteudo_cartas_get_item_id", 9, Kind::kPlain},
      {"conteudo_cartas_get_modificador_id", 10, Kind::kPlain},
      {"conteudo_cartas_get_efeito_temporario_id", 11, Kind::kPlain},
  };
};

}  // namespace

RValue& kzl_GlobalScript_scr_funcoes_get_cartas(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_funcoes_get_cartas", 1);
  BindContentGetters<CartasGetters>(self);
  return result;
}
