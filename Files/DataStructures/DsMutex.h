// The data-structure mutex: one recursive lock that serialises every map
// operation, list creation and clearing and ds_exists with the threads that
// insert asynchronous event maps. Lock order: "HttpMutex" before this one.
#pragma once

class Mutex;

// Null until DsMutex_Create (start-up) or the first DS_AutoMutex; never freed.
extern Mutex* g_DsMutex;

// Creates the mutex once. Start-up calls it before any thread can build a
// map, so two threads never race to create it.
void DsMutex_Create();

// Holds the data-structure mutex for one scope (released on every way out,
// a script error included). Re-entrant on the same thread.
class DS_AutoMutex {
 public:
  DS_AutoMutex();
  ~DS_AutoMutex();
  DS_AutoMutex(const DS_AutoMutex&) = delete;
  DS_AutoMutex& operator=(const DS_AutoMutex&) = delete;
};
