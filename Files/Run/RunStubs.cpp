#include "Files/Run/RunStubs.h"

#include <cstdarg>
#include <cstdio>

#include "Files/Base/Console.h"

// Replaced when the script runtime's error module lands.
__attribute__((weak)) void QJError(const char* format, ...) {
  char message[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof(message), format, args);
  va_end(args);
  if (dbg_csol) dbg_csol->Output("%s", message);
}

// Replaced when the frame loop lands.
__attribute__((weak)) int64_t g_GlobalGameFrame = 0;
