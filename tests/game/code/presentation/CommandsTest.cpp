// The player commands in the test world: the bindings scr_comandos reads
// from the settings file, the pad types, comando_check over every device
// code with keys, mouse and SDL virtual pads, the stick press states and
// the on-screen joystick's gestures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Files/Code/CodeUnit.h"
#include "Files/Code/GameCodeApi.h"
#include "Files/Code/ScriptException.h"
#include "Files/IO/InputState.h"
#include "Files/IO/InputStateData.h"
#include "Files/Input/GamePad.h"
#include "Files/Input/GamepadBackend.h"
#include "Files/Input/Gestures.h"
#include "Files/Variable/GlobalVariables.h"
#include "game/code/presentation/CommandRules.h"
#include "tests/common/ConsoleCapture.h"
#include "tests/game/code/GameWorld.h"
#include "tests/game/code/presentation/VirtualPad.h"

// Drives the game's input scripts through their globals and script calls and compares what they
// leave behind, mostly as text. The Commands fixture sets a known input state, player count and
// flags before a test, and afterwards drops the settings file and runs scr_comandos again so that
// bindings changed by one test do not reach the next. Keys and mouse go straight into the runner's
// step state, while pads pass through virtual devices and count only after GamepadUpdateM.
// Joystick builds on that fixture and feeds gesture events through a ds_map published in
// g_EventData.
RValue& kzl_GlobalScript_scr_comandos(CInstance* self, CInstance* other, RValue& result, int argc,
                                      RValue** args);
RValue& kzl_GlobalScript_scr_virtual_joystick(CInstance* self, CInstance* other, RValue& result, int argc,
                                              RValue** args);
void kzl_Object_obj_virtual_joystick_Create_0(CInstance* self, CInstance* other);
void kzl_Object_obj_virtual_joystick_Other_5(CInstance* self, CInstance* other);
void kzl_Object_obj_virtual_joystick_Gesture_66(CInstance* self, CInstance* other);
void kzl_Object_obj_virtual_joystick_Gesture_67(CInstance* self, CInstance* other);
void kzl_Object_obj_virtual_joystick_Gesture_68(CInstance* self, CInstance* other);
void kzl_Object_obj_virtual_joystick_Draw_64(CInstance* self, CInstance* other);

