// The gamepad built-ins: registration order, the database load, range
// errors, the device-index texts and the mapping database functions.
#include <cstdlib>

#include "Files/Function/Gamepad/GamepadBuiltins.h"
#include "Files/Input/GamePad.h"
#include "Files/Input/GamepadBackend.h"
#include "Files/Input/GamepadMapping.h"
#include "tests/Files/Function/Common/BuiltinTestSupport.h"
#include "tests/Files/Input/GamepadTestSupport.h"

namespace {

// Calls the gamepad built-ins by their script names and checks the answers, partly against the
// KZGamePad records and the SGamepadMapping list behind them. The fixture resets the pads, plants
// one mapping row in the environment while InitGamepadFunctions runs and then calls GamepadInitM,
// so a test starts with registered functions and a loaded database. Pads and database are static
// state shared between tests, hence the reset on both sides. The constant is the planted row's
// GUID in lower case.
constexpr char kExtraGuid[] = "0300000000000000000000000000e0f1";

class GamepadBuiltins : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    gamepad_test::ResetGamepads();
    // The row spells its GUID with upper-case E0F1 while kExtraGuid has e0f1, so the later lookup
    // also shows that letter case does not matter. The final 1 overwrites a value the machine may
    // already have set.
    setenv("SDL_GAMECONTROLLERCONFIG",
           "0300000000000000000000000000E0F1,From Environment,a:b3,platform:linux", 1);
    InitGamepadFunctions();
    // Removed at once so that the row cannot leak into other tests. It also means the variable has
    // to be read during InitGamepadFunctions; GamepadInitM no longer sees it.
    unsetenv("SDL_GAMECONTROLLERCONFIG");
    GamepadInitM();
  }
  void TearDown() override {
    GamepadQuitM();
    gamepad_test::ResetGamepads();
    BuiltinTest::TearDown();
  }
};

TEST_F(GamepadBuiltins, NamesAreRegisteredInTheirOrder) {
  const char* const names[] = {
      "gamepad_is_supported",
      "gamepad_get_device_count",
      "gamepad_is_connected",
      "gamepad_get_description",
      "gamepad_get_button_threshold",
      "gamepad_set_button_threshold",
      "gamepad_get_axis_deadzone",
      "gamepad_set_axis_deadzone",
      "gamepad_button_count",
      "gamepad_button_check",
      "gamepad_button_check_pressed",
      "gamepad_button_check_released",
      "gamepad_button_value",
      "gamepad_axis_count",
      "gamepad_axis_value",
      "gamepad_hat_value",
      "gamepad_hat_count",
      "gamepad_remove_mapping",
      "gamepad_test_mapping",
      "gamepad_get_mapping",
      "gamepad_get_guid",
      "gamepad_set_vibration",
      "gamepad_enumerate",
      "gamepad_add_hardware_mapping_from_string",
      "gamepad_add_hardware_mapping_from_file",
      "gamepad_get_hardware_mappings",
      "gamepad_set_color",
      "gamepad_set_colour",
      "gamepad_set_option",
      "gamepad_get_option",
  };
  // Ties the table to the literal 30 in the loop below: adding or dropping a name stops the build
  // until both are changed.
  static_assert(sizeof names / sizeof names[0] == 30);
  // The first name's index is the base, so the test does not depend on how many functions were
  // registered earlier. The other names must follow without a gap, which puts gamepad_get_option
  // at first + 29.
  const int first = Function_FindBuiltin(names[0]);
  ASSERT_GE(first, 0);
  for (int i = 0; i < 30; ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(Function_FindBuiltin(names[i]), first + i);
  }
}

TEST_F(GamepadBuiltins, StartUpLoadsTheBuiltInRowsThenTheEnvironment) {
  const SGamepadMapping* front = SGamepadMapping::s_pGPDatabaseEntries;
  ASSERT_NE(front, nullptr);
  EXPECT_STREQ(front->name, "From Environment");
  // Compares nodes, not texts: the lookup must return the very entry at the head of the list. New
  // rows go to the front, so the row loaded last is found first.
  EXPECT_EQ(SGamepadMapping::FindFromGUIDText(kExtraGuid), front);
  EXPECT_NE(front->next, nullptr) << "SDL's own rows come first";
}

TEST_F(GamepadBuiltins, SettersRefuseValuesOutsideTheirRange) {
  EXPECT_EQ(Real("gamepad_get_device_count", {}), 4.0);
  EXPECT_EQ(Real("gamepad_is_supported", {}), 1.0);
  const struct {
    const char* setter;
    const char* getter;
    const char* error;
  } cases[] = {
      {"gamepad_set_button_threshold", "gamepad_get_button_threshold",
       "Button threshold is outside the accepted range"},
      {"gamepad_set_axis_deadzone", "gamepad_get_axis_deadzone",
       "Axis dead zone is outside the accepted range"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setter);
    // Kept so that a refused value can be shown to leave the old setting alone. 1.5 and -0.1 lie
    // on either side of the range, and the 1 set afterwards shows that the upper end is included.
    const double before = Real(c.getter, {0});
    for (const double bad : {1.5, -0.1}) {
      const std::string raised = ScriptErrorOf([&] { Real(c.setter, {0, bad}); });
      EXPECT_NE(raised.find(c.error), std::string::npos) << raised;
      EXPECT_DOUBLE_EQ(Real(c.getter, {0}), before);
    }
    Real(c.setter, {0, 1});
    EXPECT_DOUBLE_EQ(Real(c.getter, {0}), 1.0);
    Real(c.setter, {7, 0.3});  // an invalid device is no error
  }
}

