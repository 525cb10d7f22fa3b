// Helpers the hand display's files share (not a script of the game).
#include "game/code/cards/HandDisplay.h"

#include <vector>

#include "game/code/cards/Cards.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/WorldInstances.h"

namespace {

QJMemberName s_handDisplayHands("cartas_em_maos");
QJMemberName s_handDisplaySelected("cartas_em_maos_selecionada");
QJMemberName s_handDisplayInteracted("player_interacted");
QJMemberName s_handDisplayConsumed("ui_clicou_nesse_step");
QJMemberName s_handDisplayFocus("botao_selecionado");
QJMemberName s_handDisplayBlock("check_block_pupup");
QJMemberName s_handDisplaySelectable("check_carta_pode_selecionar");
QJMemberName s_handDisplaySlotCard("carta_encaixada");
// Indexed by the `which` of RealSlot: 0 day, 1 night, 2 special. ReleaseHoveredSlots walks the
// same three, so a change of size must reach its loop too.
QJMemberName s_handDisplaySlots[3] = {QJMemberName("slot_carta_dia"), QJMemberName("slot_carta_noite"),
                                      QJMemberName("slot_carta_especial")};

// In the order of the Neighbour enum, because NeighbourObject uses the enum's value as the index
// here. A neighbour added to one must be added at the same place in the other.
const char* const kHandDisplayNeighbours[] = {
    "obj_planejamento_controller", "obj_planejamento_gerir_cartas_selecionadas",
    "obj_planejamento_botao_ativar_cartas", "obj_planejamento_selecionar_carta_em_duas_etapas"};

// The method is taken by value: the call wants a non-const pointer to it, and callers pass the
// temporary they have just read from a field. Arguments are passed by pointer, so they must
// outlive the call.
QJRValue CallMethodValue(CInstance* self, CInstance* other, QJRValue method,
                         std::initializer_list<RValue*> arguments) {
  std::vector<RValue*> pointers(arguments);
  QJRValue answer;
  QJKZL_CallMethod(self, other, answer, int(pointers.size()), &method, pointers.data());
  return answer;
}

bool ListsCard(const QJRValue& list, const RValue& card) {
  // An empty list never enters the loop and answers false, so a player with nothing slotted
  // filters no card out.
  for (int i = 0; i < game_code::Length(list); ++i)
    if (game_code::Equal(list[i], card)) return true;
  return false;
}

}  // namespace

