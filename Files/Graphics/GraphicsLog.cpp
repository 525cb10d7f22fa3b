#include "Files/Graphics/GraphicsLog.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "Files/Base/Console.h"

void GraphicsLog(const char* format, ...) {
  if (!dbg_csol) return;
  // Most lines fit the stack buffer; longer ones (a driver's extension list
  // runs to several kilobytes) are formatted again at their full length, so
  // no line loses its end or the newline that separates it from the next.
  char line[1024];
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int length = std::vsnprintf(line, sizeof(line), format, args);
  va_end(args);
  if (length >= int(sizeof(line))) {
    std::string whole(size_t(length) + 1, '\0');
    std::vsnprintf(whole.data(), whole.size(), format, again);
    whole.resize(size_t(length));
    dbg_csol->Output("%s", whole.c_str());
  } else if (length >= 0) {
    dbg_csol->Output("%s", line);
  }
  va_end(again);
}
