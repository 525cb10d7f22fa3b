// The pending room change. Anything may request one during a step (a room
// goto, the end of the game, an error); the step stops at its next check and
// the frame loop carries the change out after the frame. It lives this low
// because the error report ends the game through it.
#pragma once

enum : int {
  ROOM_CHANGE_NONE = -1,
  ROOM_CHANGE_END_GAME = -100,
  ROOM_CHANGE_RESTART_GAME = -200,
  ROOM_CHANGE_LOAD_GAME = -300,
  ROOM_CHANGE_END_AFTER_ERROR = -400,
};

// ROOM_CHANGE_NONE, a room index, or one of the codes above.
extern int New_Room;
