// What the cards' files share (not a script of the game): the card object's
// number, its locations and kinds, the scripts one file calls in another,
// and reading, writing and calling a card's members by its instance id.
#pragma once

#include <initializer_list>

#include "Files/Code/GameCodeApi.h"

#define CARD_SCRIPT(name) \
  RValue& name(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)

// The card's methods, bound by its Create.
CARD_SCRIPT(kzl_Script_configurar_carta);
CARD_SCRIPT(kzl_Script_requer_mana);
CARD_SCRIPT(kzl_Script_requer_slot_arma);
CARD_SCRIPT(kzl_Script_requer_slot_item);
CARD_SCRIPT(kzl_Script_requer_slot_modificadores_bons);
CARD_SCRIPT(kzl_Script_requer_slot_modificadores_ruins);
CARD_SCRIPT(kzl_Script_ativar_carta);

// scr_carta_criar, scr_cartas_em_maos and scr_cartas_ofertadas_planejamento.
CARD_SCRIPT(kzl_Script_carta_criar_instancia);
CARD_SCRIPT(kzl_Script_carta_criar_para_oferta_planejamento);
CARD_SCRIPT(kzl_Script_carta_criar_para_mao);
CARD_SCRIPT(kzl_Script_cartas_em_maos_ordenar);
CARD_SCRIPT(kzl_Script_cartas_em_maos_add_inst);
CARD_SCRIPT(kzl_Script_cartas_ofertadas_no_planejamento_add_inst);
CARD_SCRIPT(kzl_Script_cartas_ofertadas_no_planejamento_sortear);
CARD_SCRIPT(kzl_Script_cartas_ofertadas_no_planejamento_limpar);

// scr_carta_draw, and the hand's display of scr_cartas_em_maos.
CARD_SCRIPT(kzl_Script_carta_draw);
CARD_SCRIPT(kzl_Script_carta_draw_class);
CARD_SCRIPT(kzl_Script_cartas_em_maos_draw_init);
CARD_SCRIPT(kzl_Script_cartas_em_maos_draw);

namespace game_code {

// obj_carta's index in the game data (pinned there).
inline constexpr double kCardObject = 51;
// The card's face surface.
inline constexpr double kCardSurfaceWidth = 605;
inline constexpr double kCardSurfaceHeight = 858;

// onde_esta_essa_carta.
inline constexpr double kCardNowhere = 0;
inline constexpr double kCardInHand = 1;
inline constexpr double kCardOffered = 2;

// tipo_de_carta: good kinds 0-4, bad kinds 5-7, the special card 8.
enum CardKind {
  kCardWeapon = 0,
  kCardWeaponMaxLevel = 1,
  kCardItem = 2,
  kCardGoodModifier = 3,
  kCardGoodEvent = 4,
  kCardItemLoss = 5,
  kCardBadModifier = 6,
  kCardBadEvent = 7,
  kCardSpecial = 8,
};
inline constexpr int kCardKinds = 9;
// The local players' entries of the per-player globals.
inline constexpr int kCardPlayers = 4;

// The pair [1k, 2k] of sprites first and first + 1 (the data pins each 1k
// variant with its 2k twin right after it).
QJRValue CardSpritePair(CInstance* self, CInstance* other, double first);
// A pair that names no sprite: nothing is drawn.
QJRValue CardNoSprite(CInstance* self, CInstance* other);
// The frame every card has.
inline constexpr double kCardFrameSprite = 272;

// card.name and card.name = value, for a card named by its instance id.
QJRValue CardGet(const RValue& card, QJMemberName& name);
void CardSet(const RValue& card, QJMemberName& name, const QJRValue& value);
// card.name(arguments): the method the card holds, with the card as self.
QJRValue CardCall(CInstance* self, CInstance* other, const RValue& card, QJMemberName& name,
                  std::initializer_list<RValue*> arguments = {});
// instance_exists(card).
bool CardExists(CInstance* self, CInstance* other, const RValue& card);
// The player's entry of a per-player global array (a copy sharing the array).
QJRValue PlayerEntry(QJMemberName& global, const RValue& player);
// lists = four empty arrays and selected = four -1 (no selection), one of
// each per local player.
void SetEmptyListsPerPlayer(CInstance* self, CInstance* other, QJMemberName& lists, QJMemberName& selected);
// global[player] = value.
void SetPlayerEntry(QJMemberName& global, const RValue& player, const QJRValue& value);

}  // namespace game_code
