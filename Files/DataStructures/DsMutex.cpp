#include "Files/DataStructures/DsMutex.h"

#include <mutex>

#include "Platform/Thread.h"

Mutex* g_DsMutex = nullptr;

namespace {
std::once_flag s_dsMutexOnce;
}  // namespace

// A once flag rather than a null test: a worker thread building an event map
// may be the first user when start-up did not run (tests, tools).
void DsMutex_Create() {
  std::call_once(s_dsMutexOnce, [] { g_DsMutex = new Mutex("DsMutex"); });
}

DS_AutoMutex::DS_AutoMutex() {
  DsMutex_Create();
  g_DsMutex->Lock();
}

DS_AutoMutex::~DS_AutoMutex() { g_DsMutex->Unlock(); }
