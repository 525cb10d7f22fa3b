#pragma once

// Error sink offered to the skeleton-animation runtime. Start-up checks the
// counter after loading.

#include <cstdint>

extern int32_t g_totalSpineErrors;
extern char g_lastSpineError[1024];
extern char* g_pLastSpineError;

void ReportSpineError(const char* text);
