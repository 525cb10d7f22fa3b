/*
 * Routes messages through one replaceable function pointer, whose default prints to standard
 * output.
 */
#include "QJAL/src/Log.h"

#include <cstdio>

#include "QJAL/src/QJAL.h"

namespace {

// The default ignores the level, so nothing is filtered.
void default_log(unsigned, const char* format, va_list args) { std::vprintf(format, args); }

}  // namespace

namespace qjal::log {

void (*_log)(unsigned, const char*, va_list) = default_log;

void init(const qjal_log_fns_t* fns) { _log = fns ? fns->log : default_log; }

void print(unsigned level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  _log(level, format, args);
  va_end(args);
}

}  // namespace qjal::log
