// The runner's application shell on SDL2: finds the game file, opens the game
// window and its OpenGL context (SDL's offscreen driver under "-headless"),
// installs them for the rest of the runner and turns the event loop, one
// start-up state machine tick per turn, until the game has ended.
#pragma once

#include <string>

// The process: answers the exit code (0 when the game ran, kStartupExitFailed
// when it could not be found, read or started, the error report's code when
// an unhandled script error ended it).
int Shell_Main(int argc, char** argv);

class ShellStateMachine;
class ShellGLView;
union SDL_Event;
// What the loop does with an event: keyboard, text, mouse and wheel events go
// to the window's input source for the next step; a quit
// request or the window's close ends the game in the next tick; losing the
// keyboard focus raises the pause event; a new size asks the view (when
// given) for a clear.
void Shell_HandleEvent(const SDL_Event& event, ShellStateMachine& machine, ShellGLView* view);
// One turn's work after the events: the machine's tick, then the tick hooks.
void Shell_Tick(ShellStateMachine& machine, bool minimised);

// The game file the shell runs: the "-game" argument when one was given, else
// "game.ios" beside the executable, then in the current folder; empty when
// there is none.
std::string Shell_FindGame(bool hasGameOption, const std::string& gameOption);
// "splash.png" in the game file's folder.
std::string Shell_SplashFile(const std::string& game);
