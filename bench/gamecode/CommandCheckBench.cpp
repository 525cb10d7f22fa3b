// comando_check asked 10k times a step for a player on the whole keyboard
// and every pad slot (device 10) with four pads connected and nothing held,
// so every key and pad code is tested: through the game's global function,
// against the same questions asked of the keyboard and gamepad built-ins
// directly in the same order (each pad code: connected, dead zone, button,
// and for a held d-pad direction the stick's axis).
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Files/Base/MemoryManager.h"
#include "Files/Code/GameCodeApi.h"
#include "Files/IO/LoadSave.h"
#include "Files/Input/GamepadBackend.h"
#include "Files/Runner/Startup.h"
#include "Files/Variable/GlobalVariables.h"

// Two benchmarks walk the same cycle of commands and modes, one calling the input built-ins
// itself, the other calling the method held in the global object. Both begin with Ready, whose
// static initializer sets up the runtime and the pads and runs this script once, whichever
// benchmark comes first. The built-ins, the method and the argument values are prepared ahead of
// the loops over state, so only the questions are timed.
RValue& kzl_GlobalScript_scr_comandos(CInstance* self, CInstance* other, RValue& result, int argc,
                                      RValue** args);

namespace {

namespace fs = std::filesystem;

constexpr int kQuestions = 10000;
// Command 5 is left out: its key and pad lists below are empty, kept only so that a command's
// number is its index.
constexpr int kCommands[] = {0, 1, 2, 3, 4, 6, 7, 8};
// The default lists the baseline asks (the game reads them from its globals).
const std::vector<double> kKeys[9] = {{37, 65}, {39, 68},    {38, 87}, {40, 83}, {32, 82},
                                      {},       {27, 46, 8}, {76, 69}, {75, 81}};
const std::vector<double> kPadCodes[9] = {{32783}, {32784}, {32781},        {32782},       {32769},
                                          {},      {32778}, {32774, 32776}, {32773, 32775}};

CInstance* Global() { return AsInstance(g_pGlobal); }

// The runtime, its gamepads with four virtual pads in the slots, and the
// command globals as the start makes them.
void Ready() {
  // A static local is initialized once, so later calls return at once and no second set of pads is
  // attached.
  static const bool ready = [] {
    MemoryManager::Init();
    InitKZLFunctions();
    Variable_CreateGlobalObject(nullptr);
    const fs::path folder = fs::temp_directory_path() / "bench_command_check";
    fs::create_directories(folder);
    // A settings file left by an earlier run would otherwise still be in the folder given to
    // LoadSave below.
    fs::remove(folder / "config_vexo.ini");
    LoadSave::SetBundleDirectory(folder.string());
    LoadSave::SetSaveDirectory(folder.string());
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    GamepadInitM();
    for (int i = 0; i < 4; ++i) {
      SDL_VirtualJoystickDesc desc{};
      desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
      desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
      desc.naxes = 6;
      desc.nbuttons = 15;
      // desc.name only points into this string, so it must outlive the attach call.
      const std::string name = "Bench Pad " + std::to_string(i);
      desc.name = name.c_str();
      const int index = SDL_JoystickAttachVirtualEx(&desc);
      char guid[33];
      SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), guid, sizeof guid);
      // The mapping ties SDL's controller names to the 15 buttons (b0 to b14) and 6 axes declared
      // above. The triggers take only the positive half of their axis, so an axis resting at 0
      // reads as released, not half pulled.
      const std::string mapping = std::string(guid) + "," + name +
                                  ",a:b0,b:b1,x:b2,y:b3,back:b4,guide:b5,start:b6,leftstick:b7,rightstick:b8,"
                                  "leftshoulder:b9,rightshoulder:b10,dpup:b11,dpdown:b12,dpleft:b13,"
                                  "dpright:b14,leftx:a0,lefty:a1,rightx:a2,righty:a3,lefttrigger:+a4,"
                                  "righttrigger:+a5,";
      SDL_GameControllerAddMapping(mapping.c_str());
      SDL_JoystickOpen(index);
    }
    GamepadUpdateM();
    QJRValue ignored;
    // Must come before ComandoCheck reads comando_check from the global object.
    kzl_GlobalScript_scr_comandos(Global(), Global(), ignored, 0, nullptr);
    return true;
  }();
  (void)ready;
}

