// The library's process-wide last-error text.
#pragma once

#include "QJAL/src/QJAL.h"

namespace qjal::error {

constexpr size_t MSG_SIZE = 1024;
extern char m_msg[MSG_SIZE];

// Formats the last-error text (cut to 1023 characters) and returns code, so a
// failing call can end with `return qjal::error::set(...)`.
qjal_result_t set(qjal_result_t code, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace qjal::error