namespace game_code {

// Each accessor builds its name on the first call, not at program start. Other files can therefore
// use the names without depending on the order in which static objects are initialised.
#define HAND_FIELD(function, text)   \
  QJMemberName& HandFields::function() { \
    static QJMemberName name(text);  \
    return name;                     \
  }
HAND_FIELD(Positions, "cartas_em_maos_draw_position")
HAND_FIELD(Slotted, "cartas_encaixadas")
HAND_FIELD(DragState, "carta_selecionada_is_dragging")
HAND_FIELD(Dragged, "carta_in_dragging")
HAND_FIELD(OffsetX, "carta_selecionada_drag_offset_x")
HAND_FIELD(OffsetY, "carta_selecionada_drag_offset_y")
HAND_FIELD(FinalX, "carta_selecionada_drag_x_final")
HAND_FIELD(FinalY, "carta_selecionada_drag_y_final")
HAND_FIELD(FinalAngle, "carta_selecionada_drag_a_final")
HAND_FIELD(FinalScale, "carta_selecionada_drag_s_final")
HAND_FIELD(InPopup, "carta_selecionada_in_popup")
HAND_FIELD(Discard, "descartar_selecao_especial")
HAND_FIELD(SelectFirst, "carta_selecionar_primeira")
HAND_FIELD(SelectLast, "carta_selecionar_ultima")
HAND_FIELD(SelectNext, "carta_selecionar_proxima")
HAND_FIELD(SelectPrevious, "carta_selecionar_anterior")
#undef HAND_FIELD

QJRValue HolderField(CInstance* holder, QJMemberName& name) { return QJMemberGet(AsObject(holder), name.Id()); }
void SetHolderField(CInstance* holder, QJMemberName& name, const QJRValue& value) {
  QJMemberSet(AsObject(holder), name.Id(), value);
}
void CallHolderMethod(CInstance* holder, CInstance* other, QJMemberName& name,
                      std::initializer_list<RValue*> arguments) {
  // The method runs with the holder as self, and its answer is dropped. Use CallMethodValue where
  // the answer matters.
  CallMethodValue(holder, other, HolderField(holder, name), arguments);
}

QJRValue NeighbourObject(CInstance* self, CInstance* other, Neighbour which) {
  return WorldAssetIndex(self, other, kHandDisplayNeighbours[int(which)]);
}
QJRValue NeighbourField(CInstance* self, CInstance* other, Neighbour which, QJMemberName& name) {
  // The target is the object's index, not an instance id, so callers need not know which instance
  // of the planning screen is present.
  return TargetVariable(NeighbourObject(self, other, which), name);
}
void SetNeighbourField(CInstance* self, CInstance* other, Neighbour which, QJMemberName& name,
                       const QJRValue& value) {
  SetTargetVariable(NeighbourObject(self, other, which), name, value);
}

double Focus(CInstance* self, CInstance* other) {
  return NeighbourField(self, other, Neighbour::kController, s_handDisplayFocus).asReal();
}
void SetFocus(CInstance* self, CInstance* other, double focus) {
  SetNeighbourField(self, other, Neighbour::kController, s_handDisplayFocus, QJRValue(focus));
}

bool BlockedByPopup(CInstance* self, CInstance* other, const QJRValue& instance) {
  // The argument list holds non-const pointers, so the const parameter is copied first.
  // CardSelectable does the same.
  QJRValue argument(instance);
  return CallMethodValue(self, other, NeighbourField(self, other, Neighbour::kController, s_handDisplayBlock),
                         {&argument})
      .asBool();
}

bool CardSelectable(CInstance* self, CInstance* other, const RValue& card) {
  QJRValue argument(card);
  return CallMethodValue(self, other,
                         NeighbourField(self, other, Neighbour::kSelectableKinds, s_handDisplaySelectable),
                         {&argument})
      .asBool();
}

QJRValue RealSlot(CInstance* self, CInstance* other, int which) {
  // `which` must be 0, 1 or 2; it goes straight into the array of names.
  return NeighbourField(self, other, Neighbour::kController, s_handDisplaySlots[which]);
}
QJRValue SlotField(const RValue& slot, QJMemberName& name) { return TargetVariable(slot, name); }
void SetSlotField(const RValue& slot, QJMemberName& name, const QJRValue& value) {
  SetTargetVariable(slot, name, value);
}
QJRValue CallSlot(CInstance* self, CInstance* other, const RValue& slot, QJMemberName& name,
                  std::initializer_list<RValue*> arguments) {
  return CallMethodValue(self, other, TargetVariable(slot, name), arguments);
}
QJMemberName& SlotCard() { return s_handDisplaySlotCard; }

QJRValue VisibleHand(CInstance* self, CInstance* other, CInstance* holder, int player) {
  // The list is only read here. Filtering builds a new array, so the player's real hand keeps its
  // slotted and ended cards.
  const QJRValue hand = PlayerEntry(s_handDisplayHands, QJRValue(player));
  const QJRValue slotted(HolderField(holder, HandFields::Slotted())[player]);
  QJRValue visible = NewArray(self, other, 0);
  int n = 0;
  for (int i = 0; i < Length(hand); ++i) {
    const QJRValue card(hand[i]);
    // Either reason hides the card: it already sits in a slot, or its instance has ended and its
    // fields can no longer be read.
    if (ListsCard(slotted, card) || InstanceGone(card)) continue;
    // n moves only when a card is kept, so the result has no holes. A hand [A, B, C] with B
    // slotted gives [A, C], where C is entry 1 although it is entry 2 of the hand; the two indexes
    // must not be mixed.
    QJArraySet(visible, n++, card);
  }
  return visible;
}

double HandSelection(int player) { return QJRValue(Global(s_handDisplaySelected)[player]).asReal(); }
void SetHandSelection(int player, double selection) {
  // Only this player's entry changes; the other players keep their selections.
  SetPlayerEntry(s_handDisplaySelected, QJRValue(player), QJRValue(selection));
}
int InteractingPlayer() { return Global(s_handDisplayInteracted).asInt32(); }
void ConsumeInput() { SetGlobal(s_handDisplayConsumed, QJRValue(true)); }

void ReleaseHoveredSlots(CInstance* self, CInstance* other, CInstance* holder, const RValue& card) {
  // An emptied slot holds this same value, so without this return a call with no card would match
  // every empty slot below.
  if (Equal(card, QJRValue(kHandNoInstance))) return;
  const QJRValue lists = HolderField(holder, HandFields::Slotted());
  // All players' lists are searched, not just the shown player's. A card listed for anyone is
  // truly slotted, and clearing its slot would lose it.
  for (int p = 0; p < Length(lists); ++p)
    if (ListsCard(QJRValue(lists[p]), card)) return;
  for (int which = 0; which < 3; ++which) {
    const QJRValue slot = RealSlot(self, other, which);
    // The slot's field can be read only while its instance exists, so this check comes before the
    // comparison.
    if (InstanceGone(slot)) continue;
    // The loop does not stop at a match: a card hovered over two slots is cleared from both. A
    // slot holding a different card is left as it is.
    if (Equal(SlotField(slot, s_handDisplaySlotCard), card))
      SetSlotField(slot, s_handDisplaySlotCard, QJRValue(kHandNoInstance));
  }
}

}  // namespace game_code
