/*
 * Sends the runner's messages and error reports to SDL boxes over one shared window, and to
 * standard error while that window is unset or hidden, or when SDL cannot open the box.
 */
#include "desktop/ShellMessages.h"

#include <SDL2/SDL.h>

#include <cstdio>

#include "Files/Base/MessageWindow.h"
#include "Files/Code/ErrorReport.h"

namespace {
SDL_Window* s_messageWindow = nullptr;

bool WindowShown() {
  return s_messageWindow != nullptr && (SDL_GetWindowFlags(s_messageWindow) & SDL_WINDOW_SHOWN) != 0;
}
}  // namespace

void ShellMessages_SetWindow(SDL_Window* window) { s_messageWindow = window; }

void ShellMessages_Install() {
  MessageWindow_Install(Shell_ShowMessage);
  g_pShowErrorForm = Shell_ShowErrorForm;
}

void Shell_ShowMessage(const char* text) {
  if (WindowShown() && SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, "", text, s_messageWindow) == 0)
    return;
  std::fprintf(stderr, "%s\n", text);
  std::fflush(stderr);
}

// The box ignores mayContinue and answers 1 once closed; only the fallback receives the flag.
int Shell_ShowErrorForm(const char* formText, bool mayContinue) {
  if (WindowShown() &&
      SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Error", formText, s_messageWindow) == 0)
    return 1;
  return ShowErrorFormOnStandardError(formText, mayContinue);
}
