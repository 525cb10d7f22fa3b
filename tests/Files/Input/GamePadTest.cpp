// Slot records: dead zones, thresholds, axes read as buttons and buttons as
// axes, the connection events, and the table.
#include <gtest/gtest.h>

#include <memory>

#include "Files/Input/GamePad.h"
#include "Files/Input/GamepadBackend.h"
#include "tests/Files/Input/GamepadTestSupport.h"

namespace {

using gamepad_test::PadEvent;
using gamepad_test::TakeEvents;

// The slot table and the event queue are shared by the process, so they are reset on both sides of
// a test.
class GamePadRecord : public ::testing::Test {
 protected:
  void SetUp() override { gamepad_test::ResetGamepads(); }
  void TearDown() override { gamepad_test::ResetGamepads(); }

  // A connected record in slot 0 with 4 buttons and 2 axes.
  KZGamePad* Slot0() {
    // The count comes first because it makes the table that the next line stores into.
    KZGamePad::SetGamePadCount(1);
    KZGamePad::ms_ppGamePads[0] = new KZGamePad(4, 2);
    KZGamePad::ms_ppGamePads[0]->SetConnected(true);
    // Connecting posted a "gamepad discovered" event; taking it here lets the test start with none
    // waiting.
    TakeEvents();
    return KZGamePad::ms_ppGamePads[0];
  }
};

// What lies beyond the dead zone is stretched back over the full range. With a zone of 0.25, a raw
// 0.625 gives (0.625 - 0.25) / (1 - 0.25) = 0.5, and 0.25 itself still gives 0. The 0x8000 bit in
// the code turns the sign, so the same input reads -0.5.
TEST_F(GamePadRecord, DeadZoneScalesWhatIsLeftAndNegationFlipsIt) {
  KZGamePad* pad = Slot0();
  pad->SetAxisDeadZone(0.25f);
  const struct {
    float raw;
    int code;
    float expected;
  } cases[] = {{0.2f, 0, 0.0f},   {0.25f, 0, 0.0f},        {0.625f, 0, 0.5f},
               {-1.0f, 0, -1.0f}, {0.625f, 0x8000, -0.5f}, {-0.2f, 0, 0.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.raw << " code " << c.code);
    const float axes[2] = {c.raw, 0.0f};
    pad->Update(nullptr, axes);
    EXPECT_FLOAT_EQ(pad->AxisValue(c.code), c.expected);
  }
  // A zone of 1 leaves no range to scale, where the division would be by zero. Only full
  // deflection gets through, so 0.999 reads 0.
  pad->SetAxisDeadZone(1.0f);
  const float values[] = {1.0f, 0.999f, -0.5f, -1.0f};
  const float expected[] = {1.0f, 0.0f, 0.0f, -1.0f};
  for (int i = 0; i < 4; ++i) {
    const float axes[2] = {values[i], 0.0f};
    pad->Update(nullptr, axes);
    EXPECT_FLOAT_EQ(pad->AxisValue(0), expected[i]) << values[i];
  }
  // The pad has axes 0 and 1; other codes read as 0, even -1, which has the negation bit set.
  EXPECT_FLOAT_EQ(pad->AxisValue(-1), 0.0f);
  EXPECT_FLOAT_EQ(pad->AxisValue(2), 0.0f);
}

TEST_F(GamePadRecord, PressedAndReleasedHoldForOneStepAgainstTheThreshold) {
  KZGamePad* pad = Slot0();
  // Values on both sides of the threshold and exactly on it. Going from 0.4 to 0.6 is a press, 0.5
  // still counts as down, and only the fall to 0.4 is a release.
  const float low[4] = {0.4f, 0, 0, 0}, high[4] = {0.6f, 0, 0, 0}, half[4] = {0.5f, 0, 0, 0};
  pad->Update(low, nullptr);
  pad->Update(high, nullptr);
  EXPECT_TRUE(pad->ButtonPressed(0));
  EXPECT_TRUE(pad->ButtonDown(0));
  // The same values again: the button stays down, but the press was the change between two updates
  // and is over.
  pad->Update(high, nullptr);
  EXPECT_FALSE(pad->ButtonPressed(0));
  EXPECT_TRUE(pad->ButtonDown(0));
  pad->Update(half, nullptr);
  EXPECT_FALSE(pad->ButtonReleased(0));
  EXPECT_TRUE(pad->ButtonDown(0));
  pad->Update(low, nullptr);
  EXPECT_TRUE(pad->ButtonReleased(0));
  EXPECT_FALSE(pad->ButtonDown(0));
  EXPECT_FALSE(pad->ButtonDown(4));
  EXPECT_FALSE(pad->ButtonDown(-1));
  EXPECT_FLOAT_EQ(pad->ButtonValue(9), 0.0f);
}

TEST_F(GamePadRecord, AxesReadAsButtonsAndButtonsAsAxes) {
  KZGamePad* pad = Slot0();
  pad->SetAxisDeadZone(0.1f);
  const float buttons[4] = {0, 0.75f, 0, 0};
  const float still[2] = {0.0f, 0.0f};
  const float axes[2] = {0.3f, -0.8f};
  // The axes rest for one update first, so that the next one is a crossing and counts as a press.
  pad->Update(buttons, still);
  pad->Update(buttons, axes);
  const int negative = GAMEPAD_SWITCH_SOURCE | GAMEPAD_SWITCH_SOURCE_NEG_AXIS;
  // Axis 1 is at -0.8 and its negative half reads as 0.8. The value is not rescaled by the 0.1
  // dead zone, which would give about 0.78.
  EXPECT_FLOAT_EQ(pad->ButtonValue(negative | 1), 0.8f);
  EXPECT_TRUE(pad->ButtonPressed(negative | 1));
  // Axis 0 is at 0.3, so its negative half has nothing to report.
  EXPECT_FLOAT_EQ(pad->ButtonValue(negative | 0), 0.0f);
  EXPECT_FLOAT_EQ(pad->ButtonValue(GAMEPAD_SWITCH_SOURCE | 0), 0.3f);
  EXPECT_FLOAT_EQ(pad->ButtonValue(GAMEPAD_SWITCH_SOURCE | GAMEPAD_SWITCH_SOURCE_FULL_AXIS | 0), 0.3f);
  EXPECT_FLOAT_EQ(pad->ButtonValue(GAMEPAD_SWITCH_SOURCE | 7), 0.0f);
  // The other way round, the code picks button 1 and returns its value as an axis.
  EXPECT_FLOAT_EQ(pad->AxisValue(GAMEPAD_SWITCH_SOURCE | 1), 0.75f);
  EXPECT_FLOAT_EQ(pad->AxisValue(GAMEPAD_SWITCH_SOURCE | 9), 0.0f);
}

TEST_F(GamePadRecord, ConnectionChangesPostOneEventEachWithTheSlot) {
  KZGamePad::SetGamePadCount(2);
  KZGamePad::ms_ppGamePads[1] = new KZGamePad(4, 2);
  KZGamePad* pad = KZGamePad::ms_ppGamePads[1];
  pad->SetConnected(true);
  // Repeating the state a pad is already in must post nothing; the list below holds exactly one
  // event.
  pad->SetConnected(true);
  EXPECT_EQ(TakeEvents(), (std::vector<PadEvent>{{kGamepadEventSubtype, "gamepad discovered", 1}}));
  EXPECT_EQ(pad->ButtonCount(), 4);

  const float buttons[4] = {1, 1, 1, 1};
  pad->Update(buttons, nullptr);
  pad->SetConnected(false);
  pad->SetConnected(false);
  EXPECT_EQ(TakeEvents(), (std::vector<PadEvent>{{kGamepadEventSubtype, "gamepad lost", 1}}));
  // A lost pad reports no buttons, though it was made with 4 and showed them while connected.
  EXPECT_EQ(pad->ButtonCount(), 0);
  pad->SetConnected(true);
  TakeEvents();
  // Button 0 was at 1 when the pad was lost, and reconnecting must not bring that value back.
  EXPECT_FLOAT_EQ(pad->ButtonValue(0), 0.0f) << "a lost pad is cleared";

  // This record was never put in the table, so its event carries slot -1.
  KZGamePad loose(2, 0);
  loose.SetConnected(true);
  const auto events = TakeEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].type, "gamepad discovered");
  EXPECT_EQ(events[0].padIndex, -1);
}

