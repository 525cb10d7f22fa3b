// Services this folder calls before their own modules exist.
#pragma once

#include <cstdint>

// Raises a script error. Stub: writes the message to the debug console and
// returns. Replaced when the script runtime's error module lands.
void QJError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Frames run since start (the frame loop advances it). Stub storage; replaced
// when the frame loop lands.
extern int64_t g_GlobalGameFrame;
