// Messages and the script error report: an SDL message box over the game
// window when one is shown, standard error under "-headless" or before the
// window appears.
#pragma once

struct SDL_Window;

// The window boxes belong to; null (headless, or before it is shown): boxes go
// to standard error.
void ShellMessages_SetWindow(SDL_Window* window);
// Installs the message window and the error display for the whole runner.
void ShellMessages_Install();

void Shell_ShowMessage(const char* text);
// The error display: answers 1 (end the game).
int Shell_ShowErrorForm(const char* formText, bool mayContinue);
