// The window built-ins' direct entry for compiled scripts.
#pragma once

// Sets the caption and titles the window with it, only for games made by the
// development environments that let scripts retitle the window (versions 2
// and 3); null stands for "".
void QJKZL_window_set_caption(const char* text);
