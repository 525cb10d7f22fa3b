// Steady-clock times shared by the tick (game thread) and the render thread.
#pragma once

#include <atomic>
#include <cstdint>

// Time of the latest library tick; a source that starts playing records it.
extern std::atomic<int64_t> g_audioTimestamp;
// Time at which the latest render finished.
extern std::atomic<int64_t> g_mixerTimestamp;
