// The name of the object whose event this thread is running. Event dispatch
// sets it around each object event; the memory manager stamps the large
// blocks it hands out with it, so a memory report can say which object's
// code asked for them.
#pragma once

// Null outside an object event (timeline moments, start-up, worker threads).
const char* Memory_RunningObjectName();
void Memory_SetRunningObjectName(const char* name);