namespace {

namespace fs = std::filesystem;
using game_world::Array;
using game_world::Builtin;
using game_world::Call;
using game_world::Global;
using game_world::SetGlobal;
using game_world::Show;
using pad_test::VirtualPad;

using game_world::SettingsPath;

// Reads in binary so the text compared is byte for byte what was written. A file that cannot be
// opened gives an empty string, not an error.
std::string ReadSettings() {
  std::ifstream file(SettingsPath(), std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// scr_comandos run again over the settings file as it is now, as at start.
void RunComandos() {
  // The global object serves as both self and other, since the script is run outside any instance.
  CInstance* global = AsInstance(g_pGlobal);
  QJRValue ignored;
  kzl_GlobalScript_scr_comandos(global, global, ignored, 0, nullptr);
}

class Commands : public game_world::GameCodeTest {
 protected:
  // The flags start off because some of them suppress input: with in_ridizado_get set
  // comando_check answers false, and with interacting_with_npc or in_pause_any set a joystick
  // gesture does not start. Tests that need one raise it themselves.
  void SetUp() override {
    GameCodeTest::SetUp();
    InputState_Reset();
    SetGlobal("multiplayer_n_jogadores", QJRValue(1.0));
    SetGlobal("in_ridizado_get", QJRValue(false));
    SetGlobal("interacting_with_npc", QJRValue(false));
    SetGlobal("in_pause_any", QJRValue(false));
    SetGlobal("in_planejamento", QJRValue(false));
  }
  // Virtual pads are locals of the test body, so they are already destroyed here and the update
  // lets the runner catch up with that. The settings file has to go before RunComandos, or the
  // test's own bindings would be read back in. The base teardown comes last because the script
  // still needs the game world.
  void TearDown() override {
    InputState_Reset();
    GamepadUpdateM();
    fs::remove(SettingsPath());
    RunComandos();
    GameCodeTest::TearDown();
  }
};

TEST_F(Commands, WithoutASettingsFileTheDefaultsAreBoundAndThePadTypesWritten) {
  fs::remove(SettingsPath());
  RunComandos();
  // Each row picks one command's list out of a global that is indexed by command. The
  // whole-keyboard lists join those of the halves: command 4 has 32 on the right and 82 on the
  // left, so the whole keyboard has [32, 82].
  const struct {
    const char* global;
    int command;
    const char* list;
  } lists[] = {
      {"comandos_teclado_inteiro", 4, "[32, 82]"},    {"comandos_teclado_esquerdo", 4, "[82]"},
      {"comandos_teclado_direito", 4, "[32]"},        {"comandos_teclado_direito", 6, "[46, 8]"},
      {"comandos_teclado_inteiro", 6, "[27, 46, 8]"}, {"comandos_teclado_inteiro", 0, "[37, 65]"},
      {"comandos_teclado_esquerdo", 8, "[81]"},       {"comandos_joystick_3", 7, "[32774, 32776]"},
      {"comandos_joystick_0", 4, "[32769]"},
  };
  for (const auto& l : lists) {
    SCOPED_TRACE(l.global);
    EXPECT_EQ(Show(Global(l.global)[l.command]), l.list);
  }
  // Player 0 starts on device 10 and the others on 0, which answers no command.
  EXPECT_EQ(Show(Global("input_player")), "[10, 0, 0, 0]");
  // -100 marks a slot without a known pad type.
  EXPECT_EQ(Show(Global("joystick_tipo")), "[-100, -100, -100, -100]");
  // One pair per pad slot, the stick's state and its timer; state 3 is not held.
  EXPECT_EQ(Show(Global("comando_joystick_check_pressed_l")), "[[3, 0], [3, 0], [3, 0], [3, 0]]");
  const std::string settings = ReadSettings();
  // Default bindings live only in the globals. The file gets the pad types and no COMANDOS
  // section, so the type section stands at offset 0.
  EXPECT_EQ(settings.find("COMANDOS"), std::string::npos) << settings;
  EXPECT_EQ(settings.find("[joystick_tipo]"), 0u) << settings;
  // Numbers are stored as quoted text with six decimals, which is why the binding parser also has
  // to accept forms such as 32769.000000.
  for (int slot = 0; slot < 4; ++slot)
    EXPECT_NE(settings.find("joystick_" + std::to_string(slot) + "=\"-100.000000\""), std::string::npos)
        << settings;
}

TEST_F(Commands, StoredListsReplaceTheDefaultsAndPiecesThatAreNoNumberAreDropped) {
  // An entry's name is the list's global without its comandos_ prefix, then the command:
  // joystick_1_4 fills comandos_joystick_1[4]. The temporary stream is closed at the end of this
  // statement, so the text is on disk before the script reads it.
  std::ofstream(SettingsPath()) << "[COMANDOS]\n"
                                   "teclado_inteiro_1=\"39||68||\"\n"
                                   "teclado_inteiro_2=\"\"\n"
                                   "teclado_esquerdo_0=\"-1||17||65||\"\n"
                                   "joystick_1_4=\"32770||\"\n"
                                   "teclado_direito_3=\"40||baixo||  83 ||0x20||\"\n";
  // The capture must exist before the script runs, because the rejected pieces are reported while
  // it reads the file.
  runner_test::ConsoleCapture console;
  RunComandos();
  EXPECT_EQ(Show(Global("comandos_teclado_inteiro")[1]), "[39, 68]");
  // An entry that is present but empty unbinds the command; it does not fall back to the default.
  EXPECT_EQ(Show(Global("comandos_teclado_inteiro")[2]), "[]");
  EXPECT_EQ(Show(Global("comandos_teclado_esquerdo")[0]), "[-1, 17, 65]");
  EXPECT_EQ(Show(Global("comandos_joystick_1")[4]), "[32770]");
  // This entry is not in the file, so the default stays although the same command was replaced for
  // slot 1.
  EXPECT_EQ(Show(Global("comandos_joystick_0")[4]), "[32769]");
  // Spaces around a number are accepted, so "  83 " gives 83, while the word and the hexadecimal
  // form are dropped without losing their neighbours.
  EXPECT_EQ(Show(Global("comandos_teclado_direito")[3]), "[40, 83]");
  EXPECT_NE(console.Text().find("COMANDOS teclado_direito_3: \"baixo\""), std::string::npos)
      << console.Text();
  EXPECT_NE(console.Text().find("COMANDOS teclado_direito_3: \"0x20\""), std::string::npos) << console.Text();
}

TEST_F(Commands, BindingTextsReadAsTheSettingsFileKeepsThem) {
  // The closing separator is optional and empty pieces are skipped without being reported. A
  // single bar does not separate, so "3|4" is one bad piece. Text that reads as a double but is
  // not finite is rejected too, including 1e999, which overflows.
  const struct {
    const char* text;
    std::vector<double> codes;
    std::vector<std::string> rejected;
  } cases[] = {
      {"37||65||", {37, 65}, {}},
      {"", {}, {}},
      {"||||", {}, {}},
      {"-1||17||65||", {-1, 17, 65}, {}},
      {"32769.000000||", {32769}, {}},
      {"12", {12}, {}},
      {"a||5||", {5}, {"a"}},
      {"nan||inf||1e999||", {}, {"nan", "inf", "1e999"}},
      {"3|4||", {}, {"3|4"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<double> codes;
    std::vector<std::string> rejected;
    game_code::ParseBindingText(c.text, codes, rejected);
    EXPECT_EQ(codes, c.codes);
    EXPECT_EQ(rejected, c.rejected);
  }
}

TEST_F(Commands, PadTypesAreDetectedFromTheWordsOfThePad) {
  // Words are looked for in both the description and the mapping, whatever their case. Type 2 wins
  // over type 1 when both match, as in the DUALSENSE and NINTENDO row, and a pad with no known
  // word is type 0.
  const struct {
    const char* description;
    const char* mapping;
    double type;
  } words[] = {
      {"Wireless Controller", "030000004c050000cc09000011810000,Ps4 Pad,a:b1", 1},
      {"DualSense Wireless Controller", "", 1},
      {"Generic", "nintendo switch pro controller", 2},
      {"DUALSENSE", "NINTENDO", 2},
      {"Joy-Con (L)", "", 2},
      {"Xbox Controller", "030000005e040000,Xbox,a:b0", 0},
      {"", "", 0},
  };
  for (const auto& w : words) {
    SCOPED_TRACE(w.description);
    EXPECT_EQ(game_code::DetectPadType(w.description, w.mapping), w.type);
  }

  // Detection on the runner's pads records the type and writes nothing.
  fs::remove(SettingsPath());
  RunComandos();
  const std::string before = ReadSettings();
  // The names carry the words that detection looks for, giving types 0, 1 and 2 in order. The
  // third holds words of both kinds, to show that type 2 also wins on a real slot.
  VirtualPad first("Commands Pad");
  VirtualPad second("Commands Pad ps4");
  VirtualPad third("Commands DualSense Nintendo");
  // The runner sees the new pads only after this update; without it the slots would still be empty
  // when their types are asked for.
  GamepadUpdateM();
  for (int slot = 0; slot < 3; ++slot)
    EXPECT_TRUE(Call("joystick_set_tipo", {QJRValue(double(slot))}).asBool()) << slot;
  EXPECT_EQ(Show(Global("joystick_tipo")), "[0, 1, 2, -100]");
  // A recorded type is not detected again.
  EXPECT_TRUE(Call("joystick_set_tipo", {1.0, -1.0}).asBool());
  EXPECT_EQ(Show(Global("joystick_tipo")), "[0, 1, 2, -100]");
  EXPECT_EQ(ReadSettings(), before);

  // A type given for an empty slot is written, then forgotten.
  EXPECT_FALSE(Call("joystick_set_tipo", {3.0, 0.0}).asBool());
  EXPECT_EQ(Show(Global("joystick_tipo")), "[0, 1, 2, -100]");
  EXPECT_NE(ReadSettings().find("joystick_3=\"0.000000\""), std::string::npos) << ReadSettings();
}

TEST_F(Commands, DetectionAtStartReadsAMissingEntryAsNone) {
  // A stored -1 asks for detection, while a missing entry reads as -100. Slot 0 has a pad and
  // becomes 1, slot 1 asks but has no pad and ends at -100, and slots 2 and 3 have no entry.
  std::ofstream(SettingsPath()) << "[joystick_tipo]\njoystick_0=\"-1.000000\"\njoystick_1=\"-1.000000\"\n";
  // The global still holds the types of an earlier run; clearing it gives the script the state it
  // meets when the game starts.
  SetGlobal("joystick_tipo", QJRValue());
  VirtualPad pad("Commands Playstation Pad");
  // The pad has to be known to the runner before scr_comandos runs, since detection happens inside
  // that call.
  GamepadUpdateM();
  RunComandos();
  EXPECT_EQ(Show(Global("joystick_tipo")), "[1, -100, -100, -100]");
}

// What a check case holds down, presses or releases this step.
struct Input {
  std::vector<int> keysDown, keysPressed, keysReleased;
  bool mouseDown = false, mousePressed = false, mouseReleased = false;
  // -1 matches no slot, so the default Input leaves the pads at rest.
  int padSlot = -1, padButton = -1;  // held
  double padUpShare = 0;             // the pad's left stick up, a share of its travel
  int stickState = -1;               // right stick state of padSlot, for modes 1 and 2
};
Input Down(std::vector<int> keys) {
  Input in;
  in.keysDown = std::move(keys);
  return in;
}
Input Pressed(std::vector<int> keys) {
  Input in;
  in.keysPressed = std::move(keys);
  return in;
}
Input Released(std::vector<int> keys) {
  Input in;
  in.keysReleased = std::move(keys);
  return in;
}
Input Mouse(bool down, bool pressed, bool released) {
  Input in;
  in.mouseDown = down;
  in.mousePressed = pressed;
  in.mouseReleased = released;
  return in;
}
Input PadButton(int slot, int button) {
  Input in;
  in.padSlot = slot;
  in.padButton = button;
  return in;
}
Input PadUp(int slot, double share) {
  Input in;
  in.padSlot = slot;
  in.padUpShare = share;
  return in;
}
Input StickRight(int slot, int state) {
  Input in;
  in.padSlot = slot;
  in.stickState = state;
  return in;
}

// Keys are only ever set here, never cleared, so InputState_Reset has to run first or keys of an
// earlier case would still count. The mouse fields are overwritten either way. The pad fields are
// left to the caller, which owns the virtual pads.
void Apply(const Input& in) {
  InputStepState& step = IO_StepState();
  for (int key : in.keysDown) step.keyDown[key] = 1;
  for (int key : in.keysPressed) step.keyPressed[key] = 1;
  for (int key : in.keysReleased) step.keyReleased[key] = 1;
  step.buttonDown[0] = in.mouseDown;
  step.buttonPressed[0] = in.mousePressed;
  step.buttonReleased[0] = in.mouseReleased;
}

TEST_F(Commands, ChecksAnswerByDeviceCommandAndMode) {
  VirtualPad pads[3] = {VirtualPad("Commands Check 0"), VirtualPad("Commands Check 1"),
                        VirtualPad("Commands Check 2")};
  GamepadUpdateM();
  // The cases name pads by slot, so they mean nothing unless the three pads took slots 0 to 2 and
  // slot 3 is empty. Hence assertions that stop the test.
  ASSERT_TRUE(Builtin("gamepad_is_connected", {2.0}).asBool());
  ASSERT_FALSE(Builtin("gamepad_is_connected", {3.0}).asBool());
  // As the rows show, devices 1 to 3 are pad slots 0 to 2, 5 is the whole keyboard, 7 and 8 its
  // left and right halves, and 9 the mouse alone; 10 takes keys, mouse and pads together. Modes
  // are 0 held, 1 pressed, 2 released and 3 not held, with undefined read as 0. Mode 3 is true for
  // a player without a device, since nothing of theirs is held. The last field is the stick flag,
  // which when off leaves only the buttons.
  const struct {
    const char* name;
    std::vector<double> devices;
    double players;
    double player, command;
    QJRValue mode;
    Input in;
    bool expected;
    bool stick;
  } cases[] = {
      {"whole keyboard, left held by A", {10, 0, 0, 0}, 1, 0, 0, 0.0, Down({65}), true, true},
      {"whole keyboard, left held by the arrow", {5, 0, 0, 0}, 1, 0, 0, 0.0, Down({37}), true, true},
      {"left half ignores the arrow", {7, 0, 0, 0}, 1, 0, 0, 0.0, Down({37}), false, true},
      {"right half takes the arrow", {8, 0, 0, 0}, 1, 0, 0, 0.0, Down({37}), true, true},
      {"mouse alone has no keys", {9, 0, 0, 0}, 1, 0, 0, 0.0, Down({65}), false, true},
      {"device 0 has nothing", {0, 0, 0, 0}, 1, 0, 4, 0.0, Down({32}), false, true},
      {"an unknown device has nothing", {11, 0, 0, 0}, 1, 0, 4, 0.0, Down({32}), false, true},
      {"pressed", {10, 0, 0, 0}, 1, 0, 4, 1.0, Pressed({82}), true, true},
      {"pressed is not held", {10, 0, 0, 0}, 1, 0, 4, 1.0, Down({82}), false, true},
      {"released by either key", {10, 0, 0, 0}, 1, 0, 0, 2.0, Released({65}), true, true},
      {"mode 3 of a held command", {10, 0, 0, 0}, 1, 0, 0, 3.0, Down({65}), false, true},
      {"mode 3 of a free command", {10, 0, 0, 0}, 1, 0, 0, 3.0, Down({66}), true, true},
      {"mode 3 of a player without a device", {0, 0, 0, 0}, 1, 0, 0, 3.0, Down({65}), true, true},
      {"an unknown mode", {10, 0, 0, 0}, 1, 0, 0, 4.0, Down({65}), false, true},
      {"the mode defaults to held", {10, 0, 0, 0}, 1, 0, 0, QJRValue(), Down({65}), true, true},
      {"the click of the mouse owner", {10, 0, 0, 0}, 2, 0, 5, 0.0, Mouse(true, false, false), true, true},
      {"the click of another player", {10, 0, 0, 0}, 2, 1, 5, 0.0, Mouse(true, false, false), false, true},
      {"player 1 has no device", {10, 0, 0, 0}, 2, 1, 0, 0.0, Down({65, 37}), false, true},
      {"the click pressed", {6, 0, 0, 0}, 1, 0, 5, 1.0, Mouse(false, true, false), true, true},
      {"the click released", {9, 0, 0, 0}, 1, 0, 5, 2.0, Mouse(false, false, true), true, true},
      {"the click not held", {9, 0, 0, 0}, 1, 0, 5, 3.0, Input(), true, true},
      {"the click not held while held", {9, 0, 0, 0}, 1, 0, 5, 3.0, Mouse(true, false, false), false, true},
      {"no mouse owner: no click", {5, 7, 0, 0}, 2, 0, 5, 0.0, Mouse(true, false, false), false, true},
      {"device 10, d-pad left on slot 2",
       {10, 0, 0, 0},
       1,
       0,
       0,
       0.0,
       PadButton(2, pad_test::kPadDpadLeft),
       true,
       true},
      {"device 3 is slot 2 alone",
       {3, 0, 0, 0},
       1,
       0,
       0,
       0.0,
       PadButton(2, pad_test::kPadDpadLeft),
       true,
       true},
      {"device 2 does not see slot 2",
       {2, 0, 0, 0},
       1,
       0,
       0,
       0.0,
       PadButton(2, pad_test::kPadDpadLeft),
       false,
       true},
      {"confirm on pad 1's A", {2, 0, 0, 0}, 1, 0, 4, 0.0, PadButton(1, pad_test::kPadA), true, true},
      {"device 2, stick up past half", {2, 0, 0, 0}, 1, 0, 2, 0.0, PadUp(1, 0.7), true, true},
      {"device 2, stick up at 40 %", {2, 0, 0, 0}, 1, 0, 2, 0.0, PadUp(1, 0.4), false, true},
      {"the stick flag off ignores the stick", {2, 0, 0, 0}, 1, 0, 2, 0.0, PadUp(1, 0.7), false, false},
      {"the stick flag off keeps the d-pad",
       {2, 0, 0, 0},
       1,
       0,
       2,
       0.0,
       PadButton(1, pad_test::kPadDpadUp),
       true,
       false},
      {"a stick press answers pressed",
       {1, 0, 0, 0},
       1,
       0,
       1,
       1.0,
       StickRight(0, game_code::kStickPressed),
       true,
       true},
      {"a held stick is not pressed",
       {1, 0, 0, 0},
       1,
       0,
       1,
       1.0,
       StickRight(0, game_code::kStickHeld),
       false,
       true},
      {"a stick release answers released",
       {1, 0, 0, 0},
       1,
       0,
       1,
       2.0,
       StickRight(0, game_code::kStickReleased),
       true,
       true},
      {"the stick flag off ignores the press",
       {1, 0, 0, 0},
       1,
       0,
       1,
       1.0,
       StickRight(0, game_code::kStickPressed),
       false,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    InputState_Reset();
    Apply(c.in);
    // All three pads are written in each case, including the releases, because a virtual pad keeps
    // its state and a button from an earlier case would otherwise stay down.
    for (int slot = 0; slot < 3; ++slot) {
      for (int button : {pad_test::kPadA, pad_test::kPadDpadUp, pad_test::kPadDpadLeft})
        pads[slot].Button(button, slot == c.in.padSlot && button == c.in.padButton);
      // Up is the negative direction of the axis, so a share of 0.7 is sent as -0.7. The cases at
      // 0.7 and 0.4 lie on either side of the half-way threshold.
      pads[slot].Axis(pad_test::kPadLeftY, slot == c.in.padSlot ? -c.in.padUpShare : 0);
    }
    // Must follow the button and axis changes, which the checks see only once the runner has
    // polled the pads.
    GamepadUpdateM();
    // Pressed and released for a stick come from this stored state, not from the axis, so the case
    // writes it directly. Slots the case does not name get 3, not held, with a timer of 0.
    QJRValue states = Array({});
    for (int slot = 0; slot < 4; ++slot)
      QJArraySet(states, slot,
                 Array({double(slot == c.in.padSlot && c.in.stickState >= 0 ? c.in.stickState : 3), 0.0}));
    SetGlobal("comando_joystick_check_pressed_r", states);
    QJRValue devices = Array({c.devices[0], c.devices[1], c.devices[2], c.devices[3]});
    SetGlobal("input_player", devices);
    SetGlobal("multiplayer_n_jogadores", QJRValue(c.players));
    EXPECT_EQ(Call("comando_check", {c.player, c.command, c.mode, c.stick}).asBool(), c.expected);
    // The feedback form blocks every answer.
    SetGlobal("in_ridizado_get", QJRValue(true));
    // The same call with the same input, so a false answer here can come only from the flag.
    EXPECT_FALSE(Call("comando_check", {c.player, c.command, c.mode, c.stick}).asBool());
    SetGlobal("in_ridizado_get", QJRValue(false));
  }
  InputState_Reset();
  // The hand-written stick states are dropped before the script runs again, so it does not start
  // from the last case's values.
  SetGlobal("comando_joystick_check_pressed_r", QJRValue());
  RunComandos();
}

TEST_F(Commands, CombinationsNeedEveryCodeAndPlainListsAny) {
  // A leading -1 is a marker, not a key: it turns the list into a combination in which both 17 and
  // 65 are needed. Without it either key of the list is enough.
  const QJRValue combination = Array({-1.0, 17.0, 65.0});
  const QJRValue plain = Array({37.0, 65.0});
  // Mode 3 negates the whole combination, so holding 65 alone counts as not held. In the last row
  // both keys are down but neither was released this step, so mode 2 is false.
  const struct {
    const QJRValue* list;
    double mode;
    Input in;
    bool expected;
  } cases[] = {
      {&combination, 1, Pressed({17, 65}), true}, {&combination, 1, Pressed({65}), false},
      {&combination, 0, Down({17, 65}), true},    {&combination, 0, Down({65}), false},
      {&combination, 3, Down({65}), true},        {&combination, 3, Down({17, 65}), false},
      {&plain, 2, Released({37}), true},          {&plain, 2, Released({65}), true},
      {&plain, 2, Down({37, 65}), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Show(*c.list) + " mode " + std::to_string(c.mode));
    InputState_Reset();
    Apply(c.in);
    EXPECT_EQ(Call("check_comando_teclado", {*c.list, c.mode}).asBool(), c.expected);
  }
  // An empty list, a plain number and undefined all answer false instead of raising an error.
  for (const QJRValue& none : {Array({}), QJRValue(5.0), QJRValue()})
    EXPECT_FALSE(Call("check_comando_teclado", {none, 0.0}).asBool());
  InputState_Reset();
}

TEST_F(Commands, TheMouseOwnerIsTheFirstLocalPlayerWithAMouseDevice) {
  // Devices 6, 9 and 10 own the mouse here. The lowest player index wins, and -1 means nobody:
  // with one player, device 6 at index 1 is out of reach. A fractional count of 4.9 still reaches
  // player 3.
  const struct {
    std::vector<double> devices;
    double players, owner;
  } cases[] = {
      {{5, 6, 0, 0}, 3, 1},  {{5, 7, 8, 0}, 3, -1},  {{9, 10, 0, 0}, 3, 0},
      {{5, 6, 0, 0}, 1, -1}, {{5, 5, 5, 9}, 4.9, 3}, {{10, 0, 0, 0}, 0, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Show(Array({c.devices[0], c.devices[1], c.devices[2], c.devices[3]})));
    SetGlobal("input_player", Array({c.devices[0], c.devices[1], c.devices[2], c.devices[3]}));
    SetGlobal("multiplayer_n_jogadores", QJRValue(c.players));
    EXPECT_EQ(Call("comando_player_clicked").asReal(), c.owner);
  }
  // Works on the list left by the last case, [10, 0, 0, 0], and must change player 2 alone.
  Call("input_player_set", {2.0, 7.0});
  EXPECT_EQ(Show(Global("input_player")), "[10, 0, 7, 0]");
}

TEST_F(Commands, AStickPressRepeatsWhileHeld) {
  using game_code::StepStick;
  using game_code::StickState;
  // Feeds the steps one after another from a fresh StickState and returns the state after each: 0
  // held, 1 pressed, 2 released, 3 not held. Deltas are in microseconds, so 16667 is one step at
  // 60 a second.
  auto run = [](std::vector<std::pair<bool, double>> steps) {
    StickState state;
    std::vector<int> states;
    for (const auto& [pushed, delta] : steps) {
      state = StepStick(state, pushed, delta);
      states.push_back(int(state.state));
    }
    return states;
  };
  // Held for a second at 60 steps a second.
  const std::vector<int> held = run(std::vector<std::pair<bool, double>>(60, {true, 16667}));
  for (int step = 0; step < 60; ++step) {
    SCOPED_TRACE(step);
    // The press at step 0 starts a wait of 500000 that begins counting on the next step. After
    // step 29 it has counted 29 * 16667 = 483343, and at step 30 it reaches 500010, so that step
    // reports released and step 31 a new press.
    EXPECT_EQ(held[step], step == 0 || step == 31 ? 1 : step == 30 || step == 61 ? 2 : 0);
  }
  // Letting go reports released for exactly one step, then not held.
  EXPECT_EQ(run({{true, 16667}, {false, 16667}, {false, 16667}}), (std::vector<int>{1, 2, 3}));
  // One long step is enough to use up the wait; the stick still passes through released before it
  // is pressed again.
  EXPECT_EQ(run({{true, 16667}, {true, 500000}, {true, 16667}}), (std::vector<int>{1, 2, 1}));
  // A release that falls on a repeat's released step goes straight to not held.
  EXPECT_EQ(run({{true, 16667}, {true, 500000}, {false, 16667}}), (std::vector<int>{1, 2, 3}));
  // A state outside the known four is left as it is, even with the stick pushed.
  EXPECT_EQ(StepStick({7, 10}, true, 16667).state, 7);
  // The timer counts down by the step's delta: 100 - 50 = 50.
  EXPECT_EQ(StepStick({0, 100}, true, 50).timer, 50);
}

// The joystick's gesture events, called with the event's map as the runner
// gives it; self is a struct standing in for the instance.
class Joystick : public Commands {
 protected:
  // The script creates the joystick globals that the Create event and the gestures work on, so it
  // runs first. Drawing is recorded so that a test can read the calls back with TakeCalls.
  void SetUp() override {
    Commands::SetUp();
    CInstance* global = AsInstance(g_pGlobal);
    QJRValue ignored;
    kzl_GlobalScript_scr_virtual_joystick(global, global, ignored, 0, nullptr);
    QJSetInstance(&m_self);
    m_map = game_world::Builtin("ds_map_create").asInt32();
    game_world::RecordBuiltins({"draw_sprite_ext"});
    kzl_Object_obj_virtual_joystick_Create_0(Self(), Self());
  }
  void TearDown() override {
    // Cleared before the map is destroyed, so g_EventData never names a map that is gone.
    g_EventData = -1;
    game_world::Builtin("ds_map_destroy", {double(m_map)});
    Commands::TearDown();
  }
  CInstance* Self() { return AsInstance(m_self.pObj); }
  // The map is emptied first because ds_map_add does not replace a key that already exists; a
  // second gesture would otherwise keep the first one's position. g_EventData names the map only
  // while the event runs.
  void Gesture(void (*event)(CInstance*, CInstance*), double touch, double x, double y) {
    game_world::Builtin("ds_map_clear", {double(m_map)});
    game_world::Builtin("ds_map_add", {double(m_map), "touch", touch});
    game_world::Builtin("ds_map_add", {double(m_map), "guiposX", x});
    game_world::Builtin("ds_map_add", {double(m_map), "guiposY", y});
    g_EventData = m_map;
    event(Self(), Self());
    g_EventData = -1;
  }
  // The list reads touch, knob x, knob y, base x, base y, radius. A touch of -1 means idle.
  static std::string State() {
    return Show(Global("virtual_joystick")) +
           (Global("virtual_joystick_dragging").asBool() ? " dragging" : "");
  }

  QJRValue m_self;
  int m_map = -1;
};

TEST_F(Joystick, TheKnobFollowsItsDragWithinTheRadius) {
  EXPECT_EQ(State(), "[-1, 0, 0, 0, 0, 48]");
  Gesture(kzl_Object_obj_virtual_joystick_Gesture_66, 0, 400, 600);
  EXPECT_EQ(State(), "[0, 400, 600, 400, 600, 48] dragging");
  // The finger is 100 to the right of the base but the radius is 48, so the knob stops at 400 + 48
  // = 448.
  Gesture(kzl_Object_obj_virtual_joystick_Gesture_67, 0, 500, 600);
  EXPECT_EQ(State(), "[0, 448, 600, 400, 600, 48] dragging");
  // An offset of 30 lies within the radius, so the knob sits right under the finger.
  Gesture(kzl_Object_obj_virtual_joystick_Gesture_67, 0, 400, 570);
  EXPECT_EQ(State(), "[0, 400, 570, 400, 600, 48] dragging");
  const QJRValue joystick = Global("virtual_joystick");
  // Knob minus base over the radius gives the push as a share: (570 - 600) / 48 = -0.625, negative
  // for up.
  EXPECT_DOUBLE_EQ((QJRValue(joystick[2]).asReal() - QJRValue(joystick[4]).asReal()) / 48, -0.625);
  // A second touch neither moves nor takes the joystick; the first one's end idles it.
  Gesture(kzl_Object_obj_virtual_joystick_Gesture_66, 1, 100, 100);
  Gesture(kzl_Object_obj_virtual_joystick_Gesture_67, 1, 120, 100);
  EXPECT_EQ(State(), "[0, 400, 570, 400, 600, 48] dragging");
  Gesture(kzl_Object_obj_virtual_joystick_Gesture_68, 1, 120, 100);
  EXPECT_EQ(State(), "[0, 400, 570, 400, 600, 48] dragging");
  // The end frees the touch and the dragging flag but leaves the last positions in place, so
  // idleness must be judged by the touch, not by the knob.
  Gesture(kzl_Object_obj_virtual_joystick_Gesture_68, 0, 400, 570);
  EXPECT_EQ(State(), "[-1, 400, 570, 400, 600, 48]");
  // The second finger is still down, yet its drag does not take over the idle joystick; only a new
  // start can.
  Gesture(kzl_Object_obj_virtual_joystick_Gesture_67, 1, 130, 100);
  EXPECT_EQ(State(), "[-1, 400, 570, 400, 600, 48]");
}

TEST_F(Joystick, DragsWhileTalkingPausedOrAcrossARoomChangeDoNotDrive) {
  // The start is refused while talking, so touch 3 never owns the joystick and its later drag does
  // nothing even though the flag is off again.
  SetGlobal("interacting_with_npc", QJRValue(true));
  Gesture(kzl_Object_obj_virtual_joystick_Gesture_66, 3, 10, 10);
  SetGlobal("interacting_with_npc", QJRValue(false));
  Gesture(kzl_Object_obj_virtual_joystick_Gesture_67, 3, 50, 10);
  Gesture(kzl_Object_obj_virtual_joystick_Gesture_68, 3, 50, 10);
  EXPECT_EQ(State(), "[-1, 0, 0, 0, 0, 48]");

  SetGlobal("in_pause_any", QJRValue(true));
  Gesture(kzl_Object_obj_virtual_joystick_Gesture_66, 4, 10, 10);
  EXPECT_EQ(State(), "[-1, 0, 0, 0, 0, 48]");
  SetGlobal("in_pause_any", QJRValue(false));
  Gesture(kzl_Object_obj_virtual_joystick_Gesture_66, 4, 10, 10);
  // Pausing in the middle of a drag freezes the knob at x 10 instead of moving it to 20, but the
  // touch keeps the joystick.
  SetGlobal("in_pause_any", QJRValue(true));
  Gesture(kzl_Object_obj_virtual_joystick_Gesture_67, 4, 20, 10);
  EXPECT_EQ(State(), "[4, 10, 10, 10, 10, 48] dragging");
  // A drag still ends while paused.
  Gesture(kzl_Object_obj_virtual_joystick_Gesture_68, 4, 20, 10);
  EXPECT_EQ(State(), "[-1, 10, 10, 10, 10, 48]");
  SetGlobal("in_pause_any", QJRValue(false));

  Gesture(kzl_Object_obj_virtual_joystick_Gesture_66, 5, 10, 10);
  // No end gesture is sent here: this event alone has to free the joystick, or it would stay held
  // by touch 5.
  kzl_Object_obj_virtual_joystick_Other_5(Self(), Self());
  EXPECT_EQ(State(), "[-1, 10, 10, 10, 10, 48]");
}

TEST_F(Joystick, EventsWithoutATouchOrAPositionAreIgnored) {
  // The map is filled by hand because Gesture adds both positions, and this event must carry a
  // touch without them.
  game_world::Builtin("ds_map_clear", {double(m_map)});
  game_world::Builtin("ds_map_add", {double(m_map), "touch", 0.0});
  g_EventData = m_map;
  kzl_Object_obj_virtual_joystick_Gesture_66(Self(), Self());
  EXPECT_EQ(State(), "[-1, 0, 0, 0, 0, 48]");
  // A position that is not a number counts as missing, so it cannot spread into the knob and base
  // coordinates.
  Gesture(kzl_Object_obj_virtual_joystick_Gesture_66, 0, std::nan(""), 10);
  EXPECT_EQ(State(), "[-1, 0, 0, 0, 0, 48]");
}

TEST_F(Joystick, TheArrowTurnsTowardsTheKnob) {
  // Throws away calls recorded so far, so that an empty result below speaks for this draw alone.
  game_world::TakeCalls();
  kzl_Object_obj_virtual_joystick_Draw_64(Self(), Self());
  EXPECT_TRUE(game_world::TakeCalls().empty());  // idle: nothing drawn
  // The arrow's angle is the knob's direction minus 55, counted anticlockwise from the right: 0 -
  // 55 = -55 to the right and 90 - 55 = 35 upwards.
  const struct {
    double x, y;
    const char* arrow;
  } knobs[] = {{500, 600, "-55"}, {400, 500, "35"}};
  for (const auto& k : knobs) {
    SCOPED_TRACE(k.arrow);
    Gesture(kzl_Object_obj_virtual_joystick_Gesture_66, 0, 400, 600);
    Gesture(kzl_Object_obj_virtual_joystick_Gesture_67, 0, k.x, k.y);
    kzl_Object_obj_virtual_joystick_Draw_64(Self(), Self());
    const std::vector<std::string> calls = game_world::TakeCalls();
    // The checks index the calls by order: the base, then the knob, then the arrow. An assertion
    // is needed, as fewer calls would make those reads run past the end.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_NE(calls[0].find(", 400, 600, "), std::string::npos) << calls[0];
    // Both knobs are dragged 100 away and held to the radius of 48: x 448 to the right, or y 600 -
    // 48 = 552 upwards.
    EXPECT_NE(calls[1].find(k.x > 400 ? ", 448, 600, " : ", 400, 552, "), std::string::npos) << calls[1];
    EXPECT_NE(calls[2].find(std::string(", ") + k.arrow + ", "), std::string::npos) << calls[2];
    // Ends the drag so that the next knob starts from an idle joystick.
    Gesture(kzl_Object_obj_virtual_joystick_Gesture_68, 0, k.x, k.y);
  }
  // With the pause set before the touch, the start is refused, the joystick stays idle and nothing
  // is drawn.
  SetGlobal("in_pause_any", QJRValue(true));
  Gesture(kzl_Object_obj_virtual_joystick_Gesture_66, 0, 400, 600);
  kzl_Object_obj_virtual_joystick_Draw_64(Self(), Self());
  EXPECT_TRUE(game_world::TakeCalls().empty());
}

}  // namespace
