// The library's assertion report: a violated internal invariant is written
// as "Assertion: <expression> @ <file>:<line> (pid:<pid>)" to the log and the
// error stream, and the process ends with a failure status. Outside input
// (network bytes, caller arguments the operations check) never reaches one;
// only the library's own bookkeeping does.
#pragma once

namespace rollback_session {

[[noreturn]] void AssertionReport(const char* expression, const char* file, int line);

}  // namespace rollback_session

#define ROLLBACK_ASSERT(expression)                                                          \
  do {                                                                                       \
    if (!(expression)) ::rollback_session::AssertionReport(#expression, __FILE__, __LINE__); \
  } while (false)
