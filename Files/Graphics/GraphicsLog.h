// One printf-style line on the runner's debug console.
#pragma once

void GraphicsLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
