/*
 * Feeds made-up key, mouse and wheel input through a step start and then the keyboard or mouse
 * dispatch, and checks which events each instance got and in what order. A trace line reads type,
 * then subtype: 5 is a held key, 9 a press, 10 a release and 6 the mouse. Input given to m_source
 * counts only once IO_Start_Step has taken it into the step state, so the step helpers call the
 * handler after it.
 */
#include <SDL2/SDL_scancode.h>

#include "Files/Graphics/DesktopWindow.h"
#include "Files/IO/InputState.h"
#include "Files/Input/InputDispatch.h"
#include "Files/Input/InputStep.h"
#include "Files/RoomDraw/GuiView.h"
#include "tests/Files/Input/InputTestSupport.h"

namespace input_test {
namespace {

using Lines = std::vector<std::string>;

class KeyboardDispatch : public InputGame {
 protected:
  Lines KeyboardStep() {
    IO_Start_Step();
    HandleKeyboard();
    return TakeTrace();
  }
};

TEST_F(KeyboardDispatch, WithNoKeyHeldEachTypeSendsItsNoKeySubtype) {
  CInstance* listener = Add(kListener, 0, 0);
  for (int step = 0; step < 2; ++step)
    EXPECT_EQ(LinesOf(KeyboardStep(), listener), (Lines{"5,0", "9,0", "10,0"}));
}

TEST_F(KeyboardDispatch, KeyPressedAndReleasedBetweenStepsSendsItsOwnEventsThenAnyKey) {
  CInstance* listener = Add(kListener, 0, 0);
  m_source.Press(SDL_SCANCODE_A, 'a', "a");
  m_source.KeyUp(SDL_SCANCODE_A, 'a');
  // Both changes land before the step start, yet key 65 counts as held, pressed and released in
  // that one step. The any-key subtype 1 follows for the same three types.
  EXPECT_EQ(LinesOf(KeyboardStep(), listener), (Lines{"5,65", "9,65", "10,65", "5,1", "9,1", "10,1"}));
}

TEST_F(KeyboardDispatch, HeldKeyAbove128SendsOnlyTheAnyKeySubtype) {
  CInstance* listener = Add(kListener, 0, 0);
  m_source.KeyDown(SDL_SCANCODE_SEMICOLON);  // key 186
  // This step takes in the press and its trace is dropped, so the next one shows a key that is
  // merely held: 9,0 and 10,0 because nothing was pressed or released.
  KeyboardStep();
  ASSERT_TRUE(IO_Key_Down(186));
  EXPECT_EQ(LinesOf(KeyboardStep(), listener), (Lines{"5,1", "9,0", "10,0"}));
}

TEST_F(KeyboardDispatch, KeysBelow8RaiseNoEventsOfTheirOwn) {
  CInstance* listener = Add(kListener, 0, 0);
  // Set straight into the step state, without a step start. Key 1 does not even count as any key:
  // the walk still reports 5,0.
  IO_Key_Set_Down(1, true);
  HandleKeyboard();
  EXPECT_EQ(LinesOf(TakeTrace(), listener), (Lines{"5,0", "9,0", "10,0"}));
}

TEST_F(KeyboardDispatch, InstanceMadeByAKeyboardEventGetsNothingInThatWalk) {
  Add(kSpawner, 0, 0);
  const Lines trace = KeyboardStep();
  ASSERT_EQ(m_room->m_Active.count(), 2);
  CInstance* made = m_room->m_Active.last();
  // Each type has a walk of its own. The new instance misses type 5, during which it was made, but
  // the walks for 9 and 10 start later and include it.
  EXPECT_EQ(LinesOf(trace, made), (Lines{"9,0", "10,0"}));
}

TEST_F(KeyboardDispatch, ExcludedInstancesGetNothing) {
  CInstance* marked = Add(kListener, 0, 0);
  CInstance* deactivated = Add(kListener, 0, 0);
  CInstance* destroyed = Add(kListener, 0, 0);
  marked->i_flags |= INSTANCE_MARKED;
  deactivated->i_flags |= INSTANCE_DEACTIVATED;
  destroyed->i_flags |= INSTANCE_DESTROYED;
  EXPECT_EQ(KeyboardStep(), Lines{});
  marked->i_flags &= ~uint32_t(INSTANCE_MARKED);
  deactivated->i_flags &= ~uint32_t(INSTANCE_DEACTIVATED);
  destroyed->i_flags &= ~uint32_t(INSTANCE_DESTROYED);
}

TEST_F(KeyboardDispatch, NothingWhileTheOverlayHasTheKeyboard) {
  Add(kListener, 0, 0);
  Input_OverlayFocus().keyboard = [] { return true; };
  EXPECT_EQ(KeyboardStep(), Lines{});
}

class MouseDispatch : public InputGame {
 protected:
  Lines MouseStep() {
    IO_Start_Step();
    HandleMouse();
    return TakeTrace();
  }
};

TEST_F(MouseDispatch, HeldLeftButtonSendsHeldEventsEveryStepAndPressEventsOnce) {
  CInstance* listener = Add(kListener, 10, 10);
  m_source.MoveTo(15, 15);
  m_source.ButtonDown(1);
  // The press pair 6,4 and 6,53 precedes the held pair 6,0 and 6,50, with the button's own event
  // before the global one. The enter event 6,10 comes after them.
  EXPECT_EQ(LinesOf(MouseStep(), listener), (Lines{"6,4", "6,53", "6,0", "6,50", "6,10"}));
  EXPECT_EQ(LinesOf(MouseStep(), listener), (Lines{"6,0", "6,50"}));
  m_source.ButtonUp(1);
  EXPECT_EQ(LinesOf(MouseStep(), listener), (Lines{"6,3", "6,7", "6,56"}));
}

TEST_F(MouseDispatch, AClickShorterThanAStepSendsPressEventsThenReleaseEvents) {
  CInstance* listener = Add(kListener, 10, 10);
  m_source.MoveTo(15, 15);
  m_source.ButtonDown(1);
  m_source.ButtonUp(1);
  EXPECT_EQ(LinesOf(MouseStep(), listener), (Lines{"6,4", "6,53", "6,0", "6,50", "6,10"}));
  // The release is held back one step, so the button counts as down for a whole step; a key tapped
  // between steps has all its events in one.
  EXPECT_EQ(LinesOf(MouseStep(), listener), (Lines{"6,3", "6,7", "6,56"}));
  EXPECT_EQ(LinesOf(MouseStep(), listener), (Lines{"6,3"}));
}

TEST_F(MouseDispatch, PositionTestedEventsNeedThePointerOnTheInstance) {
  CInstance* listener = Add(kListener, 100, 100);
  m_source.MoveTo(15, 15);
  m_source.ButtonDown(2);
  // Global events reach it anywhere; the button's own event does not.
  EXPECT_EQ(LinesOf(MouseStep(), listener), Lines{});
  m_source.MoveTo(105, 105);
  // The press was spent in the step before, off the instance. Now button 2 is only held, which
  // leaves 6,1 and the enter.
  EXPECT_EQ(LinesOf(MouseStep(), listener), (Lines{"6,1", "6,10"}));
}

TEST_F(MouseDispatch, EnterAtTheFirstTestInsideButNoLeaveAtTheFirstTestOutside) {
  CInstance* under = Add(kListener, 10, 10);
  CInstance* away = Add(kListener, 200, 200);
  m_source.MoveTo(12, 12);
  Lines trace = MouseStep();
  EXPECT_EQ(LinesOf(trace, under), (Lines{"6,3", "6,10"}));
  // Finding the pointer outside is no leave here: 6,11 needs an earlier test that was inside.
  EXPECT_EQ(LinesOf(trace, away), Lines{});
  EXPECT_EQ(LinesOf(MouseStep(), under), (Lines{"6,3"}));  // no second enter
  m_source.MoveTo(205, 205);
  trace = MouseStep();
  EXPECT_EQ(LinesOf(trace, under), (Lines{"6,11"}));
  EXPECT_EQ(LinesOf(trace, away), (Lines{"6,3", "6,10"}));
}

TEST_F(MouseDispatch, InvisibleInstanceGetsMouseEventsLikeAVisibleOne) {
  CInstance* hidden = Add(kListener, 10, 10);
  hidden->i_flags &= ~uint32_t(INSTANCE_VISIBLE);
  m_source.MoveTo(15, 15);
  m_source.ButtonDown(1);
  EXPECT_EQ(LinesOf(MouseStep(), hidden), (Lines{"6,4", "6,53", "6,0", "6,50", "6,10"}));
}

TEST_F(MouseDispatch, CollisionDomainSelectsTheGuiRawOrRoomPoint) {
  // GUI = window x 2; room = window x 4 (the room, without views, spans a
  // window a quarter its size); the pointer at window (15, 15).
  g_ScreenToGUITransform.m[0] = g_ScreenToGUITransform.m[5] = 2.0f;
  g_ClientWidth = m_room->m_width / 4;
  g_ClientHeight = m_room->m_height / 4;
  CInstance* room = Add(kListener, 55, 55);
  CInstance* raw = Add(kListener, 10, 10);
  raw->i_flags |= INSTANCE_UI_SPACE;
  CInstance* gui = Add(kListener, 25, 25);
  gui->i_flags |= INSTANCE_GUI_SPACE;
  CInstance* missed = Add(kListener, 10, 10);  // a room instance where the window point is
  m_source.MoveTo(15, 15);
  // The window point becomes (60, 60) in the room and (30, 30) in the GUI, and stays (15, 15) for
  // the raw instance, each 5 units from its instance's position. The fourth is tested at (60, 60),
  // far from its (10, 10).
  const Lines trace = MouseStep();
  for (CInstance* hit : {room, raw, gui}) {
    SCOPED_TRACE(hit->i_id);
    EXPECT_EQ(LinesOf(trace, hit), (Lines{"6,3", "6,10"}));
  }
  EXPECT_EQ(LinesOf(trace, missed), Lines{});
}

TEST_F(MouseDispatch, WheelSendsItsGlobalEventsLast) {
  CInstance* listener = Add(kListener, 300, 300);
  m_source.Wheel(0, -1);
  EXPECT_EQ(LinesOf(MouseStep(), listener), (Lines{"6,61"}));
  m_source.Wheel(0, 2);
  EXPECT_EQ(LinesOf(MouseStep(), listener), (Lines{"6,60"}));
}

TEST_F(MouseDispatch, NothingWhileTheWindowIsHiddenOrTheOverlayHasTheMouse) {
  Add(kListener, 10, 10);
  m_source.MoveTo(15, 15);
  g_Visible = false;
  EXPECT_EQ(MouseStep(), Lines{});
  g_Visible = true;
  Input_OverlayFocus().mouse = [] { return true; };
  EXPECT_EQ(MouseStep(), Lines{});
}

}  // namespace
}  // namespace input_test
