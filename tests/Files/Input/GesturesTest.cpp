// The gesture recognisers on a test clock: pointers held in the step state,
// each step run at a chosen time, and the events read from the step's list.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Files/Camera/Camera.h"
#include "Files/Camera/CameraManager.h"
#include "Files/Camera/WindowViews.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/DataStructures/DsService.h"
#include "Files/Event/ObjectLists.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/Graphics/DesktopWindow.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/IO/InputState.h"
#include "Files/IO/InputStateData.h"
#include "Files/IO/PlatformInput.h"
#include "Files/Input/GestureSettings.h"
#include "Files/Input/Gestures.h"
#include "Files/Input/InputStep.h"
#include "Files/Input/TouchActions.h"
#include "Files/Instance/Room.h"
#include "Files/Object/Event.h"
#include "Files/RoomDraw/GuiView.h"
#include "tests/Files/Input/InputTestSupport.h"

namespace {

// Writes pointer positions and buttons into the step state and calls HandleGesturesAt() with
// chosen microsecond times, so the tests run on a clock of their own. Each call advances the
// recognisers in g_Gestures and leaves that step's events in g_Gesture_Events, where subtypes,
// values and key order are checked. Recognisers remember earlier steps, so times must rise within
// a run, and a loop that starts again at 0 resets the gestures and touch actions first. At the
// fixtures' 100 dots per inch, 10 pixels are 0.1 inch. The last group checks which instances
// receive the events.
constexpr int64_t kMs = 1000;  // microseconds
constexpr int kListenedSubtype = kGestureTap + kGestureGlobalOffset;

// The order matters: KeysOf() keeps the order in which an event's values were added, and the tests
// compare whole lists.
const std::vector<std::string> kSingleKeys = {
    "gesture",      "touch",        "posX",         "posY",          "rawposX",
    "rawposY",      "guiposX",      "guiposY",      "diffX",         "diffY",
    "rawdiffX",     "rawdiffY",     "guidiffX",     "guidiffY",      "rawstartposX",
    "rawstartposY", "guistartposX", "guistartposY", "viewstartposX", "viewstartposY"};

// Pinch and rotation events share these leading keys and differ only in the tail.
std::vector<std::string> TwoTouchKeys(std::initializer_list<const char*> tail) {
  std::vector<std::string> keys = {"gesture",  "touch1",   "touch2",   "posX1",    "posY1",
                                   "rawposX1", "rawposY1", "guiposX1", "guiposY1", "posX2",
                                   "posY2",    "rawposX2", "rawposY2", "guiposX2", "guiposY2"};
  keys.insert(keys.end(), tail.begin(), tail.end());
  return keys;
}

std::vector<std::string> KeysOf(const CGestureEvent& event) {
  std::vector<std::string> keys;
  for (const GestureValue& value : event.values) keys.push_back(value.key);
  return keys;
}

class Gestures : public ::testing::Test {
 protected:
  void SetUp() override {
    InputState_Reset();
    TouchActions_Reset();
    Gestures_Reset();
    GestureSettings_Reset();
    Touch_SetDpi(100, 100);
    // One object (not in the table) with the global tap event, so the
    // recognisers run.
    obj_has_event[EVENT_GESTURE][kListenedSubtype].objects = &m_noObject;
    // The recognisers depend on this count: the first test sets it to 0 and then expects no
    // gestures at all.
    obj_numb_event[EVENT_GESTURE][kListenedSubtype] = 1;
  }
  void TearDown() override {
    obj_numb_event[EVENT_GESTURE][kListenedSubtype] = 0;
    // The pointer leads to a member of this fixture, so it must be cleared before the fixture is
    // destroyed.
    obj_has_event[EVENT_GESTURE][kListenedSubtype].objects = nullptr;
    Gestures_Reset();
    GestureSettings_Reset();
    Touch_SetDpi(0, 0);
    TouchActions_Reset();
    InputState_Reset();
  }