TEST_F(GamepadBuiltins, DevicesAnswerWithTheirTexts) {
  EXPECT_EQ(String("gamepad_get_mapping", {-1}), "device index out of range");
  // With four devices the valid indices are 0 to 3, so -1 and 4 are the nearest ones outside.
  EXPECT_EQ(String("gamepad_get_mapping", {4}), "device index out of range");
  EXPECT_EQ(String("gamepad_get_mapping", {0}), "no mapping");
  EXPECT_EQ(String("gamepad_get_guid", {0}), "none");
  EXPECT_EQ(String("gamepad_get_guid", {9}), "device index out of range");
  EXPECT_EQ(String("gamepad_get_description", {9}), "");
  EXPECT_EQ(Real("gamepad_is_connected", {0}), 0.0);
  EXPECT_EQ(Real("gamepad_button_count", {0}), 0.0);
  EXPECT_EQ(Real("gamepad_button_check", {0, 32769}), 0.0);
  EXPECT_EQ(Real("gamepad_axis_value", {-3, 0}), 0.0);

  Call("gamepad_test_mapping", {Number(0), Text("X,Pad,a:b0,leftx:-a3~,")});
  // The text is rebuilt from the mapping, not echoed: platform:linux, absent from the input,
  // appears after the name. The expectation therefore holds for a Linux build.
  EXPECT_EQ(String("gamepad_get_mapping", {0}), "X,Pad,platform:linux,a:b0,leftx:-a3~,");
  Call("gamepad_remove_mapping", {Number(0)});
  EXPECT_EQ(String("gamepad_get_mapping", {0}), "no mapping");

  uint8_t guid[16] = {};
  // Pad 1 gets its GUID by a direct call on the record. Its 16 bytes then print as 32 hex digits,
  // where a pad without one answers "none".
  KZGamePad::Get(1)->FindMappingFromGUID(guid);
  EXPECT_EQ(String("gamepad_get_guid", {1}), "00000000000000000000000000000000");
}

TEST_F(GamepadBuiltins, HardwareMappingsGoToTheDatabaseFront) {
  // Drops the rows loaded by SetUp, so that the whole database text can be compared exactly.
  SGamepadMapping::ClearDatabase();
  EXPECT_EQ(String("gamepad_get_hardware_mappings", {}), "");
  Call("gamepad_add_hardware_mapping_from_string", {Text("A,First,b:b1,")});
  Call("gamepad_add_hardware_mapping_from_string", {Text("no commas")});
  Call("gamepad_add_hardware_mapping_from_string", {Text("B,Second,platform:android,")});
  // Newest row first, each closed by a line break. The text without commas left no row, A gained
  // the platform it lacked, and B kept its android.
  EXPECT_EQ(String("gamepad_get_hardware_mappings", {}),
            "B,Second,platform:android,\nA,First,platform:linux,b:b1,\n");
  EXPECT_EQ(Call("gamepad_add_hardware_mapping_from_file", {Text("missing_gamecontrollerdb.txt")}).val, 0.0);
}

TEST_F(GamepadBuiltins, OptionsAndVibrationReachTheRecord) {
  KZGamePad* pad = KZGamePad::Get(0);
  pad->UpdateOptionCount(1);
  // The option is created on the record itself, because gamepad_set_option only changes existing
  // ones: for "other" it answers 0 below.
  pad->InitOptionDouble("mode", 3.0);
  const RValue& missing = Call("gamepad_get_option", {Number(0), Text("other")});
  EXPECT_EQ(missing.Kind(), VALUE_UNDEFINED);
  // Option names are matched without regard to case: "MODE" finds "mode".
  EXPECT_EQ(Call("gamepad_get_option", {Number(0), Text("MODE")}).val, 3.0);
  const RValue& set = Call("gamepad_set_option", {Number(0), Text("mode"), Number(5)});
  EXPECT_EQ(set.Kind(), VALUE_BOOL);
  EXPECT_EQ(set.val, 1.0);
  EXPECT_EQ(Call("gamepad_set_option", {Number(0), Text("other"), Number(5)}).val, 0.0);
  EXPECT_EQ(Call("gamepad_get_option", {Number(0), Text("mode")}).val, 5.0);

  // Motor strengths are clamped to 0..1, so 2.0 becomes 1 and -1.0 becomes 0.
  Real("gamepad_set_vibration", {0, 2.0, -1.0});
  EXPECT_FLOAT_EQ(pad->LeftMotor(), 1.0f);
  EXPECT_FLOAT_EQ(pad->RightMotor(), 0.0f);
  Real("gamepad_set_colour", {0, 0xFF00FF});
  Real("gamepad_enumerate", {});
}

}  // namespace
