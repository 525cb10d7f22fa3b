/*
 * Checks the heap figures in two ways: a fake clock shows how often a query runs the relief call,
 * and a real 8 MB block shows that the in-use figure rises and falls while the peak stays.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "Files/Base/HeapFigures.h"
#include "Files/Base/MemoryManager.h"
#include "tests/Platform/FakeClock.h"

namespace {

TEST(HeapFigures, TheReliefCallRunsAtMostOnceASecond) {
  FakeClock clock;
  Timing_Init();
  Heap_ResetRelief();
  Debug_QueryHeapMem(nullptr, nullptr, nullptr);
  const int64_t first = Heap_LastRelief();
  EXPECT_GE(first, 0);
  clock.Advance(600000);
  Debug_QueryHeapMem(nullptr, nullptr, nullptr);
  // 0.6 seconds have passed, so the query leaves the time of the last relief alone. Another 0.4
  // makes exactly 1000000 microseconds, which is enough.
  EXPECT_EQ(Heap_LastRelief(), first);
  clock.Advance(400000);
  Debug_QueryHeapMem(nullptr, nullptr, nullptr);
  EXPECT_EQ(Heap_LastRelief(), first + 1000000);
  Heap_ResetRelief();
}

TEST(HeapFigures, InUseFollowsTheAllocatorAndThePeakNeverFalls) {
  int64_t before = 0;
  int64_t free = 0;
  int64_t peakBefore = 0;
  Debug_QueryHeapMem(&before, &free, &peakBefore);
  EXPECT_GE(free, 0);
  constexpr size_t kBlock = 8 << 20;
  auto* block = static_cast<char*>(std::malloc(kBlock));
  std::memset(block, 1, kBlock);
  int64_t during = 0;
  int64_t peakDuring = 0;
  Debug_QueryHeapMem(&during, nullptr, &peakDuring);
  // At least, not exactly: the allocator may count its own overhead on top of the 8388608 bytes.
  EXPECT_GE(during - before, int64_t(kBlock));
  EXPECT_GE(peakDuring, during);
  std::free(block);
  int64_t after = 0;
  int64_t peakAfter = 0;
  Debug_QueryHeapMem(&after, nullptr, &peakAfter);
  EXPECT_LT(after, during);
  EXPECT_GE(peakAfter, peakDuring);
  EXPECT_GE(MemoryManager::Peak(), 0);
}

}  // namespace
