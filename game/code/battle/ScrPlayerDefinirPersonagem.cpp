// scr_player_definir_personagem: which playable character each local player
// has (personagem_jogador, saved at once when chosen), the characters made
// from its row for a period of the day, and where each player's day and
// night characters are found (instance_players[player][0 day, 1 night]).
#include <string>

#include "Files/Code/GameCodeApi.h"
#include "game/code/battle/Battle.h"
#include "game/code/presentation/Presentation.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

// Both per-player arrays are built with this many entries, so player numbers 0 to 3 have a slot
// from the start.
constexpr int kDefinirPlayers = 4;

QJBuiltin s_definirCreateLayer("instance_create_layer");

QJMemberName s_definirPersonagemJogador("personagem_jogador");
QJMemberName s_definirInstancePlayers("instance_players");
QJMemberName s_definirSavingAtual("saving_atual");
QJMemberName s_definirSaveGame("save_game");
QJMemberName s_definirTextureSize("ram_texture_size");
QJMemberName s_definirX("x");
QJMemberName s_definirY("y");
QJMemberName s_definirMaskIndex("mask_index");
QJMemberName s_definirPlayerN("player_n");
QJMemberName s_definirPeriodo("periodo_do_dia");
QJMemberName s_definirVida("vida");
QJMemberName s_definirSprParado("spr_parado");
QJMemberName s_definirSprMaskDano("spr_mask_dano");

QJMemberName s_definirDefinirName("player_personagem_jogavel_definir");
QJMemberName s_definirCriarName("player_criar_instancia");
QJMemberName s_definirGetName("player_get_instancia");

// A character variable and the getters of its day and night columns (the
// camp reads the day ones).
struct RowColumn {
  // The variable written on the character. The two names after it are global functions, called
  // with the character's id; where day and night do not differ, both hold the same getter.
  QJMemberName variable;
  QJMemberName day;
  QJMemberName night;
};
// Joins two adjacent string literals, so ROW_GETTER("id") becomes
// "conteudo_personagens_jogaveis_get_id". The argument must therefore be a literal, not a
// variable.
#define ROW_GETTER(part) QJMemberName("conteudo_personagens_jogaveis_get_" part)
// The position of vida_base matters: player_criar_instancia reads entry 2 of this table by index
// to fill vida. Inserting a row before it would give vida another column's value.
RowColumn s_definirIdColumns[] = {
    {QJMemberName("personagem_id"), ROW_GETTER("id"), ROW_GETTER("id")},
    {QJMemberName("nome"), ROW_GETTER("nome"), ROW_GETTER("nome")},
    {QJMemberName("vida_base"), ROW_GETTER("atributo_dia_vida"), ROW_GETTER("atributo_noite_vida")},
};
// Written after vida, in this order.
RowColumn s_definirAttributeColumns[] = {
    {QJMemberName("cura_base"), ROW_GETTER("atributo_dia_cura"), ROW_GETTER("atributo_noite_cura")},
    {QJMemberName("armadura_base"), ROW_GETTER("atributo_dia_armadura"),
     ROW_GETTER("atributo_noite_armadura")},
    {QJMemberName("velocidade_base"), ROW_GETTER("atributo_dia_velocidade_movimento"),
     ROW_GETTER("atributo_noite_velocidade_movimento")},
    {QJMemberName("recarga_ataque_mult_bonus_personagem"), ROW_GETTER("atributo_dia_recarga_ataque"),
     ROW_GETTER("atributo_noite_recarga_ataque")},
    {QJMemberName("dano_mult_bonus_personagem"), ROW_GETTER("atributo_dia_dano"),
     ROW_GETTER("atributo_noite_dano")},
    {QJMemberName("numero_projeteis_bonus_personagem"), ROW_GETTER("atributo_dia_numero_projeteis"),
     ROW_GETTER("atributo_noite_numero_projeteis")},
    {QJMemberName("velocidade_projeteis_mult_bonus_personagem"),
     ROW_GETTER("atributo_dia_velocidade_projeteis"), ROW_GETTER("atributo_noite_velocidade_projeteis")},
    {QJMemberName("duracao_armas_mult_bonus_personagem"), ROW_GETTER("atributo_dia_duracao_armas"),
     ROW_GETTER("atributo_noite_duracao_armas")},
    {QJMemberName("chance_critico_bonus_personagem"), ROW_GETTER("atributo_dia_frequencia_criticos"),
     ROW_GETTER("atributo_noite_frequencia_criticos")},
    {QJMemberName("area_ataques_mult_bonus_personagem"), ROW_GETTER("atributo_dia_area_ataque"),
     ROW_GETTER("atributo_noite_area_ataque")},
    {QJMemberName("area_de_coleta_mult_bonus_personagem"), ROW_GETTER("atributo_dia_area_coleta"),
     ROW_GETTER("atributo_noite_area_coleta")},
    {QJMemberName("atributos_benzedeira"), ROW_GETTER("dados_benzedeira"), ROW_GETTER("dados_benzedeira")},
};