  static void Hold(int device, bool down, int x = 0, int y = 0) {
    InputStepState& step = IO_StepState();
    step.buttonDown[device * kInputButtonCount] = down;
    // A release keeps the last position, so the pointer goes up where it was last held.
    if (!down) return;
    step.mouseX[device] = x;
    step.mouseY[device] = y;
  }
  // One step at time t; the subtypes of its events, in order.
  static std::vector<int> Step(int64_t t) {
    HandleGesturesAt(t);
    std::vector<int> subtypes;
    for (const CGestureEvent& event : g_Gesture_Events) subtypes.push_back(event.subtype);
    return subtypes;
  }
  // The pointer leads into g_Gesture_Events, so it must not be used after the next step. It is
  // null when the step sent no such event.
  static const CGestureEvent* Find(int subtype) {
    for (const CGestureEvent& event : g_Gesture_Events)
      if (event.subtype == subtype) return &event;
    return nullptr;
  }
  // A press at t0 and a release at t1, at one position.
  static std::vector<int> Click(int64_t t0, int64_t t1, int x, int y) {
    // The events of the press step are dropped; only those of the release step are returned.
    Hold(0, true, x, y);
    Step(t0);
    Hold(0, false);
    return Step(t1);
  }

  int32_t m_noObject = -1;
};

using Events = std::vector<int>;

TEST_F(Gestures, WithoutAGestureEventNothingIsMade) {
  obj_numb_event[EVENT_GESTURE][kListenedSubtype] = 0;
  Gestures_Reset();
  Hold(0, true, 10, 10);
  // Half a second is well past the 170 ms at which a still press starts a drag in a later test, so
  // the silence is not for want of time.
  for (int64_t t = 0; t < 500 * kMs; t += 20 * kMs) EXPECT_EQ(Step(t), Events{});
  EXPECT_TRUE(g_Gestures.empty());
  EXPECT_TRUE(g_TouchActions.empty());
}

TEST_F(Gestures, AQuickClickIsATapWithItsPositionAsDifferenceAndTheMapKeysInOrder) {
  Hold(0, true, 30, 40);
  EXPECT_EQ(Step(0), Events{});
  EXPECT_EQ(Step(50 * kMs), Events{});
  Hold(0, false);
  ASSERT_EQ(Step(100 * kMs), Events{kGestureTap});
  const CGestureEvent& tap = g_Gesture_Events[0];
  EXPECT_EQ(tap.Value("tapcount"), 1);
  EXPECT_EQ(tap.Value("rawdiffX"), 30);  // the tap's previous position is (0, 0)
  EXPECT_EQ(tap.Value("rawdiffY"), 40);
  EXPECT_EQ(tap.Value("rawposX"), 30);
  EXPECT_EQ(tap.Value("touch"), 0);
  std::vector<std::string> keys = kSingleKeys;
  keys.push_back("tapcount");
  EXPECT_EQ(KeysOf(tap), keys);
  // The ds_map holds the same pairs.
  ASSERT_NE(GetDsMap(tap.map), nullptr);
  EXPECT_EQ(GetDsMap(tap.map)->Size(), int(keys.size()));
  // Copied now because tap refers into the event list, which the next step replaces.
  const int map = tap.map;

  // The map lives until the next step; the tap recogniser ends after the double-tap time.
  EXPECT_EQ(Step(250 * kMs), Events{});
  EXPECT_EQ(GetDsMap(map), nullptr);
  EXPECT_TRUE(g_Gestures.empty());
}

TEST_F(Gestures, QuickClicksCountAndOnlyTheSecondIsADoubleTap) {
  // The release at 50 ms sends the first tap at once. The press at 100 ms is near enough in time
  // and place to go on with the count, so its release adds a double tap, while the third click
  // only raises tapcount to 3.
  EXPECT_EQ(Click(0, 50 * kMs, 30, 40), Events{kGestureTap});
  Hold(0, true, 33, 40);  // 0.03 inch away
  EXPECT_EQ(Step(100 * kMs), Events{});
  Hold(0, false);
  ASSERT_EQ(Step(120 * kMs), (Events{kGestureTap, kGestureDoubleTap}));
  EXPECT_EQ(Find(kGestureTap)->Value("tapcount"), 2);
  EXPECT_EQ(Click(150 * kMs, 170 * kMs, 30, 40), Events{kGestureTap});
  EXPECT_EQ(g_Gesture_Events[0].Value("tapcount"), 3);
  EXPECT_EQ(Step(400 * kMs), Events{});
  EXPECT_TRUE(g_Gestures.empty());
}

TEST_F(Gestures, SecondClickTooLateOrTooFarIsANewTap) {
  struct Case {
    const char* name;
    int64_t press;
    int x;
  };
  // Both cases follow a click released at 50 ms at x = 30. The late press comes 150 ms after that
  // release at the same place; the far one comes after only 50 ms but 20 pixels, or 0.2 inch,
  // away. Either limit alone is enough to start a new count.
  for (const Case& c : {Case{"late", 200 * kMs, 30}, Case{"far", 100 * kMs, 50}}) {
    SCOPED_TRACE(c.name);
    Gestures_Reset();
    TouchActions_Reset();
    Click(0, 50 * kMs, 30, 40);
    Hold(0, true, c.x, 40);
    Step(c.press);
    Hold(0, false);
    ASSERT_EQ(Step(c.press + 20 * kMs), Events{kGestureTap});
    EXPECT_EQ(g_Gesture_Events[0].Value("tapcount"), 1);
  }
}

TEST_F(Gestures, WithoutTapCountingATapComesAfterTheDoubleTapTime) {
  g_GestureUseTapCount = false;
  // The release sends nothing, because a second click could still turn it into a double tap. The
  // tap is still held back 50 ms after the release and has come by 110 ms after it.
  EXPECT_EQ(Click(0, 50 * kMs, 30, 40), Events{});
  EXPECT_EQ(Step(100 * kMs), Events{});
  ASSERT_EQ(Step(160 * kMs), Events{kGestureTap});
  EXPECT_EQ(g_Gesture_Events[0].Value("tapcount"), 1);

  // A quick second click is a double tap alone.
  EXPECT_EQ(Click(300 * kMs, 350 * kMs, 30, 40), Events{});
  Hold(0, true, 30, 40);
  EXPECT_EQ(Step(400 * kMs), Events{});
  Hold(0, false);
  // The first click's waiting tap is dropped, not sent along with the double tap.
  EXPECT_EQ(Step(420 * kMs), Events{kGestureDoubleTap});
}

TEST_F(Gestures, HoldingStillStartsADragThatSendsOnlyOnMovingSteps) {
  Hold(0, true, 50, 60);
  EXPECT_EQ(Step(0), Events{});
  EXPECT_EQ(Step(100 * kMs), Events{});
  // The press has been still for 170 ms; at 100 ms it was not yet a drag.
  ASSERT_EQ(Step(170 * kMs), Events{kGestureDragStart});
  EXPECT_EQ(g_Gesture_Events[0].Value("rawposX"), 50);
  EXPECT_EQ(g_Gesture_Events[0].Value("rawposY"), 60);
  EXPECT_EQ(Step(190 * kMs), Events{});
  Hold(0, true, 55, 60);
  ASSERT_EQ(Step(210 * kMs), Events{kGestureDragging});
  EXPECT_EQ(g_Gesture_Events[0].Value("rawdiffX"), 5);
  EXPECT_EQ(Step(230 * kMs), Events{});
  Hold(0, false);
  // The pointer did not move in the steps before the release, so the drag ends without a flick.
  ASSERT_EQ(Step(250 * kMs), Events{kGestureDragEnd});
  EXPECT_EQ(g_Gesture_Events[0].Value("isflick"), 0);
  std::vector<std::string> keys = kSingleKeys;
  keys.push_back("isflick");
  EXPECT_EQ(KeysOf(g_Gesture_Events[0]), keys);
}

TEST_F(Gestures, ALargeStepMovementStartsADragAtThePressPosition) {
  Hold(0, true, 50, 60);
  Step(0);
  Hold(0, true, 70, 60);  // 0.2 inch in one step
  ASSERT_EQ(Step(20 * kMs), Events{kGestureDragStart});
  // The event gives the place of the press, 50, although the pointer is already at 70.
  EXPECT_EQ(g_Gesture_Events[0].Value("rawposX"), 50);
  // The drag's first update comes in the step that made it: the next step's
  // movement is its first dragging event.
  Hold(0, true, 72, 60);
  EXPECT_EQ(Step(40 * kMs), Events{kGestureDragging});
}

TEST_F(Gestures, AFastLastStepEndsTheDragWithAFlick) {
  Hold(0, true, 50, 60);
  Step(0);
  Step(170 * kMs);        // drag start
  Hold(0, true, 80, 60);  // 0.3 inch in 20 ms: 15 inches per second
  EXPECT_EQ(Step(190 * kMs), Events{kGestureDragging});
  Hold(0, false);
  // The drag end comes first and already carries isflick; the flick follows in the same step with
  // no extra key.
  ASSERT_EQ(Step(210 * kMs), (Events{kGestureDragEnd, kGestureFlick}));
  EXPECT_EQ(g_Gesture_Events[0].Value("isflick"), 1);
  EXPECT_EQ(KeysOf(g_Gesture_Events[1]), kSingleKeys);
}

TEST_F(Gestures, APressReleasedBetweenStepsMakesNothing) {
  EXPECT_EQ(Step(0), Events{});
  EXPECT_EQ(Step(20 * kMs), Events{});
  EXPECT_TRUE(g_Gestures.empty());
}

TEST_F(Gestures, CleanGesturesDeletesRecognisersAndEventMaps) {
  Click(0, 50 * kMs, 30, 40);
  ASSERT_EQ(g_Gesture_Events.size(), 1u);
  // The id is copied because cleaning empties the list that holds it.
  const int map = g_Gesture_Events[0].map;
  CleanGestures();
  EXPECT_TRUE(g_Gestures.empty());
  EXPECT_TRUE(g_Gesture_Events.empty());
  EXPECT_EQ(GetDsMap(map), nullptr);
}

// The recognisers' one conversion: through the given view when it can, else
// the view under the point, and into GUI space through the GUI transform.
TEST(ConvertRawPos, GoesThroughTheGivenViewElseTheViewUnderThePointAndIntoGuiSpace) {
  // With window, client and application all 800 by 600, no scaling between them enters the
  // expected numbers. This test has no fixture, so it puts the globals back itself at the end.
  g_DeviceWidth = g_ClientWidth = g_ApplicationWidth = 800;
  g_DeviceHeight = g_ClientHeight = g_ApplicationHeight = 600;
  CCamera* camera = g_CM.CreateCamera();
  camera->SetViewX(1000);
  camera->SetViewY(2000);
  camera->SetViewWidth(400);
  camera->SetViewHeight(300);
  camera->BuildView();
  // The 800 by 600 port shows 400 by 300 room units from (1000, 2000), half a unit per pixel. Raw
  // (200, 200) is therefore room (1000 + 100, 2000 + 100) = (1100, 2100).
  GR_Window_View_Define(1, 0, 0, 800, 600, 1000, 2000, 400, 300, 0, -1, camera->GetID());
  CRoom room;
  room.m_Views[1].visible = true;
  Run_Room = &room;
  qjMatrix gui = g_ScreenToGUITransform;
  // Elements 0 and 5 scale x and y and element 12 shifts x, so raw (200, 200) becomes GUI (200 *
  // 0.5 + 7, 200 * 0.25) = (107, 50).
  g_ScreenToGUITransform.m[0] = 0.5f;
  g_ScreenToGUITransform.m[5] = 0.25f;
  g_ScreenToGUITransform.m[12] = 7;

  struct Case {
    int view;
    int roomX, roomY;
  };
  // View 1 is used directly. Neither -1 nor 6 can convert the point, so both fall back to the view
  // under it, which is view 1 again, and the results agree.
  for (const Case& c : {Case{1, 1100, 2100}, Case{-1, 1100, 2100}, Case{6, 1100, 2100}}) {
    SCOPED_TRACE(c.view);
    int roomX = 0, roomY = 0;
    float guiX = 0, guiY = 0;
    ConvertRawPos(200, 200, c.view, roomX, roomY, guiX, guiY);
    EXPECT_NEAR(roomX, c.roomX, 1);
    EXPECT_NEAR(roomY, c.roomY, 1);
    EXPECT_FLOAT_EQ(guiX, 107);
    EXPECT_FLOAT_EQ(guiY, 50);
  }
  g_ScreenToGUITransform = gui;
  // The room is a local, so the global must not keep pointing at it.
  Run_Room = nullptr;
  WindowViews_Reset();
  CameraManager_Reset();
  g_DeviceWidth = g_ClientWidth = g_ApplicationWidth = 0;
  g_DeviceHeight = g_ClientHeight = g_ApplicationHeight = 0;
}

// Two touches: device 0 (A) and device 1 (B).
class TwoTouches : public Gestures {
 protected:
  static void Both(int ax, int ay, int bx, int by) {
    Hold(0, true, ax, ay);
    Hold(1, true, bx, by);
  }
  // The subtypes of the step's two-touch events.
  static Events TwoTouchStep(int64_t t) {
    // Each finger also feeds the single-touch recognisers, whose events are left out here. The
    // filter relies on the two-touch subtypes being numbered from kGesturePinchStart upwards.
    Events two;
    for (int subtype : Step(t))
      if (subtype >= kGesturePinchStart) two.push_back(subtype);
    return two;
  }
};

TEST_F(TwoTouches, MovingApartStartsAPinchThatPinchesOutAndEndsAtARelease) {
  Both(100, 100, 200, 100);
  EXPECT_EQ(TwoTouchStep(0), Events{});
  Both(95, 100, 205, 100);
  EXPECT_EQ(TwoTouchStep(16 * kMs), Events{});  // 0.05 inch each: not enough
  Both(80, 100, 220, 100);
  EXPECT_EQ(TwoTouchStep(33 * kMs), Events{});  // the pinch is made at the step's end
  ASSERT_EQ(TwoTouchStep(50 * kMs), Events{kGesturePinchStart});
  const CGestureEvent* start = Find(kGesturePinchStart);
  EXPECT_EQ(start->Value("relativescale"), 1);
  // Midway between the touches at 80 and 220.
  EXPECT_EQ(start->Value("rawmidpointX"), 150);
  EXPECT_EQ(start->Value("touch2"), 1);
  EXPECT_EQ(KeysOf(*start), TwoTouchKeys({"midpointX", "midpointY", "rawmidpointX", "rawmidpointY",
                                          "guimidpointX", "guimidpointY", "relativescale", "absolutescale"}));
  Both(70, 100, 230, 100);
  ASSERT_EQ(TwoTouchStep(66 * kMs), Events{kGesturePinchOut});
  // The distance grew from 140 to 160 pixels since the start event. Going back to 140 below gives
  // a scale under 1.
  EXPECT_FLOAT_EQ(float(Find(kGesturePinchOut)->Value("relativescale")), 1.6f / 1.4f);
  EXPECT_EQ(TwoTouchStep(83 * kMs), Events{});  // no movement
  Both(80, 100, 220, 100);
  ASSERT_EQ(TwoTouchStep(100 * kMs), Events{kGesturePinchIn});
  EXPECT_LT(Find(kGesturePinchIn)->Value("relativescale"), 1);
  Hold(1, false);
  ASSERT_EQ(TwoTouchStep(116 * kMs), Events{kGesturePinchEnd});
  // The released touch is given as -1 in the end event.
  EXPECT_EQ(Find(kGesturePinchEnd)->Value("touch2"), -1);
}

// Two fingers on the window (touch devices 1 and 2, the mouse untouched)
// pinch through the platform's staging and the step's copy.
TEST_F(TwoTouches, FingersOnTheWindowPinchAsTouchDevices) {
  // Moves are only staged by the platform calls; IO_UpdateM() copies them into the step state, so
  // it has to run before the gestures are handled.
  auto both = [](int ax, int bx, int64_t t) {
    PlatformInput_TouchMove(1, ax, 100);
    PlatformInput_TouchMove(2, bx, 100);
    IO_ClearStepEdges();
    IO_UpdateM();
    return TwoTouchStep(t);
  };
  PlatformInput_TouchDown(1, 100, 100);
  PlatformInput_TouchDown(2, 200, 100);
  EXPECT_EQ(both(100, 200, 0), Events{});
  EXPECT_EQ(both(80, 220, 16 * kMs), Events{});
  ASSERT_EQ(both(80, 220, 33 * kMs), Events{kGesturePinchStart});
  EXPECT_EQ(Find(kGesturePinchStart)->Value("touch1"), 1);
  EXPECT_EQ(Find(kGesturePinchStart)->Value("touch2"), 2);
  // The mouse is device 0 and stays up while the two fingers are down.
  EXPECT_FALSE(IO_Button_Down(1, 0));
  PlatformInput_TouchUp(2, 220, 100);
  // The lambda still sends a move for finger 2 after it was lifted, and that must not keep the
  // pinch going.
  ASSERT_EQ(both(80, 220, 50 * kMs), Events{kGesturePinchEnd});
}

TEST_F(TwoTouches, OneTouchMovingStartsAPinchOnlyAlongTheLineBetweenThem) {
  struct Case {
    const char* name;
    int bx, by;
    bool pinch;
  };
  // A stays at (100, 100) and B starts at (200, 100), so the line between them is horizontal.
  // Moving B 30 pixels along it pinches, while 30 pixels across it does not, even with 10 pixels
  // along it as in the last case.
  for (const Case& c : {Case{"towards", 170, 100, true}, Case{"away", 230, 100, true},
                        Case{"sideways", 200, 130, false}, Case{"sideways back", 210, 70, false}}) {
    SCOPED_TRACE(c.name);
    Gestures_Reset();
    TouchActions_Reset();
    Both(100, 100, 200, 100);
    Step(0);
    Both(100, 100, c.bx, c.by);
    Step(16 * kMs);
    // A pinch is made at the end of one step and sends its start in the next, hence the third
    // step.
    EXPECT_EQ(TwoTouchStep(33 * kMs), c.pinch ? Events{kGesturePinchStart} : Events{});
  }
}

// A and B on a circle of 1 inch radius around (300, 300), B at angle degrees.
void AtAngle(int device, float degrees) {
  const float r = degrees * 0.017453292f;
  // The touches sit on opposite ends of a diameter. Their midpoint stays at (300, 300) and their
  // distance stays near 200 pixels, so the turn does not look like a pinch.
  const int sign = device == 1 ? 1 : -1;
  InputStepState& step = IO_StepState();
  step.buttonDown[device * kInputButtonCount] = true;
  step.mouseX[device] = 300 + int(std::lround(sign * 100 * std::sin(r)));
  step.mouseY[device] = 300 + int(std::lround(sign * 100 * std::cos(r)));
}

TEST_F(TwoTouches, ATurnOverTheRotateTimeStartsARotationThatCrossesAngleZeroSmoothly) {
  float angle = 20;
  int64_t t = 0;
  bool started = false;
  std::vector<double> relative;
  double total = 0;
  // The angle falls 2 degrees every 20 ms from 20, so it reaches 0 at 200 ms and goes on below it
  // for the rest of the run.
  for (; angle > -40; angle -= 2, t += 20 * kMs) {
    AtAngle(0, angle);
    AtAngle(1, angle);
    for (int subtype : TwoTouchStep(t)) {
      const CGestureEvent* event = Find(subtype);
      if (subtype == kGestureRotateStart) {
        started = true;
        EXPECT_GE(t, 180 * kMs);  // records from at least 0.16 s back
        EXPECT_EQ(KeysOf(*event), TwoTouchKeys({"pivotX", "pivotY", "rawpivotX", "rawpivotY", "guipivotX",
                                                "guipivotY", "relativeangle", "absoluteangle"}));
        EXPECT_EQ(event->Value("rawpivotX"), 300);
      } else if (subtype == kGestureRotating) {
        relative.push_back(event->Value("relativeangle"));
        total = event->Value("absoluteangle");
      }
    }
  }
  ASSERT_TRUE(started);
  ASSERT_GT(relative.size(), 10u);  // the turn crossed angle 0 (B straight below A)
  // Each step turns 2 degrees, so a jump of nearly 360 where the angle passes 0 would show up
  // here.
  for (double d : relative) EXPECT_LT(std::fabs(d), 5.0) << d;
  EXPECT_LT(total, -20.0);
  Hold(0, false);
  ASSERT_EQ(TwoTouchStep(t), Events{kGestureRotateEnd});
  // The end event keeps the last total and adds no turn for the lifted finger.
  EXPECT_NEAR(Find(kGestureRotateEnd)->Value("absoluteangle"), total, 1e-3);
}

TEST_F(TwoTouches, ATurnWithoutEnoughHistoryOrAngleStartsNoRotation) {
  struct Case {
    const char* name;
    float perStep;  // degrees every 20 ms
    int64_t turnUntil;
    int64_t end;
  };
  // Fast but the records reach back less than 0.16 s; slow: 4 degrees in any 0.16 s.
  for (const Case& c : {Case{"short", 2, 80 * kMs, 140 * kMs}, Case{"slow", 0.5f, 500 * kMs, 500 * kMs}}) {
    SCOPED_TRACE(c.name);
    Gestures_Reset();
    TouchActions_Reset();
    float angle = 0;
    for (int64_t t = 0; t <= c.end; t += 20 * kMs) {
      AtAngle(0, angle);
      AtAngle(1, angle);
      for (int subtype : TwoTouchStep(t)) EXPECT_NE(subtype, kGestureRotateStart) << t;
      if (t < c.turnUntil) angle += c.perStep;
    }
  }
}

}  // namespace

