#include <atomic>

#include "QJAL/src/QJOpenAL/Context.h"
#include "QJAL/src/QJOpenAL/QJOpenAL.h"

namespace {
// Written by whichever thread fails a call (the render thread buffers data
// too), read and cleared by the library's checks.
std::atomic<int> g_ALError{AL_NO_ERROR};
}  // namespace

int alSetError(ALCcontext_struct* context, int code) {
  g_ALError.store(code);
  if (!context) return AL_NO_ERROR;
  int previous = context->error;
  context->error = code;
  return previous;
}

int qjalGetError() { return g_ALError.exchange(AL_NO_ERROR); }

const char* qjalGetString(int code) {
  switch (code) {
    case AL_NO_ERROR:
      return "No error";
    case AL_INVALID_NAME:
      return "Invalid name";
    case AL_INVALID_ENUM:
      return "Invalid enum";
    case AL_INVALID_VALUE:
      return "Invalid value";
    case AL_INVALID_OPERATION:
      return "Invalid operation";
    case AL_OUT_OF_MEMORY:
      return "Out of memory";
    default:
      return "Unknown error";
  }
}