// A sprite set and its getters by day, by night and in the camp. The camp
// has no damage mask of its own: its movement mask serves for both.
struct SpriteColumn {
  // A pointer, because the five variable names are objects of their own: spr_parado and
  // spr_mask_dano are also read back after the sprites are written, through the same objects.
  QJMemberName* variable;
  QJMemberName day;
  QJMemberName night;
  QJMemberName camp;
};
QJMemberName s_definirSprAndando("spr_andando");
QJMemberName s_definirSprCorrendo("spr_correndo");
QJMemberName s_definirSprMaskMovimento("spr_mask_movimento");
SpriteColumn s_definirSpriteColumns[] = {
    {&s_definirSprParado, ROW_GETTER("spr_dia_parado"), ROW_GETTER("spr_noite_parado"),
     ROW_GETTER("spr_acamp_parado")},
    {&s_definirSprAndando, ROW_GETTER("spr_dia_andando"), ROW_GETTER("spr_noite_andando"),
     ROW_GETTER("spr_acamp_andando")},
    {&s_definirSprCorrendo, ROW_GETTER("spr_dia_correndo"), ROW_GETTER("spr_noite_correndo"),
     ROW_GETTER("spr_acamp_correndo")},
    {&s_definirSprMaskDano, ROW_GETTER("spr_dia_mask_dano"), ROW_GETTER("spr_noite_mask_dano"),
     ROW_GETTER("spr_acamp_mask_movimento")},
    {&s_definirSprMaskMovimento, ROW_GETTER("spr_dia_mask_movimento"), ROW_GETTER("spr_noite_mask_movimento"),
     ROW_GETTER("spr_acamp_mask_movimento")},
};
#undef ROW_GETTER

// kOther covers every value that is not one of the three known texts. player_criar_instancia makes
// nothing for it.
enum class Periodo { kDia, kNoite, kAcampamento, kOther };

// The kind is checked before the text is read, and the comparison is exact: "Noite" gives kNoite,
// while "noite", a number or undefined gives kOther.
Periodo PeriodoOf(const RValue& value) {
  if (value.Kind() != VALUE_STRING) return Periodo::kOther;
  const std::string text = RValue_StringText(&value);
  if (text == "Dia") return Periodo::kDia;
  if (text == "Acampamento") return Periodo::kAcampamento;
  if (text == "Noite") return Periodo::kNoite;
  return Periodo::kOther;
}

// Calls one getter for one character id. The id is a non-const reference because arguments are
// handed over as pointers to values.
QJRValue RowValue(CInstance* self, CInstance* other, QJMemberName& getter, QJRValue& id) {
  return CallGlobal(self, other, getter, {&id});
}

// Where characters appear: the marker's place. A room without the marker
// cannot place them, which is a fault of the room's data.
void MarkerPlace(CInstance* self, CInstance* other, QJRValue& x, QJRValue& y) {
  // The marker is looked up again on each call, so the place follows the marker of the room that
  // is current at that moment. The position comes back through x and y, which are written only
  // when a marker is found.
  QJObjectBase* marker = BattleInstance(self, other, QJRValue(kBattleMarkerObject));
  if (marker == nullptr) {
    QJError("player_criar_instancia: no instance of object %d marks where characters appear",
            static_cast<int>(kBattleMarkerObject));
    return;
  }
  x = QJMemberGet(marker, s_definirX.Id());
  y = QJMemberGet(marker, s_definirY.Id());
}

