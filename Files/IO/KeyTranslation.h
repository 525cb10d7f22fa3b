// The runner's key codes for the keys of a desktop keyboard. The codes are
// the ones the game's stored key bindings use, so they keep the historical
// oddities of the table they come from: the main minus key reads as the
// keypad's minus (109), '=' has no pair and answers 24, '`' answers 50. Keys
// a desktop keyboard has that the old table lacks (Print Screen, Scroll Lock,
// Pause, Num Lock, the menu key) take the matching codes of the same family
// (44, 145, 19, 144, 93).
#pragma once

#include <cstdint>

// The code of a key from its physical position (an SDL scancode); 0 for a key
// that has none.
int Input_KeyCodeForScancode(int scancode);
// The code of a key press: a key whose layout symbol is a letter 'a'-'z'
// gives that letter's capital (65-90), whatever its position, so letters
// follow the keyboard layout; any other key its position's code.
int Input_KeyCodeFor(int scancode, int32_t symbol);

// Modifier keys: the generic code (0 for none), and the left and right keys'
// own codes, for a modifier's scancode. False for other keys.
struct ModifierCodes {
  int generic = 0;
  int side = 0;
  int otherSide = 0;
};
bool Input_ModifierCodes(int scancode, ModifierCodes& codes);
