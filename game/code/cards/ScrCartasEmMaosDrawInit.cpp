// scr_cartas_em_maos, the hand display's state: cartas_em_maos_draw_init
// gives the calling holder the position caches, the slotted lists and the
// drag state, and binds the four methods that move the keyboard and gamepad
// selection through the visible hand and the one that drops a pending drag.
// While the activation button shows, the selection methods give the focus to
// it instead: a slotted play waits there.
#include <algorithm>

#include "Files/Code/GameCodeApi.h"
#include "game/code/cards/Cards.h"
#include "game/code/cards/HandDisplay.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/WorldInstances.h"

using namespace game_code;

namespace {

QJMemberName s_initDrawX("draw_x");
QJMemberName s_initDrawY("draw_y");
QJMemberName s_initDrawScale("draw_scale");
QJMemberName s_initDrawRot("draw_rot");
QJMemberName s_initShown("aparecer");
QJMemberName s_initSubStep("planejamento_subetapa");

QJRValue FourEmptyLists(CInstance* self, CInstance* other) {
  QJRValue lists = NewArray(self, other, kCardPlayers);
  for (int p = 0; p < kCardPlayers; ++p) QJArraySet(lists, p, NewArray(self, other, 0));
  return lists;
}

void BindHolderMethod(CInstance* self, QJMemberName& name, PFUNC_QJC function) {
  QJRValue bound;
  QJSetScriptRef(&bound, function, AsObject(self));
  SetHolderField(self, name, bound);
}

// While the activation button shows, the selection goes and the button
// takes the focus.
bool GuardedByActivation(CInstance* self, CInstance* other) {
  if (!NeighbourField(self, other, Neighbour::kActivateButton, s_initShown).asBool()) return false;
  SetHandSelection(InteractingPlayer(), -1);
  SetFocus(self, other, kHandFocusActivate);
  return true;
}

// The search through the visible hand from its left end (forward) or its
// right end, by the holder's own methods.
void SelectFrom(CInstance* self, CInstance* other, bool forward) {
  const int p = InteractingPlayer();
  QJRValue visible = VisibleHand(self, other, self, p);
  QJRValue n(Length(visible));
  SetHandSelection(p, forward ? -1 : n.asReal());
  CallHolderMethod(self, other, forward ? HandFields::SelectNext() : HandFields::SelectPrevious(),
                   {&visible, &n});
}

}  // namespace

// carta_selecionar_primeira(): the first selectable card from the left.
RValue& kzl_Script_carta_selecionar_primeira(CInstance* self, CInstance* other, RValue& result, int,
                                             RValue**) {
  QJStackFrame frame("kzl_Script_carta_selecionar_primeira", 1);
  if (!GuardedByActivation(self, other)) SelectFrom(self, other, true);
  return ReturnUndefined(result);
}

// carta_selecionar_ultima(): the first selectable card from the right.
RValue& kzl_Script_carta_selecionar_ultima(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_Script_carta_selecionar_ultima", 1);
  if (!GuardedByActivation(self, other)) SelectFrom(self, other, false);
  return ReturnUndefined(result);
}

// carta_selecionar_proxima(cartas, n): the next selectable card to the
// right; past the end the focus goes to the accept button (sub-step 0) or to
// the button back to the battle.
RValue& kzl_Script_carta_selecionar_proxima(CInstance* self, CInstance* other, RValue& result, int argc,
                                            RValue** args) {
  QJStackFrame frame("kzl_Script_carta_selecionar_proxima", 1);
  if (GuardedByActivation(self, other)) return ReturnUndefined(result);
  const QJRValue cards(QJArgument(argc, args, 0));
  const double n = QJRValue(QJArgument(argc, args, 1)).asReal();
  const int p = InteractingPlayer();
  double selection = HandSelection(p);
  for (;;) {
    selection += 1;
    if (selection >= n) {
      selection = -1;
      const bool offer = Equal(NeighbourField(self, other, Neighbour::kController, s_initSubStep), QJRValue(0.0));
      SetFocus(self, other, offer ? kHandFocusAccept : kHandFocusBackToBattle);
      break;
    }
    if (CardSelectable(self, other, cards[int(selection)])) break;
  }
  SetHandSelection(p, selection);
  return ReturnUndefined(result);
}

