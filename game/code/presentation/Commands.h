// The scripts of scr_comandos (the player commands) and scr_virtual_joystick,
// for the files that build them and for C++ callers. The game calls them
// through the global names their file-level scripts bind.
#pragma once

#include "Files/Code/CompiledCode.h"
#include "Files/Code/GameCodeApi.h"

#define COMMANDS_SCRIPT(name) \
  RValue& name(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)

// Bindings and pad types (ScrComandos.cpp).
COMMANDS_SCRIPT(kzl_Script_input_player_set);
COMMANDS_SCRIPT(kzl_Script_joystick_set_tipo);
// Checks (ScrComandosChecks.cpp).
COMMANDS_SCRIPT(kzl_Script_comando_check);
COMMANDS_SCRIPT(kzl_Script_comando_player_clicked);
COMMANDS_SCRIPT(kzl_Script_check_comando_teclado);
COMMANDS_SCRIPT(kzl_Script_check_comando_joystick);
COMMANDS_SCRIPT(kzl_Script_check_comando_joystick_unit);
// Stick presses (ScrComandosStick.cpp).
COMMANDS_SCRIPT(kzl_Script_comando_joystick_check_pressed_update);

namespace game_code {

// The globals the command scripts share.
struct CommandNames {
  static QJMemberName& InputPlayer();
  // comandos_teclado_inteiro, _esquerdo, _direito.
  static QJMemberName& Keyboard(int half);
  // comandos_joystick_0 to _3.
  static QJMemberName& Pad(int slot);
  // comando_joystick_check_pressed_u, _d, _l, _r.
  static QJMemberName& Stick(int direction);
};

// The pad slots, and the gamepad codes the commands read.
inline constexpr int kPadSlots = 4;
inline constexpr double kPadDpadUp = 32781;
inline constexpr double kPadDpadRight = 32784;
inline constexpr double kPadAxisLeftH = 32785;
inline constexpr double kPadAxisLeftV = 32786;

}  // namespace game_code
