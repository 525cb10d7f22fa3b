// The about box: the game's name as the window shows it, the runner's
// version and the game's copyright (a default line when the game gives
// none). Without a game name only the version is shown.
#pragma once

#include <string>

struct SDL_Window;

struct AboutText {
  std::string title;
  std::string text;
};

AboutText AboutBox_Text();
// An SDL message box over the window; standard error when it cannot open.
void AboutBox_Show(SDL_Window* parent);
