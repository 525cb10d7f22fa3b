// The rules of the player commands that need no runtime (not a script of
// the game): reading a binding list's text, telling a pad's family from its
// description and mapping, and one step of a stick direction's press state.
// The scripts of scr_comandos run them over the runner's values; the fuzz
// targets and benchmarks run them alone.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace game_code {

// A binding list's text: codes each followed by "||". Pieces are split at
// "||", empty ones dropped, the rest read as numbers. A piece that is no
// number (after trimming blanks) goes to `rejected` instead of the list, so
// a hand-edited settings file never stops the game at start.
void ParseBindingText(std::string_view text, std::vector<double>& codes, std::vector<std::string>& rejected);

// The pad types of joystick_tipo.
inline constexpr double kPadTypeNone = -100;
inline constexpr double kPadTypeDetect = -1;
inline constexpr double kPadTypeGeneric = 0;
inline constexpr double kPadTypePlayStation = 1;
inline constexpr double kPadTypeNintendo = 2;

// The family the words of a pad's description and mapping name, in any
// letter case: Nintendo over PlayStation, generic when neither is named.
double DetectPadType(std::string_view description, std::string_view mapping);

// Press states of a stick direction, numbered as the command modes.
inline constexpr int kStickHeld = 0;
inline constexpr int kStickPressed = 1;
inline constexpr int kStickReleased = 2;
inline constexpr int kStickIdle = 3;
// A held direction presses again after this long (microseconds).
inline constexpr double kStickRepeatDelay = 500000;

struct StickState {
  double state = kStickIdle;
  double timer = 0;
};

// The state after one step of `deltaTime` microseconds with the direction
// pushed or not. A held direction's timer runs out into a released step, so
// the next step presses again: a held stick repeats. A state outside 0..3
// is left as it is.
StickState StepStick(StickState before, bool pushed, double deltaTime);

}  // namespace game_code
