// The game's name and copyright as the window and its menus show them. The
// options file and window_set_caption hand them over; the window reads them.
#pragma once

#include <string>

// Store the text, with a surrounding pair of double quotes removed (when the
// text begins with a quote, that quote and the text's last character go).
void PropagateGameName(const char* name);
void PropagateCopyright(const char* text);

std::string Platform_DisplayedGameName();
std::string Platform_DisplayedCopyright();
void GameTitle_Reset();
