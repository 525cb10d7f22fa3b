#include "tests/common/graphics/CapturedConsole.h"

#include <cstdarg>
#include <cstdio>

CapturedConsole::CapturedConsole() : m_debug(dbg_csol), m_release(rel_csol), m_init(init_csol) {
  dbg_csol = rel_csol = init_csol = this;
}

CapturedConsole::~CapturedConsole() {
  dbg_csol = m_debug;
  rel_csol = m_release;
  init_csol = m_init;
}

void CapturedConsole::Output(const char* format, ...) {
  char text[1024];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  lines.push_back(text);
}
