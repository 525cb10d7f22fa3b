// Host hooks over the memory manager, the debug console, stdio, the runner's
// recursive Mutex and CThread with the "TermMutex" stop convention that the
// runner's own workers follow.
#include "Files/Sound/AudioHostHooks.h"

#include <cstdio>

#include "Files/Base/Console.h"
#include "Files/Base/MemoryManager.h"
#include "Files/Sound/Audio_Interface.h"
#include "Platform/Thread.h"

namespace {

void* AllocQjal(size_t size) { return MemoryManager::Alloc(size, __FILE__, __LINE__, true); }
// The library asks (alignment, size); the manager takes (size, alignment).
void* AllocAlignedQjal(size_t alignment, size_t size) {
  return MemoryManager::AllocAligned(size, int(alignment), __FILE__, __LINE__, true);
}
// Serves blocks from both allocation hooks above, so the manager must accept either kind here.
void FreeQjal(void* block) { MemoryManager::Free(block); }

// Calls exactly one of the two callbacks before returning. An opened file then belongs to the
// library, which closes it through FcloseQjal.
void FopenQjal(const char* path, void* user, qjal_file_open_cb onOpen, qjal_file_fail_cb onFail) {
  FILE* file = std::fopen(path, "r");
  if (file != nullptr)
    onOpen(file, user);
  else
    onFail(user);
}
int FcloseQjal(void* file) { return std::fclose(static_cast<FILE*>(file)); }
size_t FreadQjal(void* buffer, size_t size, size_t count, void* file) {
  return std::fread(buffer, size, count, static_cast<FILE*>(file));
}
int FseekQjal(void* file, long offset, int origin) {
  return fseeko(static_cast<FILE*>(file), offset, origin);
}
long FtellQjal(void* file) { return std::ftell(static_cast<FILE*>(file)); }

// The formatted line goes out as text: it may hold '%' from file names.
void LogQjal(unsigned, const char* format, va_list args) {
  char line[1024] = {};
  // Longer lines are cut to 1023 characters and still end in a null.
  std::vsnprintf(line, sizeof line, format, args);
  dbg_csol->Output("%s", line);
}

void* MutexCreateQjal() { return new Mutex(""); }
void MutexDestroyQjal(void* mutex) { delete static_cast<Mutex*>(mutex); }
void MutexLockQjal(void* mutex) { static_cast<Mutex*>(mutex)->Lock(); }
void MutexUnlockQjal(void* mutex) { static_cast<Mutex*>(mutex)->Unlock(); }

// The thread handle given to the library. `started` keeps a thread that could
// not be made from being waited for.
struct AudioHostThread {
  CThread thread;
  bool started = false;
};

// CThread passes its entry function one pointer, so the library's function and argument travel
// together in this heap record.
struct AudioThreadStart {
  qjal_thread_entry entry;
  void* argument;
};

void ThreadEntryQjal(void* record) {
  auto* start = static_cast<AudioThreadStart*>(record);
  // Copied and freed first, because the library's function may run for as long as the thread
  // lives.
  const AudioThreadStart copy = *start;
  delete start;
  copy.entry(copy.argument);
}

void ThreadCreateQjal(void** out, qjal_thread_entry entry, void* argument) {
  auto* start = new AudioThreadStart{entry, argument};
  auto* host = new AudioHostThread;
  host->thread.m_stopRequested.store(0);
  host->thread.m_pTermMutex = new Mutex("TermMutex");
  *out = host;
  // The handle, the stop flag and the mutex are ready by now, because the new thread may run at
  // once and ask through its handle whether to quit.
  host->started = host->thread.Start(ThreadEntryQjal, start, "", CThread::ePriorityNormal);
  // Without a thread, ThreadEntryQjal never runs to free the record. The host stays, for
  // ThreadJoinQjal to delete.
  if (!host->started) delete start;
}

// Raises the stop flag, waits for the thread to leave, then frees everything; the handle is dead
// afterwards.
void ThreadJoinQjal(void* handle) {
  auto* host = static_cast<AudioHostThread*>(handle);
  CThread& thread = host->thread;
  thread.WakeUp();
  thread.m_pTermMutex->Lock();
  thread.m_stopRequested.store(1);
  thread.m_pTermMutex->Unlock();
  if (host->started) thread.WaitForExit();
  thread.CleanPlatformSpecificData();
  // Only after the wait: until it exits, the thread may lock this mutex in ThreadShouldQuitQjal.
  delete thread.m_pTermMutex;
  delete host;
}

void ThreadSleepQjal(int milliseconds) { CThread::Sleep(milliseconds); }

// Stopping is cooperative: the flag interrupts nothing, so the thread has to keep asking here.
bool ThreadShouldQuitQjal(void* handle) {
  CThread& thread = static_cast<AudioHostThread*>(handle)->thread;
  thread.m_pTermMutex->Lock();
  const bool stop = thread.m_stopRequested.load() != 0;
  thread.m_pTermMutex->Unlock();
  return stop;
}

const qjal_alloc_fns_t kAllocFns = {AllocQjal, AllocAlignedQjal, FreeQjal};
const qjal_file_fns_t kFileFns = {FopenQjal, FcloseQjal, FreadQjal, FseekQjal, FtellQjal};
const qjal_log_fns_t kLogFns = {LogQjal};
// The tables are filled by position, and destroy, lock and unlock share one signature, so a
// swapped pair would still compile.
const qjal_mutex_fns_t kMutexFns = {MutexCreateQjal, MutexDestroyQjal, MutexLockQjal, MutexUnlockQjal};
const qjal_thrd_fns_t kThreadFns = {ThreadCreateQjal, ThreadJoinQjal, ThreadSleepQjal, ThreadShouldQuitQjal};

}  // namespace

const qjal_alloc_fns_t* AudioHost_AllocatorFunctions() { return &kAllocFns; }
const qjal_file_fns_t* Audio_GetFilesystemFunctions() { return &kFileFns; }
const qjal_log_fns_t* AudioHost_LogFunctions() { return &kLogFns; }
const qjal_mutex_fns_t* AudioHost_MutexFunctions() { return &kMutexFns; }
const qjal_thrd_fns_t* AudioHost_ThreadFunctions() { return &kThreadFns; }
