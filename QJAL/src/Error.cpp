/*
 * Keeps one shared message buffer; each new error overwrites the text that earlier
 * QJAL_GetErrorMsg pointers show.
 */
#include "QJAL/src/Error.h"

#include <cstdio>

namespace qjal::error {

char m_msg[MSG_SIZE] = {};

qjal_result_t set(qjal_result_t code, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(m_msg, MSG_SIZE, format, args);
  va_end(args);
  return code;
}

}  // namespace qjal::error

const char* QJAL_GetErrorMsg() { return qjal::error::m_msg; }
