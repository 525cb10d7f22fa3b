// The library frame: hook installers, the last-error text and the default
// thread and mutex hooks.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "QJAL/src/Error.h"
#include "QJAL/src/File.h"
#include "QJAL/src/Log.h"
#include "QJAL/src/Memory.h"
#include "QJAL/src/Mutex.h"
#include "QJAL/src/QJAL.h"
#include "QJAL/src/Thread.h"

namespace {

// Counting hooks: each records that the host's function was the one called.
std::atomic<int> g_calls{0};

// Takes its memory from calloc, so that CountFree can give it back with std::free; the counter is
// what tells the tests that this hook ran.
void* CountMalloc(size_t size) {
  ++g_calls;
  return std::calloc(1, size);
}
// Needed because a record lacking it is refused. The first argument is not used, so the block has
// no more than calloc's alignment.
void* CountAligned(size_t, size_t size) {
  ++g_calls;
  return std::calloc(1, size);
}
void CountFree(void* block) { std::free(block); }

// Answers every open with a failure, so no file object ever exists and the close, read, seek and
// tell hooks can be plain stubs.
void CountOpen(const char*, void* user, qjal_file_open_cb, qjal_file_fail_cb on_fail) {
  ++g_calls;
  on_fail(user);
}
int CountClose(void*) { return 0; }
size_t CountRead(void*, size_t, size_t, void*) { return 0; }
int CountSeek(void*, long, int) { return 0; }
long CountTell(void*) { return 0; }

void CountLog(unsigned, const char*, va_list) { ++g_calls; }

// The small heap object gives each mutex its own non-null handle, which CountDestroy deletes.
void* CountCreate() {
  ++g_calls;
  return new int(0);
}
void CountDestroy(void* handle) { delete static_cast<int*>(handle); }
void CountLock(void*) {}
void CountUnlock(void*) {}

// Never runs the entry function. It only hands out a handle, so that the wrapper has something to
// join and CountThreadJoin something to delete.
void CountThreadCreate(void** handle, qjal_thread_entry, void*) {
  ++g_calls;
  *handle = new int(0);
}
void CountThreadJoin(void* handle) { delete static_cast<int*>(handle); }
void CountSleep(int) {}
// Answers true so that a false from the wrapper cannot have come from here.
bool CountStopRequested(void*) {
  ++g_calls;
  return true;
}

void Failed(void* user) { *static_cast<int*>(user) = -1; }
void Opened(void*, void* user) { *static_cast<int*>(user) = 1; }

// Makes the library call the installed hook of one kind once.
void ExerciseAllocator() { qjal::free(qjal::malloc(8)); }
// The path does not exist, so the default hook fails too and leaves no file to close. Both
// callbacks write to a local variable.
void ExerciseFile() {
  int result = 0;
  qjal::fopen("/nonexistent/qjal-test", &result, Opened, Failed);
}
// The text is empty, so a run on the default hook has nothing to say.
void ExerciseLog() { qjal::log::print(QJAL_LOG_NOTE, "%s", ""); }
void ExerciseMutex() { qjal::mutex m; }
// The join is needed to release the handle, with the counting hooks as well as with the default
// ones.
void ExerciseThread() {
  qjal::thread t([](void*) {}, nullptr);
  t.join();
}

// One kind of hook as a table row. The three installers return the library's answer, exercise must
// reach at least one counting function, and refusal is the exact error text, newline included.
struct HookCase {
  const char* name;
  qjal_result_t (*installComplete)();
  qjal_result_t (*installIncomplete)();
  qjal_result_t (*installDefaults)();
  void (*exercise)();
  const char* refusal;
};

// The lambdas capture nothing, so they convert to plain function pointers, and the static records
// outlive the calls that pass them. The missing function sits at a different place from kind to
// kind: in the middle for the allocator, last for the mutex, first for the thread.
const HookCase kHookCases[] = {
    {"allocator",
     [] {
       static const qjal_alloc_fns_t f = {CountMalloc, CountAligned, CountFree};
       return QJAL_SetAllocatorFunctions(&f);
     },
     [] {
       static const qjal_alloc_fns_t f = {CountMalloc, nullptr, CountFree};
       return QJAL_SetAllocatorFunctions(&f);
     },
     [] { return QJAL_SetAllocatorFunctions(nullptr); }, ExerciseAllocator,
     "Required allocator function was not supplied\n"},
    {"filesystem",
     [] {
       static const qjal_file_fns_t f = {CountOpen, CountClose, CountRead, CountSeek, CountTell};
       return QJAL_SetFilesystemFunctions(&f);
     },
     [] {
       static const qjal_file_fns_t f = {CountOpen, CountClose, CountRead, CountSeek, nullptr};
       return QJAL_SetFilesystemFunctions(&f);
     },
     [] { return QJAL_SetFilesystemFunctions(nullptr); }, ExerciseFile,
     "Required filesystem function was not supplied\n"},
    {"log",
     [] {
       static const qjal_log_fns_t f = {CountLog};
       return QJAL_SetLogFunctions(&f);
     },
     [] {
       static const qjal_log_fns_t f = {nullptr};
       return QJAL_SetLogFunctions(&f);
     },
     [] { return QJAL_SetLogFunctions(nullptr); }, ExerciseLog,
     "Required logging function was not supplied\n"},
    {"mutex",
     [] {
       static const qjal_mutex_fns_t f = {CountCreate, CountDestroy, CountLock, CountUnlock};
       return QJAL_SetMutexFunctions(&f);
     },
     [] {
       static const qjal_mutex_fns_t f = {CountCreate, CountDestroy, CountLock, nullptr};
       return QJAL_SetMutexFunctions(&f);
     },
     [] { return QJAL_SetMutexFunctions(nullptr); }, ExerciseMutex,
     "Required mutex function was not supplied\n"},
    {"thread",
     [] {
       static const qjal_thrd_fns_t f = {CountThreadCreate, CountThreadJoin, CountSleep, CountStopRequested};
       return QJAL_SetThreadFunctions(&f);
     },
     [] {
       static const qjal_thrd_fns_t f = {nullptr, CountThreadJoin, CountSleep, CountStopRequested};
       return QJAL_SetThreadFunctions(&f);
     },
     [] { return QJAL_SetThreadFunctions(nullptr); }, ExerciseThread,
     "Required thread function was not supplied\n"},
};

// Installs a complete record, tries an incomplete one and then the defaults, and exercises the
// hook after each attempt to see whose functions are in place.
TEST(QjalFrame, IncompleteHookRecordIsRefusedAndKeepsTheInstalledHooks) {
  for (const HookCase& c : kHookCases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.installComplete(), QJAL_OK);
    EXPECT_EQ(c.installIncomplete(), QJAL_ERR_NULL_PARAMETER);
    EXPECT_STREQ(QJAL_GetErrorMsg(), c.refusal);

    // Cleared after the installers have run, so that only calls made by exercise are counted.
    g_calls = 0;
    c.exercise();
    EXPECT_GT(g_calls.load(), 0) << "the complete record installed before must still be in place";

    // This also keeps the counting hooks from leaking into later tests.
    EXPECT_EQ(c.installDefaults(), QJAL_OK);
    g_calls = 0;
    c.exercise();
    EXPECT_EQ(g_calls.load(), 0) << "a null record must bring the defaults back";
  }
}

