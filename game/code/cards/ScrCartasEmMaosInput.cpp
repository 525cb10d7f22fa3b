// scr_cartas_em_maos, the hand's input inside cartas_em_maos_draw: the
// commands move the selection and hand the planning screen's focus to the
// neighbouring elements, confirm opens the two-step popup on the selected
// card, the mouse selects the card under it, and a press on the selected
// card that moves upwards drags it onto one of the three slots.
#include "Files/Code/GameCodeApi.h"
#include "game/code/cards/CardCalls.h"
#include "game/code/cards/Cards.h"
#include "game/code/cards/HandDisplay.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/WorldInstances.h"

using namespace game_code;

namespace {

QJBuiltin s_inputInCircle("point_in_circle");
QJBuiltinVariable s_inputMouseX("mouse_x");
QJBuiltinVariable s_inputMouseY("mouse_y");

QJMemberName s_inputConsumed("ui_clicou_nesse_step");
QJMemberName s_inputPaused("in_pause_any");
QJMemberName s_inputCommand("comando_check");
QJMemberName s_inputMouseOwner("comando_player_clicked");
QJMemberName s_inputOfferSelected("cartas_ofertadas_no_planejamento_selecionada");
QJMemberName s_inputSubStep("planejamento_subetapa");
QJMemberName s_inputMouseMoved("mouse_moveu");
QJMemberName s_inputSpecialChosen("carta_especial_selecionada");
QJMemberName s_inputPopupOf("em_popup_de");
QJMemberName s_inputPreSelected("carta_pre_selecionada");
QJMemberName s_inputId("id");
QJMemberName s_inputKind("tipo_de_carta");
QJMemberName s_inputMiddleX("x_meio"), s_inputMiddleY("y_meio"), s_inputRadius("raio");
QJMemberName s_inputSnapX("x_encaixe"), s_inputSnapY("y_encaixe"), s_inputSnap("encaixar_carta");

// The numbers are sent to comando_check as they stand, so they must keep these values, and 6 stays
// a gap because this code never asks for it.
enum InputCommand {
  kLeft = 0,
  kRight = 1,
  kUp = 2,
  kDown = 3,
  kConfirm = 4,
  kMouse = 5,
  kNext = 7,
  kPrevious = 8
};
enum InputMode { kHeld = 0, kPressed = 1, kReleased = 2 };

// Asks comando_check anew on each call, for this hand's commander; nothing is cached, so two tests
// of one command in a step are two calls.
bool Command(const HandCall& call, int command, int mode) {
  return CallGlobalWith(call.holder, call.other, s_inputCommand, double(call.commander), double(command),
                        double(mode))
      .asBool();
}

double SubStep(const HandCall& call) {
  return NeighbourField(call.holder, call.other, Neighbour::kController, s_inputSubStep).asReal();
}

QJRValue HolderId(const HandCall& call) { return HolderField(call.holder, s_inputId); }

void Discard(const HandCall& call) { CallHolderMethod(call.holder, call.other, HandFields::Discard()); }

// Left, right or up with nothing focused: from sub-step 1 on, the hand takes
// the focus at its first selectable card.
bool EnterHand(const HandCall& call) {
  // Sub-step 0 returns before the input is consumed, so the press is left untouched. Callers use
  // the result to tell whether the hand really took the focus.
  if (!(SubStep(call) > 0)) return false;
  ConsumeInput();
  CallHolderMethod(call.holder, call.other, HandFields::SelectFirst());
  SetFocus(call.holder, call.other, kHandFocusHand);
  return true;
}

// Moves the selection by running the holder's own method with the visible cards and their count.
// Discard comes after it, so it runs with the selection already moved.
void Step(const HandCall& call, QJMemberName& method) {
  QJRValue visible(call.visible), n(call.n);
  ConsumeInput();
  CallHolderMethod(call.holder, call.other, method, {&visible, &n});
  Discard(call);
}

// Confirm (or a click that did not become a drag) on the selected card opens
// the two-step popup with it and focuses where the card can go.
void OpenPopup(const HandCall& call) {
  CInstance* self = call.holder;
  CInstance* other = call.other;
  ConsumeInput();
  // The card is fetched before the selection is set to -1 below. The index is not checked here:
  // the caller must have made sure that the selection lies from 0 to n - 1.
  const QJRValue card(call.visible[int(HandSelection(call.player))]);
  SetNeighbourField(self, other, Neighbour::kPopup, s_inputPreSelected, card);
  SetNeighbourField(self, other, Neighbour::kController, s_inputPopupOf,
                    NeighbourField(self, other, Neighbour::kPopup, s_inputId));
  double focus;
  if (Equal(TargetVariable(card, s_inputKind), QJRValue(double(kCardSpecial)))) {
    focus = kHandFocusPopupSpecial;
  } else {
    // Slots 0 and 1 are the day and night slots. Both empty leaves the focus at none; only day
    // empty focuses day; a filled day slot focuses night, even if night is filled too.
    const bool dayEmpty = Equal(SlotField(RealSlot(self, other, 0), SlotCard()), QJRValue(kHandNoInstance));
    const bool nightEmpty = Equal(SlotField(RealSlot(self, other, 1), SlotCard()), QJRValue(kHandNoInstance));
    focus = dayEmpty && nightEmpty ? kHandFocusNone : dayEmpty ? kHandFocusPopupDay : kHandFocusPopupNight;
  }
  SetFocus(self, other, focus);
  SetHandSelection(call.player, -1);
  Discard(call);
}

// The commands, in their fixed order; each reads the focus anew.
void Commands(const HandCall& call) {
  CInstance* self = call.holder;
  CInstance* other = call.other;
  // The consumed flag is tested once, on entry, so a command handled below does not stop the later
  // ones. A left that enters the hand can be followed in the same step by a right that moves on to
  // the next card.
  if (Global(s_inputConsumed).asBool() || Global(s_inputPaused).asBool() ||
      BlockedByPopup(self, other, HolderId(call)))
    return;
  if (Command(call, kLeft, kPressed)) {
    const double focus = Focus(self, other);
    if (focus == kHandFocusNone) {
      if (EnterHand(call)) Discard(call);
    } else if (focus == kHandFocusHand) {
      Step(call, HandFields::SelectPrevious());
    }
  }
  if (Command(call, kRight, kPressed)) {
    const double focus = Focus(self, other);
    if (focus == kHandFocusNone) {
      if (EnterHand(call)) Discard(call);
    } else if (focus == kHandFocusHand) {
      Step(call, HandFields::SelectNext());
    }
  }
  if (Command(call, kUp, kPressed)) {
    const double focus = Focus(self, other);
    if (focus == kHandFocusNone) {
      EnterHand(call);
    } else if (focus == kHandFocusHand) {
      ConsumeInput();
      // Sub-step 0 sends the focus up to the offer, starting at its entry 0. In later sub-steps
      // the controller's special flag picks the special slot, and otherwise the position in the
      // hand decides between day and night.
      if (SubStep(call) == 0) {
        SetFocus(self, other, kHandFocusOffer);
        SetPlayerEntry(s_inputOfferSelected, QJRValue(call.player), QJRValue(0.0));
      } else if (NeighbourField(self, other, Neighbour::kController, s_inputSpecialChosen).asBool()) {
        SetFocus(self, other, kHandFocusSpecialSlot);
      } else {
        // Compares the selection with half the count, so it must run before the reset below. With
        // n = 5 the half is 2.5: cards 0 to 2 go to the day slot, 3 and 4 to the night slot. With
        // n = 4, card 2 still goes to day.
        SetFocus(self, other,
                 HandSelection(call.player) <= call.n / 2.0 ? kHandFocusDaySlot : kHandFocusNightSlot);
      }
      SetHandSelection(call.player, -1);
      Discard(call);
    }
  }
  // Both commands share one branch, so pressing them together acts once. Discard runs before the
  // focus is looked at, hence also when another element holds it.
  if (Command(call, kNext, kPressed) || Command(call, kDown, kPressed)) {
    Discard(call);
    const double focus = Focus(self, other);
    if (focus == kHandFocusNone) {
      EnterHand(call);
    } else if (focus == kHandFocusHand) {
      SetHandSelection(call.player, -1);
      SetFocus(self, other, SubStep(call) == 0 ? kHandFocusAccept : kHandFocusBackToBattle);
    }
  }
  if (Command(call, kPrevious, kPressed)) {
    Discard(call);
    const double focus = Focus(self, other);
    if (focus == kHandFocusNone) {
      EnterHand(call);
    } else if (focus == kHandFocusHand) {
      ConsumeInput();
      SetFocus(self, other, kHandFocusNone);
      SetHandSelection(call.player, -1);
    }
  }
  // Read after the commands above, which may have changed the selection. A drag state of 2 is kept
  // out below because letting go of a carried card belongs to HandDragAndDrop; state 1 is a press
  // that has not become a drag.
  const double selection = HandSelection(call.player);
  const double drag = HolderField(self, HandFields::DragState()).asReal();
  // A selection past the hand's end names no card to open, and without the
  // popup on the screen there is nothing to open.
  if (Focus(self, other) == kHandFocusHand && selection != -1 && selection < call.n && SubStep(call) != 0 &&
      !InstanceGone(NeighbourObject(self, other, Neighbour::kPopup)) && (drag == 0 || drag == 1) &&
      (Command(call, kConfirm, kPressed) || Command(call, kMouse, kReleased)))
    OpenPopup(call);
}

// The card under the mouse takes the selection, and the hand the focus.
void Hover(const HandCall& call) {
  CInstance* self = call.holder;
  CInstance* other = call.other;
  const double drag = HolderField(self, HandFields::DragState()).asReal();
  // In state 2 the selection is frozen, so a carried card stays the selected one while the mouse
  // passes over its neighbours.
  if (!(drag == 0 || drag == 1)) return;
  if (CallGlobalWith(self, other, s_inputMouseOwner).asReal() != call.commander) return;
  // A mouse at rest changes nothing; otherwise the card under it would take back the selection on
  // each step after a command had moved it.
  if (!NeighbourField(self, other, Neighbour::kController, s_inputMouseMoved).asBool()) return;
  if (BlockedByPopup(self, other, HolderId(call))) return;
  int h = HandHoverIndex(call.n, call.band, call.top, s_inputMouseX.Get(self).asReal(),
                         s_inputMouseY.Get(self).asReal());
  // A card that can't be selected counts as no card at all, so resting on it clears the selection.
  // The -1 test must come first, since h indexes the visible cards.
  if (h != -1 && !CardSelectable(self, other, call.visible[h])) h = -1;
  SetHandSelection(call.player, h);
  if (h == -1) {
    // Focus is given up only if the hand holds it; moving the mouse off the cards must not take it
    // from another element.
    if (Focus(self, other) == kHandFocusHand) SetFocus(self, other, kHandFocusNone);
  } else {
    SetFocus(self, other, kHandFocusHand);
  }
}

}  // namespace