// carta_selecionar_anterior(cartas, n): the next selectable card to the
// left, a selection past the end first brought back to the last card; past
// the first card nothing keeps the focus.
RValue& kzl_Script_carta_selecionar_anterior(CInstance* self, CInstance* other, RValue& result, int argc,
                                             RValue** args) {
  QJStackFrame frame("kzl_Script_carta_selecionar_anterior", 1);
  if (GuardedByActivation(self, other)) return ReturnUndefined(result);
  const QJRValue cards(QJArgument(argc, args, 0));
  const double n = QJRValue(QJArgument(argc, args, 1)).asReal();
  const int p = InteractingPlayer();
  double selection = HandSelection(p);
  for (;;) {
    selection = std::min(std::max(selection - 1, -1.0), n - 1);
    if (selection < 0) {
      SetFocus(self, other, kHandFocusNone);
      selection = -1;
      break;
    }
    if (CardSelectable(self, other, cards[int(selection)])) break;
  }
  SetHandSelection(p, selection);
  return ReturnUndefined(result);
}

// descartar_selecao_especial(): a pending press or drag is dropped.
RValue& kzl_Script_descartar_selecao_especial(CInstance* self, CInstance* other, RValue& result, int,
                                              RValue**) {
  QJStackFrame frame("kzl_Script_descartar_selecao_especial", 1);
  ReleaseHoveredSlots(self, other, self, HolderField(self, HandFields::Dragged()));
  SetHolderField(self, HandFields::DragState(), QJRValue(0.0));
  SetHolderField(self, HandFields::Dragged(), QJRValue(kHandNoInstance));
  return ReturnUndefined(result);
}

// cartas_em_maos_draw_init(): the calling instance becomes the hand's holder;
// every card in the room is marked as never drawn, so it enters the row
// afresh.
RValue& kzl_Script_cartas_em_maos_draw_init(CInstance* self, CInstance* other, RValue& result, int,
                                            RValue**) {
  QJStackFrame frame("kzl_Script_cartas_em_maos_draw_init", 1);
  SetHolderField(self, HandFields::Positions(), FourEmptyLists(self, other));
  frame.Line(2);
  WithInstances(self, other, QJRValue(kCardObject), [](CInstance* card, CInstance*) {
    for (QJMemberName* field : {&s_initDrawX, &s_initDrawY, &s_initDrawScale, &s_initDrawRot})
      QJMemberSet(AsObject(card), field->Id(), QJRValue(-1.0));
  });
  frame.Line(3);
  BindHolderMethod(self, HandFields::SelectFirst(), kzl_Script_carta_selecionar_primeira);
  BindHolderMethod(self, HandFields::SelectLast(), kzl_Script_carta_selecionar_ultima);
  BindHolderMethod(self, HandFields::SelectNext(), kzl_Script_carta_selecionar_proxima);
  BindHolderMethod(self, HandFields::SelectPrevious(), kzl_Script_carta_selecionar_anterior);
  SetHolderField(self, HandFields::Slotted(), FourEmptyLists(self, other));
  frame.Line(5);
  SetHolderField(self, HandFields::DragState(), QJRValue(0.0));
  SetHolderField(self, HandFields::Dragged(), QJRValue(kHandNoInstance));
  for (QJMemberName* field : {&HandFields::OffsetX(), &HandFields::OffsetY(), &HandFields::FinalX(),
                              &HandFields::FinalY(), &HandFields::FinalAngle()})
    SetHolderField(self, *field, QJRValue(0.0));
  SetHolderField(self, HandFields::FinalScale(), QJRValue(0.7));
  // The planning flow's readers look for a popup of the hand's own; the hand
  // has none, so the flag stays false.
  SetHolderField(self, HandFields::InPopup(), QJRValue(false));
  BindHolderMethod(self, HandFields::Discard(), kzl_Script_descartar_selecao_especial);
  return ReturnUndefined(result);
}
