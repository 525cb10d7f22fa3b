// Dear ImGui's platform back end on the runner's input: the device size
// divided by the overlay scale, the frame time, device 0's pointer, buttons
// and wheel, the 0-255 key codes and the characters typed. Main thread only.
#pragma once

#include <cstdint>

// Once, after the ImGui context exists.
void ImGui_ImplKZ_Init();
void ImGui_ImplKZ_Shutdown();
// Before every ImGui frame.
void ImGui_ImplKZ_NewFrame();
// A typed character: handed to ImGui once it is initialised, dropped before.
void ImGui_ImplKZ_AddChar(int character);

// The overlay library's key for a runner key code (0-255): a name such as
// "Tab", "Keypad7", "F12" or "LeftShift"; null for a code with no key. Only
// these codes reach ImGui's key state.
const char* ImGui_ImplKZ_KeyName(int code);
