// The room drawing pass, once per frame from the step's draw phase: the
// pre-draw event, the room through every visible view (or once through the
// default camera without views), the post-draw event, the GUI pass and the
// cursor sprite.
//
// Current_View runs through 0-7 in the view loop and stays 7 for the
// post-draw event and the GUI pass (0 without views); it is 0 after a pass
// that ran to its end.
#pragma once

// Draws the frame's room; nothing without a current room.
void Draw_Room();
// Draws the current room through the current view: `rect` is the culling
// rectangle, the sizes those of the view.
void DrawTheRoom(const float rect[4], float viewWidth, float viewHeight);

// Installs Draw_Room as the step's draw phase and the built-in element
// drawers.
void RoomDraw_Init();
// On demand (a window nobody sees: headless), a frame does not draw the
// application surface onto the window at once but owes it
// (Graphics_OweWindowContent): it is drawn only when something then draws
// on the window, reads it back or changes the target, so every pixel read
// from the window or from any surface is the same, and a frame nobody
// touches after the room costs no copy. Off: drawn every frame.
void RoomDraw_SetPresentOnDemand(bool onDemand);
// The drawers, hooks and GUI settings back to their start (tests).
void RoomDraw_Reset();
