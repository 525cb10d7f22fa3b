/*
 * Reads time through a replaceable function pointer, atomic so that it can be swapped while other
 * threads read the clock; it starts as the steady clock.
 */
#include "QJAL/src/Clock.h"

#include <atomic>
#include <chrono>

namespace qjal::clock {

namespace {

int64_t system_now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::atomic<int64_t (*)()> g_source{system_now};

}  // namespace

int64_t now_ns() { return g_source.load(std::memory_order_relaxed)(); }

void set_source(int64_t (*source)()) { g_source.store(source ? source : system_now); }

}  // namespace qjal::clock