TEST(QjalFrame, SuccessKeepsTheLatestFailureText) {
  // Any text would do here; the successful call that follows must neither clear nor replace it.
  qjal::error::set(QJAL_ERR_INVALID_INDEX, "Index did not map to an existing audio emitter\n");
  EXPECT_EQ(QJAL_SetLogFunctions(nullptr), QJAL_OK);
  EXPECT_STREQ(QJAL_GetErrorMsg(), "Index did not map to an existing audio emitter\n");
}

TEST(QjalFrame, ErrorSetReturnsItsCodeAndCutsLongTextsAt1023Characters) {
  // Of 2000 characters 1023 remain, which with the terminator makes 1024 bytes.
  std::string longText(2000, 'x');
  EXPECT_EQ(qjal::error::set(QJAL_ERR_FAILED, "%s", longText.c_str()), QJAL_ERR_FAILED);
  EXPECT_EQ(std::string(QJAL_GetErrorMsg()), std::string(1023, 'x'));
}

// The thread and its flag share one object because the entry function gets a single pointer and
// needs both: it asks its own thread whether to stop.
struct Worker {
  qjal::thread thread;
  std::atomic<bool> sawStop{false};
};

TEST(QjalFrame, DefaultJoinSetsTheStopFlagBeforeWaiting) {
  Worker worker;
  // Started only once the Worker is fully built, since the entry reads the thread member through
  // the pointer.
  worker.thread.start(
      [](void* arg) {
        auto* w = static_cast<Worker*>(arg);
        while (!w->thread.stop_requested()) qjal::thread::sleep(0);
        w->sawStop = true;
      },
      &worker);
  ASSERT_TRUE(worker.thread.joinable());
  worker.thread.join();  // would never return if the flag were set after waiting
  // The entry sets this flag only after it has seen the stop request, so it proves that the loop
  // ended for that reason.
  EXPECT_TRUE(worker.sawStop.load());
  EXPECT_FALSE(worker.thread.joinable());
}