TEST_F(GamePadRecord, RestartAnnouncesConnectedPadsAndForgetLosesThem) {
  // Of the three slots, 0 holds a pad that isn't connected, 1 is given no pad, and 2 is connected,
  // so only slot 2 may post events.
  KZGamePad::SetGamePadCount(3);
  KZGamePad::ms_ppGamePads[0] = new KZGamePad(2, 0);
  KZGamePad::ms_ppGamePads[2] = new KZGamePad(2, 0);
  KZGamePad::ms_ppGamePads[2]->SetConnected(true);
  TakeEvents();
  // The pad was already connected and its event taken, yet a restart announces it again.
  KZGamePad::GamePadRestart();
  EXPECT_EQ(TakeEvents(), (std::vector<PadEvent>{{kGamepadEventSubtype, "gamepad discovered", 2}}));
  KZGamePad::ForgetAllGamePads();
  EXPECT_EQ(TakeEvents(), (std::vector<PadEvent>{{kGamepadEventSubtype, "gamepad lost", 2}}));
  // Forgetting a pad disconnects it but leaves its record in the table.
  EXPECT_FALSE(KZGamePad::ms_ppGamePads[2]->Connected());
}

TEST_F(GamePadRecord, OptionsAreFoundIgnoringCaseAndReleasedOnClear) {
  // The third argument gives room for two options, which the next two calls fill.
  KZGamePad pad(2, 0, 2);
  pad.InitOptionDouble("Rumble", 0.5);
  pad.InitOptionString("label", "left hand");
  pad.InitOptionBool("third", true);  // no free slot: ignored
  EXPECT_EQ(pad.GetOption("third"), nullptr);
  ASSERT_NE(pad.GetOption("RUMBLE"), nullptr);
  EXPECT_DOUBLE_EQ(pad.GetOption("rumble")->value.val, 0.5);
  RValue value;
  RValue_SetReal(&value, 2.0);
  // The option held a string and now takes a number, so setting may change the kind of value.
  EXPECT_TRUE(pad.SetOption("Label", value));
  EXPECT_DOUBLE_EQ(pad.GetOption("label")->value.val, 2.0);
  EXPECT_FALSE(pad.SetOption("missing", value));
  pad.Clear();
  EXPECT_EQ(pad.GetOption("rumble"), nullptr);
  // Clearing frees the slots as well as the names, so the full pad has room again.
  EXPECT_NE(pad.SelectNextUninitializedOption("again"), nullptr);
}