// Puts one instance into instance_players[player][slot] and leaves the other slot of the pair as
// it was. The change is written back at each level, pair into players and players into the global,
// so it does not depend on whether reading an array gives a copy or the same array. For player 1
// at night the entry is [1][1].
void StoreInstance(int player, int slot, const QJRValue& instance) {
  QJRValue players = Global(s_definirInstancePlayers);
  QJRValue pair(players[player]);
  QJArraySet(pair, slot, instance);
  QJArraySet(players, player, pair);
  SetGlobal(s_definirInstancePlayers, players);
}

}  // namespace

// Argument 0 is the player number and argument 1 the character's id. Only the choice is changed:
// characters that already exist keep their values, and the new id takes effect when
// player_criar_instancia next runs for that player.
RValue& kzl_Script_player_personagem_jogavel_definir(CInstance* self, CInstance* other, RValue& result,
                                                     int argc, RValue** args) {
  QJStackFrame frame("kzl_Script_player_personagem_jogavel_definir", 1);
  QJRValue characters = Global(s_definirPersonagemJogador);
  QJArraySet(characters, QJRValue(QJArgument(argc, args, 0)).asInt32(), QJArgument(argc, args, 1));
  SetGlobal(s_definirPersonagemJogador, characters);
  frame.Line(2);
  // The save comes after personagem_jogador has been written back, so save_game already finds the
  // new choice in the global. It is given the current value of saving_atual.
  QJRValue file = Global(s_definirSavingAtual);
  CallGlobal(self, other, s_definirSaveGame, {&file});
  return ReturnUndefined(result);
}

// Makes the character of player (argument 0) for a period (argument 1) in four stages: create the
// instance at the marker, copy the row's values onto it, start its sprites and collision mask,
// then record it in instance_players. The later stages read variables written by the earlier ones,
// so their order has to be kept. The instance is also the return value.
RValue& kzl_Script_player_criar_instancia(CInstance* self, CInstance* other, RValue& result, int argc,
                                          RValue** args) {
  QJStackFrame frame("kzl_Script_player_criar_instancia", 1);
  const QJRValue player(QJArgument(argc, args, 0));
  const Periodo periodo = PeriodoOf(QJArgument(argc, args, 1));
  // An unknown period leaves here with undefined, before the marker is looked up or anything is
  // created.
  if (periodo == Periodo::kOther) return ReturnUndefined(result);
  // From here on the camp counts as day except where periodo is tested again: for the object to
  // create and for the sprite getters.
  const bool night = periodo == Periodo::kNoite;
  frame.Line(2);
  QJRValue x, y;
  MarkerPlace(self, other, x, y);
  QJRValue layer("Player");
  QJRValue object(periodo == Periodo::kAcampamento ? kBattleCampCharacterObject : kBattleCharacterObject);
  QJRValue instance = Call(s_definirCreateLayer, self, other, {&x, &y, &layer, &object});
  // The created instance is needed as an object to set members on it. If it cannot be resolved,
  // the creation's answer is returned as it is and instance_players keeps its previous entry.
  QJObjectBase* character = BattleInstance(self, other, instance);
  if (character == nullptr) return Return(result, instance);
  CInstance* made = AsInstance(character);

  frame.Line(3);
  // The id is the one chosen for this player, "PE000" until player_personagem_jogavel_definir has
  // stored another. Every getter below is called with it.
  const QJRValue players = Global(s_definirPersonagemJogador);
  const int playerIndex = player.asInt32();
  QJRValue id(players[playerIndex]);
  QJMemberSet(character, s_definirPlayerN.Id(), player);
  // A camp character is marked "Dia" too, so code reading periodo_do_dia from a character made
  // here meets two values, not three.
  QJMemberSet(character, s_definirPeriodo.Id(), QJRValue(night ? "Noite" : "Dia"));
  for (RowColumn& column : s_definirIdColumns)
    QJMemberSet(character, column.variable.Id(),
                RowValue(self, other, night ? column.night : column.day, id));
  // Current life starts at the full base life. It is read back from vida_base, which the loop
  // above has just written, so this line cannot move before that loop.
  QJMemberSet(character, s_definirVida.Id(), QJMemberGet(character, s_definirIdColumns[2].variable.Id()));
  for (RowColumn& column : s_definirAttributeColumns)
    QJMemberSet(character, column.variable.Id(),
                RowValue(self, other, night ? column.night : column.day, id));
  for (SpriteColumn& column : s_definirSpriteColumns) {
    // Night is tested first, then the camp, and day is what remains. In the camp spr_mask_dano and
    // spr_mask_movimento both come from the getter spr_acamp_mask_movimento.
    QJMemberName& getter = night ? column.night : periodo == Periodo::kAcampamento ? column.camp : column.day;
    QJMemberSet(character, column.variable->Id(), RowValue(self, other, getter, id));
  }

  frame.Line(4);
  // sprite_peleja_init takes the idle sprites just stored in spr_parado, so it has to follow the
  // sprite loop. The new character is passed as both self and other, which makes the call act on
  // it and not on the caller.
  QJRValue parado = QJMemberGet(character, s_definirSprParado.Id());
  QJRValue ignored;
  RValue* initArguments[] = {&parado};
  kzl_Script_sprite_peleja_init(made, made, ignored, 1, initArguments);
  // spr_mask_dano is nested: the first index is the period, the second the texture size. At night
  // with ram_texture_size 2 the mask is spr_mask_dano[1][2]; by day or in the camp it would be
  // spr_mask_dano[0][2].
  const QJRValue masks = QJMemberGet(character, s_definirSprMaskDano.Id());
  const QJRValue variants(masks[night ? 1 : 0]);
  QJMemberSet(character, s_definirMaskIndex.Id(), variants[Global(s_definirTextureSize).asInt32()]);

  frame.Line(5);
  // The camp shares slot 0 with the day, so a camp character replaces the day entry of the same
  // player and player_get_instancia then returns it for "Dia".
  StoreInstance(playerIndex, night ? 1 : 0, instance);
  return Return(result, instance);
}

