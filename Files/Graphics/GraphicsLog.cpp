#include "Files/Graphics/GraphicsLog.h"

#include <cstdarg>
#include <cstdio>

#include "Files/Base/Console.h"

void GraphicsLog(const char* format, ...) {
  if (!dbg_csol) return;
  char line[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof(line), format, args);
  va_end(args);
  dbg_csol->Output("%s", line);
}
