// The hand on the planning screen with injected commands and mouse, its
// neighbours standing in as plain instances: the holder's state, the four
// selection methods, the command table, confirm opening the two-step popup,
// the hover, the drag into a slot and out of it, and the row's targets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Step/Step.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/WorldInstances.h"
#include "tests/game/code/cards/HandWorld.h"

namespace hand_display_test {
namespace {

using game_world::Show;
using hand_world::HandTest;

enum { kLeft = 0, kRight = 1, kUp = 2, kDown = 3, kConfirm = 4, kMouse = 5, kNext = 7, kPrevious = 8 };

class HandDisplay : public HandTest {
 protected:
  // A hand of kinds; kind 5 may not be picked.
  std::vector<QJRValue> MakeHand(std::initializer_list<double> kinds) {
    std::vector<QJRValue> cards;
    for (double kind : kinds) cards.push_back(AddCard(kind));
    UnselectableKinds() = {5};
    return cards;
  }
  static bool Consumed() { return game_world::Global("ui_clicou_nesse_step").asBool(); }
  static void ClearInput() {
    Held().clear();
    Pressed().clear();
    Released().clear();
    game_world::SetGlobal("ui_clicou_nesse_step", false);
  }
  QJRValue SlotCardOf(int slot) { return Field(slots[slot], "carta_encaixada"); }
  void SetSlotCard(int slot, const QJRValue& card) {
    QJMemberName name("carta_encaixada");
    game_code::SetTargetVariable(slots[slot], name, card);
  }
  void SetController(const char* name, const QJRValue& value) {
    QJMemberName member(name);
    game_code::SetTargetVariable(controller, member, value);
  }
  // Puts the centre of the dragged card on (x, y) of the room.
  void DragCentreTo(double x, double y) {
    const double scale = QJRValue(QJRValue(Cache()[int(Selection() < 0 ? 0 : Selection())])[3]).asReal();
    MouseX() = x - 605 * scale / 2 + HolderField("carta_selecionada_drag_offset_x").asReal();
    MouseY() = y - 858 * scale / 2 + HolderField("carta_selecionada_drag_offset_y").asReal();
  }
};

TEST_F(HandDisplay, InitGivesTheHolderItsStateAndMarksEveryCardUndrawn) {
  const QJRValue card = AddCard(0);
  game_world::Builtin("variable_instance_set", {card, "draw_x", 5.0});
  HolderMethodOnGlobal("cartas_em_maos_draw_init", {});
  EXPECT_EQ(Field(card, "draw_x").asReal(), -1);
  EXPECT_EQ(Show(HolderField("cartas_em_maos_draw_position")), "[[], [], [], []]");
  EXPECT_EQ(Show(HolderField("cartas_encaixadas")), "[[], [], [], []]");
  EXPECT_EQ(HolderField("carta_selecionada_is_dragging").asReal(), 0);
  EXPECT_EQ(HolderField("carta_in_dragging").asReal(), -4);
  EXPECT_EQ(HolderField("carta_selecionada_drag_s_final").asReal(), 0.7);
  EXPECT_EQ(HolderField("carta_selecionada_drag_a_final").asReal(), 0);
  EXPECT_FALSE(HolderField("carta_selecionada_in_popup").asBool());
}

TEST_F(HandDisplay, TheSelectionMethodsSkipCardsThatMayNotBePickedAndHandTheFocusOnAtTheEnds) {
  MakeHand({0, 5, 0, 0});
  const struct {
    const char* name;
    double subStep;
    double from;
    const char* method;
    bool withHand;
    double selection, focus;
  } cases[] = {
      {"first", 1, 2, "carta_selecionar_primeira", false, 0, 13},
      {"last", 1, -1, "carta_selecionar_ultima", false, 3, 13},
      {"next skips the bad card", 1, 0, "carta_selecionar_proxima", true, 2, 13},
      {"previous skips it back", 1, 2, "carta_selecionar_anterior", true, 0, 13},
      {"next past the end, slotting", 1, 3, "carta_selecionar_proxima", true, -1, 29},
      {"next past the end, offer", 0, 3, "carta_selecionar_proxima", true, -1, 17},
      {"previous past the start", 1, 0, "carta_selecionar_anterior", true, -1, 0},
      {"previous from beyond the end", 1, 9, "carta_selecionar_anterior", true, 3, 13},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetController("planejamento_subetapa", c.subStep);
    SetFocus(13);
    SetSelection(c.from);
    if (c.withHand) {
      HolderMethod(c.method, {game_world::Global("cartas_em_maos")[0], 4.0});
    } else {
      HolderMethod(c.method);
    }
    EXPECT_EQ(Selection(), c.selection);
    EXPECT_EQ(Focus(), c.focus);
  }
  // While the activation button shows, every method gives it the focus.
  game_world::Builtin("variable_instance_set", {button, "aparecer", true});
  for (const char* method : {"carta_selecionar_primeira", "carta_selecionar_ultima"}) {
    SetFocus(13);
    SetSelection(1);
    HolderMethod(method);
    EXPECT_EQ(Selection(), -1) << method;
    EXPECT_EQ(Focus(), 24) << method;
  }
  for (const char* method : {"carta_selecionar_proxima", "carta_selecionar_anterior"}) {
    SetFocus(13);
    SetSelection(1);
    HolderMethod(method, {game_world::Global("cartas_em_maos")[0], 4.0});
    EXPECT_EQ(Selection(), -1) << method;
    EXPECT_EQ(Focus(), 24) << method;
  }
}

TEST_F(HandDisplay, WithNothingToPickTheSearchesWalkOffTheEnds) {
  MakeHand({5, 5});
  for (const double subStep : {0.0, 1.0}) {
    SetController("planejamento_subetapa", subStep);
    SetFocus(13);
    HolderMethod("carta_selecionar_primeira");
    EXPECT_EQ(Selection(), -1);
    EXPECT_EQ(Focus(), subStep == 0 ? 17 : 29);
    SetFocus(13);
    HolderMethod("carta_selecionar_ultima");
    EXPECT_EQ(Selection(), -1);
    EXPECT_EQ(Focus(), 0);
  }
}

TEST_F(HandDisplay, CommandsMoveTheSelectionAndTheFocusByTheTable) {
  MakeHand({0, 0, 0, 0});
  const struct {
    const char* name;
    double subStep;
    double focus, selection;
    int command;
    bool special;
    double focusAfter, selectionAfter;
    bool consumed;
  } cases[] = {
      {"left enters the hand", 1, 0, -1, kLeft, false, 13, 0, true},
      {"right enters the hand", 1, 0, -1, kRight, false, 13, 0, true},
      {"up enters the hand", 1, 0, -1, kUp, false, 13, 0, true},
      {"left does not enter while offering", 0, 0, -1, kLeft, false, 0, -1, false},
      {"left moves left", 1, 13, 2, kLeft, false, 13, 1, true},
      {"right moves right", 1, 13, 2, kRight, false, 13, 3, true},
      {"right off the end", 1, 13, 3, kRight, false, 29, -1, true},
      {"up to the offer", 0, 13, 1, kUp, false, 15, -1, true},
      {"up to the day slot", 1, 13, 2, kUp, false, 21, -1, true},
      {"up to the night slot", 1, 13, 3, kUp, false, 22, -1, true},
      {"up to the special slot", 1, 13, 3, kUp, true, 23, -1, true},
      {"down leaves for the back button", 1, 13, 1, kDown, false, 29, -1, false},
      {"next leaves for the accept button", 0, 13, 1, kNext, false, 17, -1, false},
      {"previous leaves nothing focused", 1, 13, 1, kPrevious, false, 0, -1, true},
      {"next with nothing focused enters", 1, 0, -1, kNext, false, 13, 0, true},
      {"another element keeps its focus", 1, 24, -1, kLeft, false, 24, -1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClearInput();
    SetController("planejamento_subetapa", c.subStep);
    SetController("carta_especial_selecionada", c.special);
    SetFocus(c.focus);
    SetSelection(c.selection);
    Pressed() = {c.command};
    Draw();
    EXPECT_EQ(Focus(), c.focusAfter);
    EXPECT_EQ(Selection(), c.selectionAfter);
    EXPECT_EQ(Consumed(), c.consumed);
    if (c.command == kUp && c.focusAfter == 15) {
      EXPECT_EQ(QJRValue(game_world::Global("cartas_ofertadas_no_planejamento_selecionada")[0]).asReal(), 0);
    }
  }
  // Nothing acts on an input another element took, nor in a pause.
  for (const char* flag : {"ui_clicou_nesse_step", "in_pause_any"}) {
    ClearInput();
    game_world::SetGlobal(flag, true);
    SetFocus(13);
    SetSelection(1);
    Pressed() = {kRight};
    Draw();
    EXPECT_EQ(Selection(), 1) << flag;
    game_world::SetGlobal(flag, false);
  }
}

TEST_F(HandDisplay, ConfirmOpensThePopupFocusedWhereTheCardCanGo) {
  const std::vector<QJRValue> cards = MakeHand({8, 0});
  const QJRValue other = AddCard(0);
  const struct {
    const char* name;
    int card;
    bool dayFull, nightFull;
    int command, mode;
    double focus;
  } cases[] = {
      {"the special card", 0, false, false, kConfirm, 1, 27},
      {"both slots empty", 1, false, false, kConfirm, 1, 0},
      {"the day slot empty", 1, false, true, kConfirm, 1, 25},
      {"the day slot full", 1, true, false, kConfirm, 1, 26},
      {"a click", 1, true, true, kMouse, 2, 26},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClearInput();
    SetController("em_popup_de", -4.0);
    SetSlotCard(0, c.dayFull ? other : QJRValue(-4.0));
    SetSlotCard(1, c.nightFull ? other : QJRValue(-4.0));
    SetFocus(13);
    SetSelection(c.card);
    (c.mode == 1 ? Pressed() : Released()) = {c.command};
    Draw();
    EXPECT_EQ(Show(Field(popup, "carta_pre_selecionada")), Show(cards[c.card]));
    EXPECT_EQ(Show(Field(controller, "em_popup_de")), Show(Field(popup, "id")));
    EXPECT_EQ(Focus(), c.focus);
    EXPECT_EQ(Selection(), -1);
    EXPECT_TRUE(Consumed());
  }
  // While offering, confirm does nothing.
  ClearInput();
  SetController("em_popup_de", -4.0);
  game_world::Builtin("variable_instance_set", {popup, "carta_pre_selecionada", -4.0});
  SetController("planejamento_subetapa", 0.0);
  SetFocus(13);
  SetSelection(1);
  Pressed() = {kConfirm};
  Draw();
  EXPECT_EQ(Field(popup, "carta_pre_selecionada").asReal(), -4);
  EXPECT_EQ(Focus(), 13);
}

TEST_F(HandDisplay, TheMouseSelectsTheCardUnderItAndTakesTheFocus) {
  MakeHand({0, 5, 0, 0});
  SetController("mouse_moveu", true);
  // Four cards: the band from 410.525, 565.675 wide.
  MouseX() = 700;  // index 1, a card that may not be picked
  MouseY() = 1000;
  SetFocus(13);
  Draw();
  EXPECT_EQ(Selection(), -1);
  EXPECT_EQ(Focus(), 0);
  MouseX() = 900;  // index 2
  Draw();
  EXPECT_EQ(Selection(), 2);
  EXPECT_EQ(Focus(), 13);
  // Above the band: nothing, and the focus goes.
  MouseY() = 900;
  Draw();
  EXPECT_EQ(Selection(), -1);
  EXPECT_EQ(Focus(), 0);
  // Without a mouse move the hover leaves the selection alone.
  SetController("mouse_moveu", false);
  SetFocus(29);
  Draw();
  EXPECT_EQ(Focus(), 29);
}

TEST_F(HandDisplay, ACardDraggedUpIntoAFreeSlotIsSlottedAndOneDraggedOutIsGivenBack) {
  const std::vector<QJRValue> cards = MakeHand({0, 0, 0});
  SetController("mouse_moveu", true);
  MouseX() = 500;  // card 0
  MouseY() = 1000;
  Draw();
  ASSERT_EQ(Selection(), 0);
  SetController("mouse_moveu", false);
  // Pressed; a move of exactly 30 up starts nothing, 31 does.
  Held() = {kMouse};
  Draw();
  EXPECT_EQ(HolderField("carta_selecionada_is_dragging").asReal(), 1);
  EXPECT_EQ(Show(HolderField("carta_in_dragging")), Show(cards[0]));
  MouseY() = 970;
  Draw();
  EXPECT_EQ(HolderField("carta_selecionada_is_dragging").asReal(), 1);
  MouseY() = 969;
  Draw();
  EXPECT_EQ(HolderField("carta_selecionada_is_dragging").asReal(), 2);
  // Into the day slot's circle: the slot takes it and the card sits on the
  // snap point, tilted 1 degree at 0.65.
  DragCentreTo(500, 300);
  Draw();
  EXPECT_EQ(Show(SlotCardOf(0)), Show(cards[0]));
  EXPECT_EQ(HolderField("carta_selecionada_drag_x_final").asReal(), 450);
  EXPECT_EQ(HolderField("carta_selecionada_drag_y_final").asReal(), 200);
  EXPECT_EQ(HolderField("carta_selecionada_drag_a_final").asReal(), 1);
  EXPECT_EQ(HolderField("carta_selecionada_drag_s_final").asReal(), 0.65);
  // Out again: the slot gives it back.
  DragCentreTo(700, 300);
  Draw();
  EXPECT_EQ(SlotCardOf(0).asReal(), -4);
  EXPECT_EQ(HolderField("carta_selecionada_drag_s_final").asReal(), 0.7);
  // Over the night slot, which holds another card: not taken.
  SetSlotCard(1, cards[2]);
  DragCentreTo(900, 300);
  Draw();
  EXPECT_EQ(Show(SlotCardOf(1)), Show(cards[2]));
  // Released over the free special slot: slotted, out of the visible hand,
  // and the focus back on the hand's first card.
  DragCentreTo(1300, 300);
  Held().clear();
  Released() = {kMouse};
  Draw();
  EXPECT_EQ(Show(SlotCardOf(2)), Show(cards[0]));
  EXPECT_EQ(Show(QJRValue(HolderField("cartas_encaixadas")[0])), "[" + Show(cards[0]) + "]");
  EXPECT_EQ(HolderField("carta_selecionada_is_dragging").asReal(), 0);
  EXPECT_EQ(HolderField("carta_in_dragging").asReal(), -4);
  EXPECT_EQ(Focus(), 13);
  EXPECT_EQ(Selection(), 0);
  EXPECT_TRUE(Field(controller, "carta_especial_selecionada").asBool());
  ClearInput();
  Draw();
  EXPECT_EQ(game_code::Length(Cache()), 2);
}

TEST_F(HandDisplay, ADragEndedByNavigationOrAWrongMoveLeavesNoSlotHoldingTheCard) {
  const std::vector<QJRValue> cards = MakeHand({0, 0});
  SetController("mouse_moveu", true);
  MouseX() = 500;
  MouseY() = 1000;
  Draw();
  SetController("mouse_moveu", false);
  Held() = {kMouse};
  Draw();
  MouseY() = 900;
  Draw();
  ASSERT_EQ(HolderField("carta_selecionada_is_dragging").asReal(), 2);
  DragCentreTo(500, 300);
  Draw();
  ASSERT_EQ(Show(SlotCardOf(0)), Show(cards[0]));
  // The right command moves the selection on (the button let go without a
  // release this step, as when the window loses the mouse).
  Held().clear();
  Pressed() = {kRight};
  Draw();
  EXPECT_EQ(HolderField("carta_selecionada_is_dragging").asReal(), 0);
  EXPECT_EQ(SlotCardOf(0).asReal(), -4);
  EXPECT_EQ(Show(QJRValue(HolderField("cartas_encaixadas")[0])), "[]");

  // A sideways move cancels a press; the card stays.
  ClearInput();
  SetSelection(0);
  SetFocus(13);
  MouseX() = 500;
  MouseY() = 1000;
  Held() = {kMouse};
  Draw();
  ASSERT_EQ(HolderField("carta_selecionada_is_dragging").asReal(), 1);
  MouseX() = 531;
  Draw();
  EXPECT_EQ(HolderField("carta_selecionada_is_dragging").asReal(), 0);
}

TEST_F(HandDisplay, CardsGlideToTheirPlacesFromTheBandsBottomCentre) {
  const std::vector<QJRValue> cards = MakeHand({0, 0, 5, 0});
  // No time: the new cards stand where they enter, the middle of the band
  // four cards take.
  g_KZL_DeltaTime = 0;
  Draw();
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(Show(QJRValue(Cache()[i])), "[" + Show(cards[i]) + ", 693.3625, 1421.9, 0.55, 0]") << i;
  // A long frame: every card reaches its target; the one that may not be
  // picked sinks to Y + 350.
  g_KZL_DeltaTime = 100000000;
  Draw();
  const double xs[] = {410.525, 599.083, 787.642, 976.2};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const QJRValue entry(Cache()[i]);
    EXPECT_NEAR(QJRValue(entry[1]).asReal(), xs[i], 0.001);
    EXPECT_NEAR(QJRValue(entry[2]).asReal(), i == 2 ? 1300 : 1000, 1e-9);
    EXPECT_NEAR(QJRValue(entry[3]).asReal(), 0.55, 1e-12);
    EXPECT_NEAR(QJRValue(entry[4]).asReal(), 3, 1e-12);
    EXPECT_NEAR(Field(cards[i], "draw_x").asReal(), xs[i], 0.001);
  }
  // The selected card rises to Y - 250 at 0.7; the popup's card is not drawn.
  SetFocus(13);
  SetSelection(1);
  game_world::Builtin("variable_instance_set", {popup, "carta_pre_selecionada", cards[3]});
  for (const QJRValue& card : cards) game_world::Builtin("variable_instance_set", {card, "draw_scale", 0.6});
  Draw();
  EXPECT_NEAR(QJRValue(QJRValue(Cache()[1])[2]).asReal(), 700, 1e-9);
  EXPECT_NEAR(QJRValue(QJRValue(Cache()[1])[3]).asReal(), 0.7, 1e-12);
  // Drawing keeps the pose in the card: every card but the popup's.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Field(cards[i], "draw_scale").asReal() == 0.6, i == 3) << i;
}

TEST_F(HandDisplay, CardsThatEndedOrSitInASlotAreNotShown) {
  const std::vector<QJRValue> cards = MakeHand({0, 0, 0});
  game_world::Builtin("instance_destroy", {cards[1]});
  QJRValue slotted = HolderField("cartas_encaixadas");
  QJArraySet(slotted, 0, game_world::Array({cards[2]}));
  SetHolderField("cartas_encaixadas", slotted);
  Draw();
  EXPECT_EQ(game_code::Length(Cache()), 1);
  EXPECT_EQ(Show(QJRValue(QJRValue(Cache()[0])[0])), Show(cards[0]));
  // With every card slotted nothing is drawn and the hand takes no card
  // input: a navigation command with nothing focused goes to the button back
  // to battle (29), so a player without a mouse can still move on.
  QJArraySet(slotted, 0, game_world::Array({cards[0], cards[2]}));
  SetHolderField("cartas_encaixadas", slotted);
  game_world::TakeCalls();
  SetFocus(0);
  Pressed() = {kLeft};
  Draw();
  EXPECT_EQ(Focus(), 29);
  EXPECT_EQ(hand_world::Only(game_world::TakeCalls(), {"draw_surface_ext"}).size(), 0u);
}

}  // namespace
}  // namespace hand_display_test
