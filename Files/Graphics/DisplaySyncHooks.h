// What the rendering core needs of the application shell for a graphics
// reset and the vertical-sync switch: the shell owns the window and the frame
// loop's sync setting, both above this layer, so it installs these. Without
// them (headless tests, tools) both requests do nothing. Main thread only.
#pragma once

struct DisplaySyncHooks {
  // Stores whether buffer swaps wait for the vertical blank.
  void (*setVSync)(bool on) = nullptr;
  // Brings the window's full-screen state in line with the requested one
  // (wind_fullscreen) and applies the sync setting to the context.
  void (*reapplyWindowState)() = nullptr;
};

// Replaces the installed hooks ({}: none).
void DisplaySyncHooks_Set(const DisplaySyncHooks& hooks);
const DisplaySyncHooks& DisplaySyncHooks_Get();
