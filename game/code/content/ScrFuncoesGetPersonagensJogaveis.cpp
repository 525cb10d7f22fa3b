// scr_funcoes_get_personagens_jogaveis: the file-level script that binds the getters of
// `conteudo_personagens_jogaveis` to global variables of their names at start.
#include "Files/Code/GameCodeApi.h"
#include "game/code/content/ContentGetterList.h"

using namespace game_code;

namespace {

using Kind = ContentGetterKind;

// The type is a template argument: it hands the table's name, the function lookup and the getter
// list to BindContentGetters at compile time. The columns run from 0 to 46 without a gap. The
// thirteen day attributes (2 to 14) and their night twins (15 to 27) keep one order, so a night
// column is its day column plus 13: day damage reads 7, night damage 20. A change to one half has
// to be matched in the other.
struct PersonagensJogaveisGetters {
  // The getters' global names start with this same text, but each is written out in full below, so
  // a new table name here leaves them as they are.
  static constexpr const char* kTable = "conteudo_personagens_jogaveis";
  // Null because no row below is of Kind::kFunction. The items list, whose columns 16 and 17 are
  // functions, names item_get_funcao here; a function row added to this list would need such a
  // name too.
  static constexpr const char* kLookup = nullptr;
  // Each row gives the global name, the column and how the cell is read. The column is stated, not
  // counted from the row's place, so a column inserted in the table means renumbering the rows
  // behind it by hand. Cells 0 to 28 are read as plain values, 29 to 42 as battle sprites, and 43
  // to 46 as battle sprites held to the day entry.
  static constexpr ContentGetter kGetters[] = {
      {"conteudo_personagens_jogaveis_get_id", 0, Kind::kPlain},
      {"conteudo_personagens_jogaveis_get_nome", 1, Kind::kPlain},
      {"conteudo_personagens_jogaveis_get_atributo_dia_vida", 2, Kind::kPlain},
      {"conteudo_personagens_jogaveis_get_atributo_dia_cura", 3, Kind::kPlain},
      {"conteudo_personagens_jogaveis_get_atributo_dia_velocidade_movimento", 4, Kind::kPlain},
      {"conteudo_personagens_jogaveis_get_atributo_dia_armadura", 5, Kind::kPlain},
      {"conteudo_personagens_jogaveis_get_atributo_dia_recarga_ataque", 6, Kind::kPlain},
      {"conteudo_personagens_jogaveis_get_atributo_dia_dano", 7, Kind::kPlain},
      {"conteudo_personagens_jogaveis_get_atributo_dia_numero_projeteis", 8, Kind::kPlain},
      {"conteudo_personagens_jogaveis_get_atributo_dia_velocidade_projeteis", 9, Kind::kPlain},
      {"conteudo_personagens_jogaveis_get_atributo_dia_area_ataque", 10, Kind::kPlain},
      {"conteudo_personagens_jogaveis_get_atributo_dia_duracao_armas", 11, Kind::kPlain},
      {"conteudo_personagens_jogaveis_get_atributo_dia_frequencia_criticos", 12, Kind::kPlain},
      {"conteudo_personagens_jogaveis_get_atributo_dia_area_coleta", 13, Kind::kPlain},
      {"conteudo_personagens_jogaveis_get_atributo_dia_ganho_pontos_de_bencao", 14, Kind::kPlain},
      {"conteudo_personagens_jogaveis_get_atributo_noite_vida", 15, Kind::kPlain},
      {"conteudo_personagens_jogaveis_get_atributo_noite_cura", 16, Kind::kPlain},
      {"conteudo_personagens_jogaveis_get_atributo_noite_velocidade_movimento", 17, Kind::kPlain},
      {"conteudo_personagens_jogaveis_get_atributo_noite_armadura", 18, Kind::kPlain},
      {"conteudo_personagens_jogaveis_get_atributo_noite_recarga_ataque", 19, Kind::kPlain},
      {"conteudo_personagens_jogaveis_get_atributo_noite_dano", 20, Kind::kPlain},
      {"conteudo_personagens_jogaveis_get_atributo_noite_numero_projeteis", 21, Kind::kPlain},
      {"conteudo_personagens_jogaveis_get_atributo_noite_velocidade_projeteis", 22, Kind::kPlain},
      {"conteudo_personagens_jogaveis_get_atributo_noite_area_ataque", 23, Kind::kPlain},
      {"conteudo_personagens_jogaveis_get_atributo_noite_duracao_armas", 24, Kind::kPlain},
      {"conteudo_personagens_jogaveis_get_atributo_noite_frequencia_criticos", 25, Kind::kPlain},
      {"conteudo_personagens_jogaveis_get_atributo_noite_area_coleta", 26, Kind::kPlain},
      {"conteudo_personagens_jogaveis_get_atributo_noite_ganho_pontos_de_bencao", 27, Kind::kPlain},
      // The healer data: the table's own array, which the healer's level
      // setter changes and stores back.
      {"conteudo_personagens_jogaveis_get_dados_benzedeira", 28, Kind::kPlain},
      {"conteudo_personagens_jogaveis_get_spr_dia_parado", 29, Kind::kBattleSprite},
      {"conteudo_personagens_jogaveis_get_spr_dia_andando", 30, Kind::kBattleSprite},
      {"conteudo_personagens_jogaveis_get_spr_dia_correndo", 31, Kind::kBattleSprite},
      {"conteudo_personagens_jogaveis_get_spr_dia_mask_dano", 32, Kind::kBattleSprite},
      {"conteudo_personagens_jogaveis_get_spr_dia_mask_movimento", 33, Kind::kBattleSprite},
      {"conteudo_personagens_jogaveis_get_spr_noite_parado", 34, Kind::kBattleSprite},
      {"conteudo_personagens_jogaveis_get_spr_noite_andando", 35, Kind::kBattleSprite},
      {"conteudo_personagens_jogaveis_get_spr_noite_correndo", 36, Kind::kBattleSprite},
      {"conteudo_personagens_jogaveis_get_spr_noite_mask_dano", 37, Kind::kBattleSprite},
      {"conteudo_personagens_jogaveis_get_spr_noite_mask_movimento", 38, Kind::kBattleSprite},
      {"conteudo_personagens_jogaveis_get_spr_acamp_parado", 39, Kind::kBattleSprite},
      {"conteudo_personagens_jogaveis_get_spr_acamp_andando", 40, Kind::kBattleSprite},
      {"conteudo_personagens_jogaveis_get_spr_acamp_correndo", 41, Kind::kBattleSprite},
      {"conteudo_personagens_jogaveis_get_spr_acamp_mask_movimento", 42, Kind::kBattleSprite},
      // The planning screen shows the day entry of all four, the night
      // avatar's too. The slot markers cross the periods of their sheet
      // titles: the day slot reads 44, the night slot 46, as the stored
      // content files pair them.
      {"conteudo_personagens_jogaveis_get_spr_dia_planejamento_avatar", 43, Kind::kBattleSpriteDay},
      {"conteudo_personagens_jogaveis_get_spr_dia_planejamento_identifica_slot", 44, Kind::kBattleSpriteDay},
      {"conteudo_personagens_jogaveis_get_spr_noite_planejamento_avatar", 45, Kind::kBattleSpriteDay},
      {"conteudo_personagens_jogaveis_get_spr_noite_planejamento_identifica_slot", 46,
       Kind::kBattleSpriteDay},
  };
};

}  // namespace

// Runs for its effect on the globals: code that calls one of these getters by its global name has
// to run after it. The second instance, the argument count and the arguments stay unnamed because
// nothing here reads them.
RValue& kzl_GlobalScript_scr_funcoes_get_personagens_jogaveis(CInstance* self, CInstance*, RValue& result,
                                                              int, RValue**) {
  // A local object, so the frame opens before the binding and closes when the function returns.
  QJStackFrame frame("kzl_GlobalScript_scr_funcoes_get_personagens_jogaveis", 1);
  // One call covers the whole list. The items script adds a second binding for its class getter,
  // which joins several columns; nothing is bound here outside the list.
  BindContentGetters<PersonagensJogaveisGetters>(self);
  // Handed back as the caller passed it in; the script sets no value of its own.
  return result;
}
