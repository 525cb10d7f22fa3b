// The window region a room needs: the room's size without views, else the
// union of the visible views' ports (at least 8 x 8), limited to the
// display. Room start and loading a saved game size the region with it.
#pragma once

class CRoom;

// The size Draw_Room_SetSize gives the region for `room`, before the display
// limit.
void Room_RegionSize(const CRoom* room, int* width, int* height);
// Sizes the region for the current room; nothing without one.
void Draw_Room_SetSize();