TEST(QjalFrame, JoiningAFinishedThreadOnlyReleasesIt) {
  std::atomic<bool> ran{false};
  qjal::thread t([](void* arg) { *static_cast<std::atomic<bool>*>(arg) = true; }, &ran);
  t.join();
  // Read after the join, when the entry function has certainly finished.
  EXPECT_TRUE(ran.load());
  t.join();  // already empty: nothing happens
  EXPECT_FALSE(t.joinable());
}

TEST(QjalFrame, EmptyThreadAnswersNoStopWithoutAskingTheHook) {
  // With these hooks a question passed on would return true and raise the counter, so the two
  // checks below catch it in both ways.
  static const qjal_thrd_fns_t f = {CountThreadCreate, CountThreadJoin, CountSleep, CountStopRequested};
  ASSERT_EQ(QJAL_SetThreadFunctions(&f), QJAL_OK);
  g_calls = 0;
  qjal::thread empty;
  EXPECT_FALSE(empty.stop_requested());
  EXPECT_EQ(g_calls.load(), 0);
  QJAL_SetThreadFunctions(nullptr);
}

TEST(QjalFrame, MovedThreadKeepsOneOwner) {
  std::atomic<int> runs{0};
  qjal::thread a([](void* arg) { ++*static_cast<std::atomic<int>*>(arg); }, &runs);
  // The handle passes to b and leaves a empty, so only b may join. The count of 1 shows that the
  // move did not start the function again.
  qjal::thread b(std::move(a));
  EXPECT_FALSE(a.joinable());
  EXPECT_TRUE(b.joinable());
  b.join();
  EXPECT_EQ(runs.load(), 1);
}

TEST(QjalFrame, DefaultMutexIsRecursiveAndMovable) {
  qjal::mutex m;
  m.lock();
  m.lock();  // the holder may lock again
  // Each lock needs its own unlock; the mutex is moved only after both are released.
  m.unlock();
  m.unlock();
  qjal::mutex moved(std::move(m));
  moved.lock();
  moved.unlock();
}

TEST(QjalFrame, DefaultAllocatorReturnsZeroedBlocks) {
  auto* block = static_cast<unsigned char*>(qjal::aligned_alloc(64, 256));
  ASSERT_NE(block, nullptr);
  // Checks that the contents are zero over all 256 bytes; the alignment itself is not tested here.
  for (int i = 0; i < 256; ++i) ASSERT_EQ(block[i], 0) << i;
  qjal::free(block);
}

TEST(QjalFrame, DefaultFileHooksOpenThroughCallbacks) {
  char path[] = "/tmp/qjal-file-XXXXXX";
  // mkstemp replaces the X characters in place, which is why the path is a writable array and not
  // a pointer to a literal.
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, "RIFF", 4), 4);
  close(fd);

  // Collects the outcome of an open: exactly one of the two callbacks is expected to fill in its
  // field.
  struct Result {
    void* file = nullptr;
    bool failed = false;
  } result;
  qjal::fopen(
      path, &result, [](void* file, void* user) { static_cast<Result*>(user)->file = file; },
      [](void* user) { static_cast<Result*>(user)->failed = true; });
  ASSERT_NE(result.file, nullptr);
  char bytes[4] = {};
  EXPECT_EQ(qjal::fread(bytes, 1, 4, result.file), 4u);
  EXPECT_EQ(std::string(bytes, 4), "RIFF");
  // The read left the position at 4, so the 1 reported next can only come from this seek.
  EXPECT_EQ(qjal::fseek(result.file, 1, SEEK_SET), 0);
  EXPECT_EQ(qjal::ftell(result.file), 1);
  EXPECT_EQ(qjal::fclose(result.file), 0);
  std::remove(path);

  Result missing;
  // The success callback does nothing, so a wrongly reported open would leave failed at false and
  // be caught.
  qjal::fopen(
      "/nonexistent/qjal", &missing, [](void*, void*) {},
      [](void* user) { static_cast<Result*>(user)->failed = true; });
  EXPECT_TRUE(missing.failed);
}

}  // namespace
