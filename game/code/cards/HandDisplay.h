// What the hand display's files share (not a script of the game): the
// holder's fields, the planning screen's neighbours the hand reads through
// the first instance of each object, the visible hand and the selection.
// cartas_em_maos_draw_init (ScrCartasEmMaosDrawInit.cpp) makes the holder's
// state; cartas_em_maos_draw lays out and draws the hand
// (ScrCartasEmMaosDraw.cpp) and runs its input steps (ScrCartasEmMaosInput.cpp).
#pragma once

#include "Files/Code/GameCodeApi.h"
#include "game/code/cards/HandRules.h"

namespace game_code {

// Focus ids of the planning screen that the hand reads or sets.
inline constexpr double kHandFocusNone = 0;
inline constexpr double kHandFocusHand = 13;
inline constexpr double kHandFocusOffer = 15;
inline constexpr double kHandFocusAccept = 17;
inline constexpr double kHandFocusDaySlot = 21, kHandFocusNightSlot = 22, kHandFocusSpecialSlot = 23;
inline constexpr double kHandFocusActivate = 24;
inline constexpr double kHandFocusPopupDay = 25, kHandFocusPopupNight = 26, kHandFocusPopupSpecial = 27;
inline constexpr double kHandFocusBackToBattle = 29;
inline constexpr double kHandNoInstance = -4;

// The holder's fields.
struct HandFields {
  static QJMemberName& Positions();       // cartas_em_maos_draw_position
  static QJMemberName& Slotted();         // cartas_encaixadas
  static QJMemberName& DragState();       // carta_selecionada_is_dragging
  static QJMemberName& Dragged();         // carta_in_dragging
  static QJMemberName& OffsetX();         // carta_selecionada_drag_offset_x
  static QJMemberName& OffsetY();         // carta_selecionada_drag_offset_y
  static QJMemberName& FinalX();          // carta_selecionada_drag_x_final
  static QJMemberName& FinalY();          // carta_selecionada_drag_y_final
  static QJMemberName& FinalAngle();      // carta_selecionada_drag_a_final
  static QJMemberName& FinalScale();      // carta_selecionada_drag_s_final
  static QJMemberName& InPopup();         // carta_selecionada_in_popup
  static QJMemberName& Discard();         // descartar_selecao_especial
  static QJMemberName& SelectFirst();     // carta_selecionar_primeira
  static QJMemberName& SelectLast();      // carta_selecionar_ultima
  static QJMemberName& SelectNext();      // carta_selecionar_proxima
  static QJMemberName& SelectPrevious();  // carta_selecionar_anterior
};

QJRValue HolderField(CInstance* holder, QJMemberName& name);
void SetHolderField(CInstance* holder, QJMemberName& name, const QJRValue& value);
// holder.method(arguments), with the holder as self.
void CallHolderMethod(CInstance* holder, CInstance* other, QJMemberName& name,
                      std::initializer_list<RValue*> arguments = {});

// The planning screen's objects the hand reaches, by name.
enum class Neighbour { kController, kSelectableKinds, kActivateButton, kPopup };
QJRValue NeighbourObject(CInstance* self, CInstance* other, Neighbour which);
QJRValue NeighbourField(CInstance* self, CInstance* other, Neighbour which, QJMemberName& name);
void SetNeighbourField(CInstance* self, CInstance* other, Neighbour which, QJMemberName& name,
                       const QJRValue& value);
// The controller's focus, botao_selecionado.
double Focus(CInstance* self, CInstance* other);
void SetFocus(CInstance* self, CInstance* other, double focus);
// The controller's check_block_pupup(instance): a popup of another instance is open.
bool BlockedByPopup(CInstance* self, CInstance* other, const QJRValue& instance);
// The selectable-kinds object's check_carta_pode_selecionar(card).
bool CardSelectable(CInstance* self, CInstance* other, const RValue& card);
// The controller's real slots: day, night, special.
QJRValue RealSlot(CInstance* self, CInstance* other, int which);
// slot.name and slot.name = value; slot.method(arguments).
QJRValue SlotField(const RValue& slot, QJMemberName& name);
void SetSlotField(const RValue& slot, QJMemberName& name, const QJRValue& value);
QJRValue CallSlot(CInstance* self, CInstance* other, const RValue& slot, QJMemberName& name,
                  std::initializer_list<RValue*> arguments = {});
QJMemberName& SlotCard();  // carta_encaixada

// cartas_em_maos[player] without the cards the holder lists as slotted and
// without cards that ended, in the hand's order.
QJRValue VisibleHand(CInstance* self, CInstance* other, CInstance* holder, int player);
// cartas_em_maos_selecionada[player].
double HandSelection(int player);
void SetHandSelection(int player, double selection);
// The player whose commands the screen reads, player_interacted.
int InteractingPlayer();
// ui_clicou_nesse_step = true: no other element acts on this step's input.
void ConsumeInput();

// A drag that ends without a slot: a slot still holding the dragged card
// from its hover gives it back, unless the holder lists the card as slotted
// (otherwise the card would sit in a slot and in the hand at once).
void ReleaseHoveredSlots(CInstance* self, CInstance* other, CInstance* holder, const RValue& card);

// One call of cartas_em_maos_draw: what its steps share.
struct HandCall {
  CInstance* holder = nullptr;
  CInstance* other = nullptr;
  int player = 0;     // P, whose hand is shown
  int commander = 0;  // p, whose commands are read
  QJRValue visible;   // V
  int n = 0;
  HandBand band;
  double top = 0;  // Y
  bool mobile = false;
  int selected = -1;     // the snapshot s
  bool snapped = false;  // a slot took the dragged card in this call
  bool slotted = false;  // the dragged card went into a slot in this call
};

// The input steps: navigation, hover and the focus check (they give the
// snapshot), then drag and drop and the special-card flag.
void HandNavigate(HandCall& call);
// With no card left to show the hand cannot take the focus, so from the
// second sub-step a navigation command with nothing focused goes to the
// button back to battle: a player without a mouse is never left with no
// way on.
void EmptyHandNavigate(const HandCall& call);
void HandDragAndDrop(HandCall& call);

// The position cache's entry i of the call's player: [card, x, y, scale, angle].
QJRValue HandCacheEntry(const HandCall& call, int i);

}  // namespace game_code