// Reads the entry that player_criar_instancia stored for player (argument 0) and creates nothing.
// Only the exact text "Noite" selects slot 1; any other period, the camp included, reads slot 0.
// The answer is kBattleNoone while no character has been stored there.
RValue& kzl_Script_player_get_instancia(CInstance*, CInstance*, RValue& result, int argc, RValue** args) {
  QJStackFrame frame("kzl_Script_player_get_instancia", 1);
  const RValue& periodo = QJArgument(argc, args, 1);
  const bool night = periodo.Kind() == VALUE_STRING && std::string(RValue_StringText(&periodo)) == "Noite";
  const QJRValue players = Global(s_definirInstancePlayers);
  const QJRValue pair(players[QJRValue(QJArgument(argc, args, 0)).asInt32()]);
  return Return(result, pair[night ? 1 : 0]);
}

// Sets the starting state and binds the three functions. Both globals have to exist before one of
// those functions runs, since they index straight into the arrays. Running it again would reset
// every choice to "PE000" and forget the stored instances.
RValue& kzl_GlobalScript_scr_player_definir_personagem(CInstance* self, CInstance* other, RValue& result, int,
                                                       RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_player_definir_personagem", 1);
  QJRValue characters = NewArray(self, other, kDefinirPlayers);
  QJRValue instances = NewArray(self, other, kDefinirPlayers);
  for (int i = 0; i < kDefinirPlayers; ++i) {
    QJArraySet(characters, i, QJRValue("PE000"));
    // A new pair is made in each pass so that every player has one of their own, not one array
    // placed in four entries.
    QJRValue pair = NewArray(self, other, 2);
    QJArraySet(pair, 0, QJRValue(kBattleNoone));
    QJArraySet(pair, 1, QJRValue(kBattleNoone));
    QJArraySet(instances, i, pair);
  }
  SetGlobal(s_definirPersonagemJogador, characters);
  SetGlobal(s_definirInstancePlayers, instances);
  BindGlobalFunction(self, s_definirDefinirName, kzl_Script_player_personagem_jogavel_definir);
  BindGlobalFunction(self, s_definirCriarName, kzl_Script_player_criar_instancia);
  BindGlobalFunction(self, s_definirGetName, kzl_Script_player_get_instancia);
  return result;
}
