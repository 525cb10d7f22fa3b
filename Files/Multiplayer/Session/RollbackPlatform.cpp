/*
 * Wraps the system's clock, random source, environment and debugger trap behind free functions.
 * The clock, the random source and the break hook are process-wide state under one lock, and a
 * setter swaps each while the readers go through whatever is installed. Times count from an origin
 * taken at the first reading, and installing a clock drops that origin.
 */
#include "Files/Multiplayer/Session/RollbackPlatform.h"

#include <signal.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "Files/Multiplayer/Session/RollbackLog.h"

namespace rollback_session {
namespace {

class SystemClock : public IRollbackClock {
 public:
  timespec Now() override {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now;
  }
};

class SystemRandom : public IRollbackRandom {
 public:
  int Next() override { return rand(); }
};

// Guards the clock, its origin, the random source and the break hook: the
// library runs on one thread, but the engine may read the clock elsewhere.
std::mutex& PlatformLock() {
  static std::mutex lock;
  return lock;
}

SystemClock g_systemClock;
SystemRandom g_systemRandom;
IRollbackClock* g_clock = &g_systemClock;
IRollbackRandom* g_random = &g_systemRandom;
bool g_haveClockOrigin = false;
timespec g_clockOrigin{};

// Callers hold PlatformLock while they touch the returned hook.
std::function<void()>& BreakHook() {
  static std::function<void()> hook;
  return hook;
}

}  // namespace

namespace RollbackPlatform {

uint32_t GetCurrentTimeMS() {
  std::lock_guard<std::mutex> guard(PlatformLock());
  const timespec now = g_clock->Now();
  if (!g_haveClockOrigin) {
    g_clockOrigin = now;
    g_haveClockOrigin = true;
    return 0;
  }
  const int64_t seconds = int64_t(now.tv_sec) - int64_t(g_clockOrigin.tv_sec);
  // May be negative when the second has turned over: from 1.9 s to 2.1 s gives 1 second and
  // -800000000 ns, so 1000 - 800 = 200 ms. Signed 64-bit values keep that sum right; the result
  // wraps after about 49.7 days.
  const int64_t nanoseconds = int64_t(now.tv_nsec) - int64_t(g_clockOrigin.tv_nsec);
  return uint32_t(seconds * 1000 + nanoseconds / 1000000);
}

uint32_t GetProcessID() { return uint32_t(getpid()); }

void AssertFailed(const char* message) {
  std::fprintf(stderr, "%s\n", message);
  std::fflush(stderr);
}

int CreateDirectory(const char* path) { return mkdir(path, 0755); }

int GetConfigInt(const char* name) {
  const char* value = std::getenv(name);
  // Unset, "0" and text without a leading number all give 0, so a caller can't tell them apart.
  return value == nullptr ? 0 : std::atoi(value);
}

bool GetConfigBool(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && strcasecmp(value, "true") == 0;
}

bool DebuggerAttached() {
  FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return false;
  char line[256];
  int tracer = 0;
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::strncmp(line, "TracerPid:", 10) == 0) {
      // atoi skips the blanks after the label; the value is 0 when no process traces this one.
      tracer = std::atoi(line + 10);
      break;
    }
  }
  std::fclose(status);
  return tracer != 0;
}

int DebugBreak() {
  std::function<void()> hook;
  {
    // The hook is copied under the lock and called after its release. The mutex isn't recursive,
    // so a hook that read the clock or replaced itself would otherwise deadlock; Log below reads
    // the clock too.
    std::lock_guard<std::mutex> guard(PlatformLock());
    hook = BreakHook();
  }
  if (hook) {
    hook();
    return 0;
  }
  if (DebuggerAttached()) {
    raise(SIGTRAP);
    return 0;
  }
  Log("DebugBreak: no debugger attached, continuing.\n");
  return 0;
}

int Random() {
  std::lock_guard<std::mutex> guard(PlatformLock());
  return g_random->Next();
}

// The clock isn't owned and must outlive its use. Times taken before the swap can't be compared
// with later ones, as counting restarts at 0.
void SetClock(IRollbackClock* clock) {
  std::lock_guard<std::mutex> guard(PlatformLock());
  g_clock = clock != nullptr ? clock : &g_systemClock;
  g_haveClockOrigin = false;
}

void SetRandom(IRollbackRandom* random) {
  std::lock_guard<std::mutex> guard(PlatformLock());
  g_random = random != nullptr ? random : &g_systemRandom;
}

void SetDebugBreakHook(std::function<void()> hook) {
  std::lock_guard<std::mutex> guard(PlatformLock());
  BreakHook() = std::move(hook);
}

}  // namespace RollbackPlatform
}  // namespace rollback_session
