#include "Files/Base/RunningObject.h"

namespace {
// Per thread: workers allocating while an event runs on the main thread are
// not that event's.
thread_local const char* t_runningObjectName = nullptr;
}  // namespace

const char* Memory_RunningObjectName() { return t_runningObjectName; }

void Memory_SetRunningObjectName(const char* name) { t_runningObjectName = name; }
