// Starting the program again on another game (game_change): the new process
// gets "-game <bundle><directory>/game.ios", the window's place and mode and
// the launch parameters through KAZMER_INITIAL_* variables, and a pipe
// (KAZMER_EXEC_NOTIFY_PIPE) on which it reports that it started. Once it has,
// this process ends at once with status 0; when it fails the game goes on.
#pragma once

// The window as the new process should open it.
struct ReLaunchWindow {
  bool fullscreen = false;
  bool borderless = false;
  int x = 0, y = 0, width = 0, height = 0;
};

// The current window, read from the window functions.
ReLaunchWindow File_CurrentWindow();

// `text` is not used. Returns only when the new process did not start (or
// the game path would be longer than 2048 bytes).
void File_Execute(const char* text, const char* launchParameters, const char* directory,
                  const ReLaunchWindow& window);
