// The library's steady clock, in nanoseconds. Tests install their own source
// so nothing in them waits for real time to pass.
#pragma once

#include <cstdint>

namespace qjal::clock {

int64_t now_ns();
// Null restores the system steady clock.
void set_source(int64_t (*source)());

}  // namespace qjal::clock