namespace input_test {
namespace {

using Lines = std::vector<std::string>;

// Gesture events reaching instances: those under the gesture get its event,
// every instance with the global form gets that.
class GestureDispatch : public InputGame {
 protected:
  void SetUp() override {
    InputGame::SetUp();
    Touch_SetDpi(100, 100);
  }
  void TearDown() override {
    Touch_SetDpi(0, 0);
    InputGame::TearDown();
  }
  static void Hold(bool down, int x, int y) {
    InputStepState& step = IO_StepState();
    step.buttonDown[0] = down;
    step.mouseX[0] = x;
    step.mouseY[0] = y;
  }
};

TEST_F(GestureDispatch, ATapReachesTheInstanceUnderItAndTheGlobalTapEveryListener) {
  CInstance* under = Add(kGestureListener, 20, 20);
  CInstance* away = Add(kGestureListener, 100, 100);
  Hold(true, 25, 25);
  HandleGesturesAt(0);
  Hold(false, 25, 25);
  HandleGesturesAt(50 * kMs);
  const Lines trace = TakeTrace();
  // Each line is an event type and subtype: 13 for gestures, 0 for the tap and 64 for its global
  // form. The instance under the pointer gets its own event before the global one.
  EXPECT_EQ(LinesOf(trace, under), (Lines{"13,0", "13,64"}));
  EXPECT_EQ(LinesOf(trace, away), (Lines{"13,64"}));
  EXPECT_EQ(g_EventData, -1);  // only during the event
}

TEST_F(GestureDispatch, AClickShorterThanAStepIsATap) {
  CInstance* under = Add(kGestureListener, 20, 20);
  // The press and release both arrive before the step begins, through the input source and not the
  // step state. The first step must still see the button held and the second must see it go up, or
  // no tap could form.
  m_source.MoveTo(25, 25);
  m_source.ButtonDown(1);
  m_source.ButtonUp(1);
  IO_Start_Step();
  HandleGesturesAt(0);
  IO_Start_Step();
  HandleGesturesAt(66 * kMs);
  EXPECT_EQ(LinesOf(TakeTrace(), under), (Lines{"13,0", "13,64"}));
}

TEST_F(GestureDispatch, ADragKeepsTheInstancesUnderItsStartAndTheFlickAddsThoseAtTheEnd) {
  CInstance* start = Add(kGestureListener, 20, 20);
  CInstance* end = Add(kGestureListener, 60, 20);
  Hold(true, 25, 25);
  HandleGesturesAt(0);
  HandleGesturesAt(170 * kMs);  // drag start
  Hold(true, 65, 25);           // 0.4 inch in 20 ms
  HandleGesturesAt(190 * kMs);
  Hold(false, 65, 25);
  HandleGesturesAt(210 * kMs);
  const Lines trace = TakeTrace();
  // Subtypes 2 to 5 are drag start, dragging, drag end and flick. The pointer is over the second
  // instance from the dragging step on, yet that one gets only the flick.
  EXPECT_EQ(LinesOf(trace, start), (Lines{"13,2", "13,3", "13,4", "13,5"}));
  EXPECT_EQ(LinesOf(trace, end), (Lines{"13,5"}));
}

}  // namespace
}  // namespace input_test
