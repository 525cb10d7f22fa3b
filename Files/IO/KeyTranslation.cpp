/*
 * Maps SDL's physical keys to the runner's key codes. Ordinary keys are looked up in a table
 * indexed by scancode, except that a letter from the keyboard layout wins over the key's position.
 * Modifiers have their own switch, since one press stands for more than one code. Callers ask
 * Input_ModifierCodes first and the table after it, where Shift, Control, Alt and the GUI keys
 * have no entry and would give 0.
 */
#include "Files/IO/KeyTranslation.h"

#include <SDL2/SDL_scancode.h>

#include <array>

namespace {

struct KeyPair {
  SDL_Scancode scancode;
  int code;
};

// Keys that do not fit the runs in BuildTable. Different keys may share a code, as Return and the
// keypad's Enter share 13, so a code cannot be turned back into one scancode.
constexpr KeyPair kKeyPairs[] = {
    {SDL_SCANCODE_0, 48},
    {SDL_SCANCODE_RETURN, 13},
    {SDL_SCANCODE_ESCAPE, 27},
    {SDL_SCANCODE_BACKSPACE, 8},
    {SDL_SCANCODE_TAB, 9},
    {SDL_SCANCODE_SPACE, 32},
    {SDL_SCANCODE_MINUS, 109},
    {SDL_SCANCODE_EQUALS, 24},
    {SDL_SCANCODE_LEFTBRACKET, 219},
    {SDL_SCANCODE_RIGHTBRACKET, 221},
    {SDL_SCANCODE_BACKSLASH, 220},
    {SDL_SCANCODE_NONUSHASH, 220},
    {SDL_SCANCODE_SEMICOLON, 186},
    {SDL_SCANCODE_APOSTROPHE, 222},
    {SDL_SCANCODE_GRAVE, 50},
    {SDL_SCANCODE_NONUSBACKSLASH, 10},
    {SDL_SCANCODE_COMMA, 188},
    {SDL_SCANCODE_PERIOD, 190},
    {SDL_SCANCODE_SLASH, 191},
    {SDL_SCANCODE_PRINTSCREEN, 44},
    {SDL_SCANCODE_SCROLLLOCK, 145},
    {SDL_SCANCODE_PAUSE, 19},
    {SDL_SCANCODE_INSERT, 45},
    {SDL_SCANCODE_HOME, 36},
    {SDL_SCANCODE_PAGEUP, 33},
    {SDL_SCANCODE_DELETE, 46},
    {SDL_SCANCODE_END, 35},
    {SDL_SCANCODE_PAGEDOWN, 34},
    {SDL_SCANCODE_RIGHT, 39},
    {SDL_SCANCODE_LEFT, 37},
    {SDL_SCANCODE_DOWN, 40},
    {SDL_SCANCODE_UP, 38},
    {SDL_SCANCODE_NUMLOCKCLEAR, 144},
    {SDL_SCANCODE_KP_DIVIDE, 111},
    {SDL_SCANCODE_KP_MULTIPLY, 106},
    {SDL_SCANCODE_KP_MINUS, 109},
    {SDL_SCANCODE_KP_PLUS, 107},
    {SDL_SCANCODE_KP_ENTER, 13},
    {SDL_SCANCODE_KP_0, 96},
    {SDL_SCANCODE_KP_PERIOD, 110},
    {SDL_SCANCODE_APPLICATION, 93},
};

std::array<int, SDL_NUM_SCANCODES> BuildTable() {
  std::array<int, SDL_NUM_SCANCODES> table{};
  // These loops rely on SDL numbering each run without gaps: F5 is F1 + 4 and gives 116, keypad 9
  // is KP_1 + 8 and gives 105. SDL places 0 after 9, so both zeros are in the pair list instead.
  for (int i = 0; i < 26; ++i) table[SDL_SCANCODE_A + i] = 'A' + i;
  for (int i = 0; i < 9; ++i) table[SDL_SCANCODE_1 + i] = '1' + i;
  for (int i = 0; i < 12; ++i) table[SDL_SCANCODE_F1 + i] = 112 + i;
  for (int i = 0; i < 9; ++i) table[SDL_SCANCODE_KP_1 + i] = 97 + i;
  // Scancodes named neither here nor above keep 0, which means no key code.
  for (const KeyPair& pair : kKeyPairs) table[pair.scancode] = pair.code;
  return table;
}

const std::array<int, SDL_NUM_SCANCODES>& KeyTable() {
  // Built at the first call and only read afterwards.
  static const std::array<int, SDL_NUM_SCANCODES> table = BuildTable();
  return table;
}

}  // namespace

int Input_KeyCodeForScancode(int scancode) {
  if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return 0;
  return KeyTable()[size_t(scancode)];
}

int Input_KeyCodeFor(int scancode, int32_t symbol) {
  // On a French layout the key in the Q position has the symbol 'a' (97) and gives 97 - 97 + 65 =
  // 65, where its scancode alone would give 81. Digits and punctuation go by position.
  if (symbol >= 'a' && symbol <= 'z') return symbol - 'a' + 'A';
  if (symbol >= 'A' && symbol <= 'Z') return symbol;
  return Input_KeyCodeForScancode(scancode);
}

// The codes are the generic one, this side's and the other side's: left Shift gives 16, 160 and
// 161. For any other key codes is left untouched.
bool Input_ModifierCodes(int scancode, ModifierCodes& codes) {
  switch (scancode) {
    case SDL_SCANCODE_LSHIFT:
      codes = {16, 160, 161};
      return true;
    case SDL_SCANCODE_RSHIFT:
      codes = {16, 161, 160};
      return true;
    case SDL_SCANCODE_LCTRL:
      codes = {17, 162, 163};
      return true;
    case SDL_SCANCODE_RCTRL:
      codes = {17, 163, 162};
      return true;
    case SDL_SCANCODE_LALT:
      codes = {18, 164, 165};
      return true;
    case SDL_SCANCODE_RALT:
      codes = {18, 165, 164};
      return true;
    case SDL_SCANCODE_LGUI:
      // The GUI keys have no generic code; the 0 makes TranslateModifier skip that part.
      codes = {0, 91, 92};
      return true;
    case SDL_SCANCODE_RGUI:
      codes = {0, 92, 91};
      return true;
    default:
      return false;
  }
}