namespace game_code {

void EmptyHandNavigate(const HandCall& call) {
  CInstance* self = call.holder;
  CInstance* other = call.other;
  if (!(SubStep(call) > 0) || Focus(self, other) != kHandFocusNone) return;
  if (Global(s_inputConsumed).asBool() || Global(s_inputPaused).asBool() ||
      BlockedByPopup(self, other, HolderId(call)))
    return;
  // The first pressed command in this order ends the loop, so several presses in one step move the
  // focus once. Confirm and mouse are left out, as there is no card for them to act on.
  for (const int command : {kLeft, kRight, kUp, kDown, kNext, kPrevious}) {
    if (!Command(call, command, kPressed)) continue;
    ConsumeInput();
    SetFocus(self, other, kHandFocusBackToBattle);
    return;
  }
}

// Must run before HandDragAndDrop, which works on the call.selected set here. Hover follows
// Commands, so a moved mouse has the last word on the selection. Only call.selected is cut to the
// hand's range: with n = 3 a stored selection of 3 gives -1 here but stays stored.
void HandNavigate(HandCall& call) {
  Commands(call);
  Hover(call);
  if (Focus(call.holder, call.other) != kHandFocusHand) SetHandSelection(call.player, -1);
  const double selection = HandSelection(call.player);
  // A selection left past the hand's end (cards went since) names no card.
  call.selected = selection >= 0 && selection < call.n ? int(selection) : -1;
}

// Runs the drag as a state kept on the holder between steps: 0 is idle, 1 a press on the selected
// card, 2 a card being carried. The blocks are tested in that order against the updated state, so
// one call can pass through several.
void HandDragAndDrop(HandCall& call) {
  CInstance* self = call.holder;
  CInstance* other = call.other;
  const int s = call.selected;
  // Taken at the start because the release block clears the field before ReleaseHoveredSlots needs
  // the old value.
  const QJRValue dragged = HolderField(self, HandFields::Dragged());
  double state = HolderField(self, HandFields::DragState()).asReal();
  // Changes the local copy and the holder's field together; the tests further down read the local
  // one.
  const auto setState = [&](double value) {
    state = value;
    SetHolderField(self, HandFields::DragState(), QJRValue(value));
  };
  if (s == -1 && state != 0) setState(0);
  call.snapped = false;
  const double mouseX = s_inputMouseX.Get(self).asReal(), mouseY = s_inputMouseY.Get(self).asReal();
  // Records the card's cached position and the mouse's distance from it. With the card at x 100
  // and the mouse at 130 the offset is 30, so a mouse at 150 later puts the card at 120. It
  // indexes by s, so s must not be -1.
  const auto grab = [&](double newState) {
    const QJRValue entry = HandCacheEntry(call, s);
    const double x = QJRValue(entry[1]).asReal(), y = QJRValue(entry[2]).asReal();
    SetHolderField(self, HandFields::FinalX(), QJRValue(x));
    SetHolderField(self, HandFields::FinalY(), QJRValue(y));
    setState(newState);
    SetHolderField(self, HandFields::Dragged(), QJRValue(call.visible[s]));
    SetHolderField(self, HandFields::OffsetX(), QJRValue(mouseX - x));
    SetHolderField(self, HandFields::OffsetY(), QJRValue(mouseY - y));
  };
  if (s != -1 && state == 0 && Command(call, kMouse, kHeld) && SubStep(call) != 0) grab(1);
  if (s != -1 && state == 1) {
    // Final position plus offset gives back the mouse position at the grab, so dx and dy are the
    // movement since then: 100 + 30 against a mouse at 142 gives 12.
    const double dx = mouseX - (HolderField(self, HandFields::FinalX()).asReal() +
                                HolderField(self, HandFields::OffsetX()).asReal());
    const double dy = mouseY - (HolderField(self, HandFields::FinalY()).asReal() +
                                HolderField(self, HandFields::OffsetY()).asReal());
    const PressMove move = HandPressMove(dx, dy, call.mobile);
    if (move == PressMove::kCancel) setState(0);
    // Grabbing again measures the offset from the present mouse position, so the carried card
    // starts from its cached place.
    if (move == PressMove::kDrag) grab(2);
  }
  if (s != -1 && state == 2) {
    SetHolderField(self, HandFields::FinalScale(), QJRValue(call.mobile ? 0.8 : 0.7));
    SetHolderField(self, HandFields::FinalAngle(), QJRValue(3.0));
    double finalX = mouseX - HolderField(self, HandFields::OffsetX()).asReal();
    double finalY = mouseY - HolderField(self, HandFields::OffsetY()).asReal();
    QJRValue card(call.visible[s]);
    const double scale = QJRValue(HandCacheEntry(call, s)[3]).asReal();
    // The slots are tested against the card's centre, not the mouse: a width of 200 at scale 0.5
    // adds 50 to x. It is worked out before the loop, so snapping to one slot doesn't shift the
    // test for the next.
    const double cx = finalX + kCardSurfaceWidth * scale / 2, cy = finalY + kCardSurfaceHeight * scale / 2;
    for (int which = 0; which < 3; ++which) {
      const QJRValue slot = RealSlot(self, other, which);
      const QJRValue held = SlotField(slot, SlotCard());
      const bool inside =
          CallWith(s_inputInCircle, self, other, cx, cy, CallSlot(self, other, slot, s_inputMiddleX),
                   CallSlot(self, other, slot, s_inputMiddleY), CallSlot(self, other, slot, s_inputRadius))
              .asBool();
      // A slot accepts the card if it is empty or already holds this same card; one holding
      // another card is passed over. A slot that holds this card but no longer has it inside is
      // emptied below.
      if (inside && (Equal(held, QJRValue(kHandNoInstance)) || Equal(held, card))) {
        finalX = CallSlot(self, other, slot, s_inputSnapX).asReal();
        finalY = CallSlot(self, other, slot, s_inputSnapY).asReal();
        SetHolderField(self, HandFields::FinalAngle(), QJRValue(1.0));
        SetHolderField(self, HandFields::FinalScale(), QJRValue(0.65));
        CallSlot(self, other, slot, s_inputSnap, {&card});
        call.snapped = true;
      } else if (Equal(held, card)) {
        SetSlotField(slot, SlotCard(), QJRValue(kHandNoInstance));
      }
    }
    SetHolderField(self, HandFields::FinalX(), QJRValue(finalX));
    SetHolderField(self, HandFields::FinalY(), QJRValue(finalY));
  }
  // With nothing selected this block runs on every call, not just on a release, and keeps the drag
  // fields cleared.
  if (s == -1 || Command(call, kMouse, kReleased)) {
    setState(0);
    SetHolderField(self, HandFields::Dragged(), QJRValue(kHandNoInstance));
    SetHandSelection(call.player, -1);
    if (s != -1 && call.snapped) {
      // The card is appended at index Length(list), so a list of two gets it at index 2. The
      // player's list is then put back into the outer array and that array into the holder's
      // field, inner one first.
      QJRValue lists = HolderField(self, HandFields::Slotted());
      QJRValue list(lists[call.player]);
      QJArraySet(list, Length(list), QJRValue(call.visible[s]));
      QJArraySet(lists, call.player, list);
      SetHolderField(self, HandFields::Slotted(), lists);
      call.slotted = true;
      SetFocus(self, other, kHandFocusHand);
      CallHolderMethod(self, other, HandFields::SelectFirst());
    } else {
      ReleaseHoveredSlots(self, other, self, dragged);
    }
  }
  // The controller's special flag follows the selected card, and holds
  // while the special slot is filled.
  if (s != -1 && SubStep(call) != 0)
    SetNeighbourField(
        self, other, Neighbour::kController, s_inputSpecialChosen,
        QJRValue(Equal(TargetVariable(call.visible[s], s_inputKind), QJRValue(double(kCardSpecial)))));
  // Tested last and without regard to the selection, so a filled slot 2 overrides the false that a
  // selected card of another kind has just written.
  if (!Equal(SlotField(RealSlot(self, other, 2), SlotCard()), QJRValue(kHandNoInstance)))
    SetNeighbourField(self, other, Neighbour::kController, s_inputSpecialChosen, QJRValue(true));
}

}  // namespace game_code
