/*
 * Logs a pending renderer error with the step and place it followed, and returns the code for
 * callers that must stop on failure.
 */
#include "QJAL/src/CheckAL.h"

#include "QJAL/src/Log.h"
#include "QJAL/src/QJAL.h"
#include "QJAL/src/QJOpenAL/QJOpenAL.h"

int __CheckAL(const char* step, const char* file, const char* function, int line) {
  int code = qjalGetError();
  if (code != AL_NO_ERROR) {
    qjal::log::print(
        QJAL_LOG_ERROR,
        "OpenAL Error: %d (%s)\n    After: %s\n    In file: %s\n    In function: %s\n    On line: %d\n", code,
        qjalGetString(code), step, file, function, line);
  }
  return code;
}
