// The room and game control built-ins ("room_goto" ... "scheduler_resolution_get")
// over the room and game commands, with the direct entries compiled scripts
// call; and the screen captures and pixel reads ("screen_save" ...). None changes room or ends the game at
// once: each records a request the frame loop carries out after the step.
#pragma once

struct RValue;

// Registers the Game group's 99 names in their order: motion, move and
// collide, planning, collision queries, instances, activation, the sixteen
// room and game names, then the geometry tests. Run from the "Game.." entry.
void InitGameFunctions();
// Binds the handlers of "screen_save", "screen_save_part", "draw_getpixel"
// and "draw_getpixel_ext", which InitGraphicFunctions has registered.
void InstallScreenCaptureFunctions();

void QJKZL_room_goto_previous();
void QJKZL_room_goto_next();
void QJKZL_room_restart();
// count arguments, each a pointer to a value (compiled scripts' form).
void QJKZL_game_end(int count, RValue** arguments);
void QJKZL_game_restart();
