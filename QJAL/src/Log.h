// The library's log hook and its printf-style front.
#pragma once

#include <cstdarg>

struct qjal_log_fns_t;

namespace qjal::log {

extern void (*_log)(unsigned level, const char* format, va_list args);

void init(const qjal_log_fns_t* fns);  // copies without checks; null = defaults
void print(unsigned level, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace qjal::log
