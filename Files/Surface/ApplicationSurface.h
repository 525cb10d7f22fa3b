// The application surface: the surface the room is drawn into each frame and
// that is then presented on the window (letterboxed when the aspect ratio is
// kept). Scripts switch it on and off and ask for new sizes; the room
// drawing applies those requests at the start of the next frame.
// Main thread only.
#pragma once

// True only while the room drawing makes the application surface.
extern bool g_creatingApplicationSurface;

// The start of the room drawing. Switched on: the size kept when it was
// switched off comes back, the surface is made when missing (the window
// region takes its size) and a pending resize is applied. Switched off: the
// application size is the device size and the surface is freed. An
// application size of no pixels takes the device size when the surface is
// made. The frame draws through the surface only when it has a texture;
// otherwise it draws into the window at the device size, and the next frame
// tries again.
void ApplicationSurface_Upkeep();

// The window module's start: the application surface switched on and in
// use, every window view undefined.
void INITIALIZE_Graphics_Window();
