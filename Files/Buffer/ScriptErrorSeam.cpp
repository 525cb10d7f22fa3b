#include "Files/Buffer/ScriptErrorSeam.h"

#include <cstdarg>
#include <cstdio>

#include "Files/Base/Console.h"

namespace {
thread_local char g_lastError[1024];
}  // namespace

void BufferRaiseScriptError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(g_lastError, sizeof g_lastError, format, args);
  va_end(args);
  // Replaced by QJError when the value model's error path lands.
  if (dbg_csol != nullptr) dbg_csol->Output("%s", g_lastError);
}

const char* BufferLastScriptError() { return g_lastError; }
