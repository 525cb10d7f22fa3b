/*
 * Defines the two shared atomic times, both zero until first stored.
 */
#include "QJAL/src/Timestamps.h"

std::atomic<int64_t> g_audioTimestamp{0};
std::atomic<int64_t> g_mixerTimestamp{0};
