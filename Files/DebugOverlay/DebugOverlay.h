// The developer overlay installed into the runner: the Dear ImGui frame
// begun with every graphics frame, the menu bar and the debug windows drawn
// at its end while the overlay is open, the texture-group display, and the
// seams it fills below it (input focus, the virtual keys' drawing pass, the
// step's state refresh, typed characters, console output). Main thread only.
#pragma once

#include <string>

namespace GraphicsPerf {
// False unless Dear ImGui runs and the overlay is open; then whether ImGui
// wants the mouse, respectively the keyboard, in the current frame.
bool IsMouseOverDebugOverlay();
bool IsKeyboardDebugOverlay();
void DisplayTexGroup();
void DisplayXBGameChat();
void DisplayAudioSync();
void DisplayConsole();
void DisplayAudio();
}  // namespace GraphicsPerf

// The game's version for the menu bar, from whoever loaded the game data;
// false while no game data is loaded.
struct OverlayGameInfo {
  int major = 0, minor = 0, revision = 0, build = 0;
  std::string name;
};
using OverlayGameInfoSource = bool (*)(OverlayGameInfo* info);

// The game's version as the installed source gives it; false without one
// or while no game data is loaded.
bool DebugOverlay_GameInfo(OverlayGameInfo* info);

// Installs the overlay's hooks (at engine start, before the first frame).
void DebugOverlay_Install(OverlayGameInfoSource gameInfo);

// Fills the "Views" menu (the script debug views); null: the menu is empty.
void DebugOverlay_SetViewsMenu(void (*fill)());

// Whether an ImGui frame has been begun and not yet rendered.
bool DebugOverlay_FramePending();

// Where the last drawn menu bar put an item, in overlay coordinates (tests
// click them); false when it was not drawn.
bool DebugOverlay_ItemRect(const std::string& label, float rect[4]);
// Records the last item's rectangle under label (windows drawn this frame).
void DebugOverlay_NoteItem(const std::string& label);

// The overlay's frame hooks alone (tests that install no input).
void DebugOverlay_BeginFrame();
void DebugOverlay_DrawOverlay();