TEST_F(GamePadRecord, DescriptionKeeps511BytesAndMotorsClamp) {
  KZGamePad pad(1, 0);
  const std::string longName(600, 'x');
  pad.SetDeviceId(longName.c_str());
  // Of 600 bytes the first 511 are kept.
  EXPECT_EQ(std::string(pad.Description()), longName.substr(0, 511));
  // Speeds outside 0 to 1 are brought to the nearer end.
  pad.SetMotorSpeeds(-1.0f, 2.0f);
  EXPECT_FLOAT_EQ(pad.LeftMotor(), 0.0f);
  EXPECT_FLOAT_EQ(pad.RightMotor(), 1.0f);
}

}  // namespace

namespace {

// This backend still fills its slots with records, so callers can use Get on slots 0 to 3 without
// a null check and find them unconnected. Plain codes such as 3 pass through unchanged, while
// codes with the 0x8000 bit, such as 0x8001 and 32785 (0x8011), give -1.
TEST(NullGamepadBackend, KeepsFourEmptySlotsAndTranslatesNoExtendedCode) {
  gamepad_test::ResetGamepads();
  std::unique_ptr<GamepadBackend> backend = MakeNullGamepadBackend();
  backend->Init();
  backend->Update();
  ASSERT_EQ(KZGamePad::msGamePadCount, 4);
  for (int slot = 0; slot < 4; ++slot) EXPECT_FALSE(KZGamePad::Get(slot)->Connected());
  EXPECT_EQ(backend->TranslateButton(0, 3), 3);
  EXPECT_EQ(backend->TranslateButton(0, 0x8001), -1);
  EXPECT_EQ(backend->TranslateAxis(0, 32785), -1);
  // Quitting empties the table, so a slot pointer taken earlier must not be used after this.
  backend->Quit();
  EXPECT_EQ(KZGamePad::msGamePadCount, 0);
  gamepad_test::ResetGamepads();
}

}  // namespace
