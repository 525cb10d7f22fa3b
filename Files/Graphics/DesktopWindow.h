// Creation and destruction of the desktop window at start-up and shutdown.
#pragma once

// Sizes and shows the main window; honours "KAZMER_INITIAL_WINDOW_X"/"_Y",
// and tells a launching tool through "KAZMER_EXEC_NOTIFY_PIPE" that the
// window exists.
void CreateDesktopWindow(int width, int height);
// Nothing to do on this platform.
void qjDestroyWindow(void* window);
