// Runs one measured piece a fixed number of times after a warm-up, for
// instruction counts under callgrind (run twice with different counts and
// take the difference per call):
//   profiler_count <pushpop|timer|builtin> <n>
// pushpop: a profiler Push/Pop pair under a parent that has 8 children,
// the pair's node the last of them; timer: a bare steady_clock scope timer
// (two readings and a sum); builtin: a built-in called as compiled code
// calls it, with the profiler off. Built with RUNNER_PROFILE_HOOKS_OFF
// (profiler_count_nohooks) the built-in call has no profiler test at all.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Files/Base/Profiler.h"
#include "Files/Code/CompiledCalls.h"
#include "Files/Code/FunctionRegistry.h"
#include "Platform/Timing.h"

namespace {

int64_t g_sink = 0;

void Nothing(RValue& result, CInstance*, CInstance*, int, RValue*) { RValue_SetReal(&result, 1.0); }

__attribute__((noinline)) void PushPop() {
  g_Profiler.Push(PRF_FUNCTION, 8);
  g_Profiler.Pop();
}

__attribute__((noinline)) void Timer() {
  const auto start = std::chrono::steady_clock::now();
  const auto end = std::chrono::steady_clock::now();
  g_sink += (end - start).count();
}

__attribute__((noinline)) void Builtin(RValue** arguments) {
  RValue result;
  RValue_SetUndefined(&result);
  QJKZL_CallLegacyFunction(nullptr, nullptr, result, 1, 0, arguments);
  g_sink += int64_t(result.val);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <pushpop|timer|builtin> <count>\n", argv[0]);
    return 2;
  }
  const int count = std::atoi(argv[2]);
  Timing_Init();
  if (std::strcmp(argv[1], "pushpop") == 0) {
    g_Profiler.Init(nullptr, 0, 16, 16);
    g_Profiler.Enable(true);
    g_Profiler.BeginFrame();
    g_Profiler.Push(PRF_SCRIPT, 0);
    for (int child = 0; child < 8; ++child) {
      g_Profiler.Push(PRF_FUNCTION, child + 1);
      g_Profiler.Pop();
    }
    for (int i = 0; i < 1000; ++i) PushPop();
    for (int i = 0; i < count; ++i) PushPop();
    g_Profiler.Pop();
    return 0;
  }
  if (std::strcmp(argv[1], "timer") == 0) {
    for (int i = 0; i < 1000; ++i) Timer();
    for (int i = 0; i < count; ++i) Timer();
    return g_sink == 42 ? 1 : 0;
  }
  Function_Add("bench_nothing", Nothing, 1, false);
  RValue argument;
  RValue_SetReal(&argument, 2.0);
  RValue* arguments[1] = {&argument};
  for (int i = 0; i < 1000; ++i) Builtin(arguments);
  for (int i = 0; i < count; ++i) Builtin(arguments);
  return g_sink == 42 ? 1 : 0;
}
