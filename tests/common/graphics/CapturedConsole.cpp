/*
 * Stands in for the three global consoles at once, so text sent to any of them ends up in the same
 * list.
 */
#include "tests/common/graphics/CapturedConsole.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <utility>

CapturedConsole::CapturedConsole() : m_debug(dbg_csol), m_release(rel_csol), m_init(init_csol) {
  dbg_csol = rel_csol = init_csol = this;
}

CapturedConsole::~CapturedConsole() {
  dbg_csol = m_debug;
  rel_csol = m_release;
  init_csol = m_init;
}

void CapturedConsole::Output(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  va_list again;
  // Measuring uses up the first argument list, so formatting needs its own copy.
  va_copy(again, arguments);
  const int length = std::vsnprintf(nullptr, 0, format, arguments);
  va_end(arguments);
  std::string text(size_t(length > 0 ? length : 0) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, again);
  va_end(again);
  text.pop_back();
  lines.push_back(std::move(text));
}
