// Input as a whole: its start and end with the game, and the update at the
// start of every step that turns what the platform delivered into the step's
// input state (InputState.h): the source's events, the pointer record, the
// platform copy, device 0's movement (measured from the window's centre
// while the mouse is locked, which re-centres the pointer every step), and
// the virtual keys, which override the platform copy for the step.
#pragma once

#include <cstdint>

class IniFile;

// Counts step starts.
extern int32_t g_IOFrameCount;

// Once at engine start: the text, the keyboard and device 0 cleared, the key
// map the identity, no pointer records, a fresh virtual-key table; the
// keyboard and mouse phases of the step, the room drawing's raw mouse
// positions and the frame's drawing of the virtual keys installed.
void IO_Init();
// After the game data loaded: the click-on-tap setting from the options file
// (section "IPAD_OPTIONS", key "CLICK_ON_TAP", default 0); null keeps it.
void IO_Setup(IniFile* options);
// At game end: frees the virtual-key table.
void IO_Quit();
// A platform form; nothing on this platform.
void IO_Init_TForm(void* form);
// Once at the start of every step, before any event phase.
void IO_Start_Step();
// The update IO_Start_Step runs: the platform copy, mouse movement, virtual keys.
void IO_Update();
int IO_ClickOnTap();

// Every value of this file back to its start (tests).
void InputStep_Reset();
