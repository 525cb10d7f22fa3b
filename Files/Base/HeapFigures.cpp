/*
 * Reads the allocator's in-use bytes and turns them into the figures the debugger shows. Each
 * query first gives free memory back to the system if that is due, then reads the total and raises
 * the stored maximum. Debug_QueryHeapMem builds on that reading and takes the pools' free space
 * off it. The shared figures are atomics, updated without a lock.
 */
#include "Files/Base/HeapFigures.h"

#include <malloc.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define RUNNER_SANITIZER_HEAP 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define RUNNER_SANITIZER_HEAP 1
#endif
#ifdef RUNNER_SANITIZER_HEAP
#include <sanitizer/allocator_interface.h>
#endif

#include <algorithm>
#include <atomic>

#include "Files/Base/MemoryManager.h"
#include "Platform/Timing.h"

namespace {

constexpr int64_t kReliefIntervalMicroseconds = 1000000;

std::atomic<int64_t> g_lastRelief{-1};
// The largest in-use figure the allocator has reported.
std::atomic<int64_t> g_allocatorMax{0};

void ReliefIfDue() {
  const int64_t now = Timing_Time();
  int64_t last = g_lastRelief.load();
  // The starting value of -1 counts as due, so the first query trims at once.
  if (last >= 0 && now - last < kReliefIntervalMicroseconds) return;
  // When several threads find the relief due together, only the one whose exchange succeeds goes
  // on to trim.
  if (!g_lastRelief.compare_exchange_strong(last, now)) return;
  malloc_trim(0);
}

void RaiseTo(std::atomic<int64_t>& figure, int64_t value) {
  int64_t seen = figure.load();
  // A failed exchange reloads seen, so the loop ends once another thread has stored an equal or
  // larger value.
  while (value > seen && !figure.compare_exchange_weak(seen, value)) {
  }
}

}  // namespace

HeapUsage Heap_QueryUsage() {
  ReliefIfDue();
  HeapUsage usage;
#ifdef RUNNER_SANITIZER_HEAP
  // A sanitizer replaces the allocator; its own figures are the heap's.
  usage.inUse = int64_t(__sanitizer_get_current_allocated_bytes());
#else
  const struct mallinfo2 info = mallinfo2();
  // Small blocks from the arenas and large ones mapped on their own.
  usage.inUse = int64_t(info.uordblks) + int64_t(info.hblkhd);
#endif
  RaiseTo(g_allocatorMax, usage.inUse);
  usage.maxInUse = g_allocatorMax.load();
  return usage;
}

int64_t Heap_LastRelief() { return g_lastRelief.load(); }
void Heap_ResetRelief() { g_lastRelief.store(-1); }

void Debug_QueryHeapMem(int64_t* totalUsed, int64_t* free, int64_t* peak) {
  const HeapUsage usage = Heap_QueryUsage();
  const int64_t poolFree = bucketFreeSize() + GetRValueFreeSize();
  // With 100 MB in use and 30 MB of it free in the pools, 70 MB is reported as used and 30 MB as
  // free.
  const int64_t net = usage.inUse - poolFree;
  if (net > usage.maxInUse) MemoryManager::RaisePeak(net);
  if (totalUsed) *totalUsed = net;
  if (free) *free = poolFree;
  if (peak) *peak = std::max({usage.maxInUse, net, MemoryManager::Peak()});
}
