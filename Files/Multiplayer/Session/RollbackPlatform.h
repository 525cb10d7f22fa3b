// The few operating-system services the rollback session library uses: a
// millisecond clock, the process id, settings from environment variables,
// the error stream, a debugger break and a pseudo-random source. The clock,
// the random source and the debugger break can be replaced, so tests never
// sleep, draw reproducible numbers and count breaks instead of trapping.
#pragma once

#include <time.h>

#include <cstdint>
#include <functional>

namespace rollback_session {

// Where the library's time comes from. The default reads CLOCK_MONOTONIC.
class IRollbackClock {
 public:
  virtual ~IRollbackClock() = default;
  virtual timespec Now() = 0;
};

// Where the library's pseudo-random numbers come from (the sync test's random
// inputs). The default is the C library's rand().
class IRollbackRandom {
 public:
  virtual ~IRollbackRandom() = default;
  virtual int Next() = 0;
};

namespace RollbackPlatform {

// Milliseconds since the first call in the process (which answers 0).
uint32_t GetCurrentTimeMS();
uint32_t GetProcessID();
// Writes the message and a line end to the error stream and flushes it.
void AssertFailed(const char* message);
// mkdir(path, 0755); its result. The library itself never calls it.
int CreateDirectory(const char* path);
// The variable's value as atoi reads it ("12ab" is 12); 0 when unset.
int GetConfigInt(const char* name);
// True when the variable is set to "true" in any letter case.
bool GetConfigBool(const char* name);
// Breaks into an attached debugger. Without one (the usual case in a game
// run), the trap signal would end the process, so the break is logged and
// the program goes on. A hook installed by SetDebugBreakHook replaces both.
// Answers 0.
int DebugBreak();
// A pseudo-random number from the installed source.
int Random();

// Null restores the defaults. Installing a clock takes its next reading as
// the new origin of GetCurrentTimeMS.
void SetClock(IRollbackClock* clock);
void SetRandom(IRollbackRandom* random);
void SetDebugBreakHook(std::function<void()> hook);
// Whether a debugger (any tracer) is attached to the process.
bool DebuggerAttached();

}  // namespace RollbackPlatform

}  // namespace rollback_session