bool FourPads() {
  QJBuiltin connected("gamepad_is_connected");
  for (int slot = 0; slot < 4; ++slot) {
    QJRValue pad{static_cast<double>(slot)}, result;
    connected.Call(Global(), Global(), result, {&pad});
    if (!result.asBool()) return false;
  }
  return true;
}

void BuiltinsBaseline(benchmark::State& state) {
  Ready();
  // With a pad missing, the baseline would skip that slot's remaining calls and time less work;
  // the error keeps the loop from running.
  if (!FourPads()) state.SkipWithError("the four virtual pads are not connected");
  QJBuiltin keys[] = {QJBuiltin("keyboard_check"), QJBuiltin("keyboard_check_pressed")};
  QJBuiltin buttons[] = {QJBuiltin("gamepad_button_check"), QJBuiltin("gamepad_button_check_pressed")};
  QJBuiltin connected("gamepad_is_connected"), deadzone("gamepad_set_axis_deadzone"),
      axis("gamepad_axis_value");
  QJRValue slots[4] = {QJRValue(0.0), QJRValue(1.0), QJRValue(2.0), QJRValue(3.0)};
  QJRValue half(0.5);
  for (auto _ : state) {
    for (int q = 0; q < kQuestions; ++q) {
      const int command = kCommands[q % 8];
      // Eight commands in mode 0, then the same eight in mode 1: q = 3 asks command 3 held, q = 11
      // asks it pressed, q = 16 starts over. 10000 questions make 625 full rounds.
      const int mode = (q / 8) % 2;
      bool answer = false;
      for (const double code : kKeys[command]) {
        QJRValue key(code), result;
        keys[mode].Call(Global(), Global(), result, {&key});
        // The call stands outside the ||, so a true answer never cuts the remaining questions
        // short.
        answer = answer || result.asBool();
      }
      for (QJRValue& slot : slots) {
        for (const double code : kPadCodes[command]) {
          QJRValue result, button(code);
          connected.Call(Global(), Global(), result, {&slot});
          if (!result.asBool()) continue;
          deadzone.Call(Global(), Global(), result, {&slot, &half});
          buttons[mode].Call(Global(), Global(), result, {&slot, &button});
          answer = answer || result.asBool();
          // Only held checks of the four direction codes read a stick: 32781 and 32782 use axis
          // 32786, 32783 and 32784 use 32785.
          if (mode == 0 && code >= 32781 && code <= 32784) {
            QJRValue stick(code <= 32782 ? 32786.0 : 32785.0);
            axis.Call(Global(), Global(), result, {&slot, &stick});
            answer = answer || result.asReal() != 0;
          }
        }
      }
      benchmark::DoNotOptimize(answer);
    }
  }
}

void ComandoCheck(benchmark::State& state) {
  Ready();
  // Fetched once, so the look-up by name stays out of the timing.
  QJRValue method = QJMemberGet(g_pGlobal, QJMemberName("comando_check").Id());
  QJRValue player(0.0);
  QJRValue commands[9];
  for (int c = 0; c < 9; ++c) commands[c] = QJRValue(double(c));
  QJRValue modes[2] = {QJRValue(0.0), QJRValue(1.0)};
  for (auto _ : state) {
    for (int q = 0; q < kQuestions; ++q) {
      // Same order of commands and modes as the baseline; the arguments are pointers to values
      // reused by every call.
      RValue* args[] = {&player, &commands[kCommands[q % 8]], &modes[(q / 8) % 2]};
      QJRValue result;
      QJKZL_CallMethod(Global(), Global(), result, 3, &method, args);
      benchmark::DoNotOptimize(result.val);
    }
  }
}

}  // namespace

// Each reported time covers one pass of all 10000 questions, not a single check.
BENCHMARK(BuiltinsBaseline)
    ->Name("comando_check_10k/baseline")
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(0.2);
BENCHMARK(ComandoCheck)
    ->Name("comando_check_10k/comando_check")
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(0.2);
