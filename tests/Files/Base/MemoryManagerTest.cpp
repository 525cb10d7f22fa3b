/*
 * Exercises the memory manager from both ends: small requests served from pools of fixed-size
 * blocks, and the rest served by the system allocator with a header in front of each block. The
 * tests compare counters taken before and after, since the manager's state is shared by the whole
 * process and earlier tests may have left pages behind. Failures are produced by swapping in
 * another system allocator, which has to be taken out again before real blocks are freed. The
 * remaining tests cover the heap report, the C-style helpers, the value cells and the page list.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Base/MemoryInternal.h"
#include "Files/Base/MemoryManager.h"
#include "MemoryTestSupport.h"
#include "tests/common/SanitizerBuild.h"

namespace {

void* Alloc(size_t n, bool zero = false) { return MemoryManager::Alloc(n, __FILE__, __LINE__, zero); }
void* ReAlloc(void* p, size_t n) { return MemoryManager::ReAlloc(p, n, __FILE__, __LINE__); }

// Adds up the pages of all eight pools, so that a test can tell counter growth caused by new pool
// pages from blocks that were not freed.
int64_t TotalPages() {
  BucketCounts counts[8];
  bucketCounts(counts);
  int64_t pages = 0;
  for (const BucketCounts& c : counts) pages += c.pages;
  return pages;
}

TEST(MemoryBuckets, RequestsGoToTheFirstBucketThatFitsAndOthersToTheLargePath) {
  BucketsOn buckets;
  struct Case {
    size_t request;
    size_t bucket;  // 0: large block
  };
  // Pools double from 8 to 512 bytes, and a request takes the smallest that holds it: 17 goes to
  // 32. The 16384 pool takes that exact size alone, so 16383 and 16385 both become large blocks.
  const Case cases[] = {{1, 8},   {8, 8},     {9, 16},        {16, 16},   {17, 32},
                        {33, 64}, {65, 128},  {129, 256},     {257, 512}, {512, 512},
                        {513, 0}, {16383, 0}, {16384, 16384}, {16385, 0}, {100000, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    void* p = Alloc(c.request);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(bucketSize(p), c.bucket);
    EXPECT_EQ(MemoryManager::IsAllocated(p), c.bucket == 0);
    if (c.bucket != 0) {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % c.bucket, 0u) << "pool blocks are aligned to their size";
    }
    MemoryManager::Free(p);
  }
}

TEST(MemoryBuckets, DisabledBucketsSendEverythingToTheLargePath) {
  BucketsOff off;
  // The null from the pools is not a failure of the request: Alloc below still succeeds, with a
  // large block.
  EXPECT_EQ(bucketAlloc(16, false), nullptr);
  void* p = Alloc(16);
  EXPECT_TRUE(MemoryManager::IsAllocated(p));
  MemoryManager::Free(p);
}

TEST(MemoryBuckets, FreedBlockIsReusedAndCountersBalance) {
  BucketsOn buckets;
  BucketCounts before[8];
  bucketCounts(before);
  void* a = Alloc(40, true);
  BucketCounts during[8];
  bucketCounts(during);
  // The pools are counted in order of size, 8, 16, 32, 64, so the 40-byte request shows up at
  // index 3.
  EXPECT_EQ(during[3].blockSize, 64u);
  EXPECT_EQ(during[3].used, before[3].used + 1);
  // Byte 63 lies past the 40 bytes asked for; clearing covers the block, not the request.
  EXPECT_EQ(static_cast<unsigned char*>(a)[63], 0) << "zero-filled across the whole block";
  MemoryManager::Free(a);
  // A different size on purpose: 64 and 40 share a pool, so the block just freed fits both.
  void* b = Alloc(64);
  EXPECT_EQ(a, b) << "the free list hands back the last freed block";
  MemoryManager::Free(b);
  BucketCounts after[8];
  bucketCounts(after);
  EXPECT_EQ(after[3].used, before[3].used);
  // Free plus used is the number of blocks in the pool. It stays the same because reusing the
  // freed block needed no new page.
  EXPECT_EQ(after[3].free + after[3].used, during[3].free + during[3].used);
  EXPECT_TRUE(bucketCheck("test"));
}

TEST(MemoryBuckets, FreeSizeCountsEveryPoolsFreeBlocks) {
  BucketsOn buckets;
  const int64_t before = bucketFreeSize();
  void* p = Alloc(256);
  BucketCounts counts[8];
  bucketCounts(counts);
  int64_t expected = 0;
  for (const BucketCounts& c : counts) expected += int64_t(c.free) * c.blockSize;
  EXPECT_EQ(bucketFreeSize(), expected);
  MemoryManager::Free(p);
  EXPECT_EQ(bucketFreeSize(), expected + 256);
  // Greater or equal, because the request may have added a page whose other blocks stay in the
  // pool as free.
  EXPECT_GE(bucketFreeSize(), before);
}

TEST(MemoryManager, ZeroSizeGivesNull) {
  EXPECT_EQ(Alloc(0), nullptr);
  EXPECT_EQ(MemoryManager::AllocAligned(0, 64, __FILE__, __LINE__), nullptr);
  EXPECT_EQ(ReAlloc(nullptr, 0), nullptr);
  MemoryManager::Free(nullptr);
}

TEST(MemoryManager, LargeBlocksCarryTheCallersFileLineAndSize) {
  const auto before = MemoryManager::Stats();
  void* p = MemoryManager::Alloc(1000, "caller.cpp", 77, true);
  const auto* header = LargeBlockHeaderOf(p);
  ASSERT_NE(header, nullptr);
  EXPECT_STREQ(header->file, "caller.cpp");
  EXPECT_EQ(header->line, 77u);
  EXPECT_EQ(header->size, 1000u);
  const auto during = MemoryManager::Stats();
  // The counters go by the requested size, so the header in front of the block is not part of the
  // 1000.
  EXPECT_EQ(during.inUse - before.inUse, 1000);
  EXPECT_EQ(during.total - before.total, 1000);
  EXPECT_EQ(during.standardCount - before.standardCount, 1);
  EXPECT_GE(during.peak, during.total);
  MemoryManager::Free(p);
  const auto after = MemoryManager::Stats();
  EXPECT_EQ(after.inUse, before.inUse);
  EXPECT_EQ(after.standardCount, before.standardCount);
  EXPECT_EQ(after.standardSize, before.standardSize);
}

// Resizing a 10-byte pool block: same size keeps the block, any other moves it.
TEST(MemoryManager, ReAllocOfAPoolBlockFollowsTheBlockSize) {
  BucketsOn buckets;
  struct Case {
    size_t newSize;
    bool sameBlock;
    size_t newBucket;
    size_t copied;
  };
  // A pool block is known by its block size, 16 here, and not by the 10 bytes requested. Asking
  // for 16 is therefore no change, while 12 moves to another 16-byte block and copies 12. Asking
  // for 17 copies all 16 old bytes and leaves byte 16 to be zeroed.
  const Case cases[] = {{16, true, 16, 16}, {12, false, 16, 12}, {17, false, 32, 16}, {8, false, 8, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.newSize);
    auto* p = static_cast<unsigned char*>(Alloc(10));
    ASSERT_EQ(bucketSize(p), 16u);
    // Fills all 16 bytes, beyond the 10 requested, because the resize copies by block size.
    for (int i = 0; i < 16; ++i) p[i] = static_cast<unsigned char>(0xA0 + i);
    auto* q = static_cast<unsigned char*>(ReAlloc(p, c.newSize));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q == p, c.sameBlock);
    EXPECT_EQ(bucketSize(q), c.newBucket);
    for (size_t i = 0; i < c.copied; ++i) EXPECT_EQ(q[i], 0xA0 + i) << i;
    for (size_t i = c.copied; i < c.newSize; ++i) EXPECT_EQ(q[i], 0) << "new tail is zero at " << i;
    MemoryManager::Free(q);
  }
}

TEST(MemoryManager, ReAllocOfALargeBlockMovesAndKeepsTheCounters) {
  const auto before = MemoryManager::Stats();
  auto* p = static_cast<unsigned char*>(Alloc(2000));
  std::memset(p, 0x5A, 2000);
  EXPECT_EQ(ReAlloc(p, 2000), p);
  auto* grown = static_cast<unsigned char*>(ReAlloc(p, 5000));
  ASSERT_NE(grown, nullptr);
  EXPECT_EQ(grown[1999], 0x5A);
  EXPECT_EQ(grown[2000], 0);
  EXPECT_EQ(MemoryManager::Stats().inUse - before.inUse, 5000);
  // 600 is above the largest small pool of 512, so the shrunk block is still a large one and stays
  // in the standard counters until it is freed.
  auto* shrunk = static_cast<unsigned char*>(ReAlloc(grown, 600));
  EXPECT_EQ(shrunk[599], 0x5A);
  // Resizing to 0 frees the block and returns null, which the counters below confirm.
  EXPECT_EQ(ReAlloc(shrunk, 0), nullptr);
  const auto after = MemoryManager::Stats();
  EXPECT_EQ(after.inUse, before.inUse);
  EXPECT_EQ(after.standardCount, before.standardCount);
}

// A system allocator whose resize is counted and can be made to fail.
struct CountingResize {
  // The allocator table holds plain function pointers without user data, so the count and the
  // switch live in function statics that both the test and Resize can reach.
  static int& calls() {
    static int count = 0;
    return count;
  }
  static bool& refuse() {
    static bool value = false;
    return value;
  }
  static void* Resize(void* block, size_t bytes) {
    // Counted before the refusal, so a refused attempt shows up as a call too. A refusal leaves
    // the old block untouched, as a failed realloc does.
    ++calls();
    return refuse() ? nullptr : std::realloc(block, bytes);
  }
};

// Growing goes through the system's resize (the block may stay where it is);
// a refused resize moves the block instead. Either way the contents, the
// tail (zeroed when asked), the header and the counters come out the same.
TEST(MemoryManager, GrowingALargeBlockResizesItThroughTheSystem) {
  // Static, so the table stays valid for as long as the manager holds a pointer to it.
  static const SystemAllocator resizing{[](size_t n) { return std::malloc(n); },
                                        [](void* p) { std::free(p); }, CountingResize::Resize};
  Memory_SetSystemAllocator(&resizing);
  for (const bool refuse : {false, true})
    for (const bool zero : {true, false}) {
      SCOPED_TRACE(testing::Message() << "refuse " << refuse << ", zero " << zero);
      CountingResize::refuse() = refuse;
      CountingResize::calls() = 0;
      const auto before = MemoryManager::Stats();
      auto* p = static_cast<unsigned char*>(Alloc(3000));
      std::memset(p, 0x6B, 3000);
      auto* grown = static_cast<unsigned char*>(MemoryManager::ReAlloc(p, 1 << 20, "grower.cpp", 12, zero));
      ASSERT_NE(grown, nullptr);
      // One call in either case: after a refusal the manager falls back to moving the block and
      // does not try the resize again.
      EXPECT_EQ(CountingResize::calls(), 1);
      EXPECT_EQ(grown[0], 0x6B);
      EXPECT_EQ(grown[2999], 0x6B);
      if (zero) {
        // Samples the megabyte instead of reading it all. The step is just under 4096, so the
        // samples fall at shifting offsets within 4 KB pages; the last byte is checked separately.
        // Without zeroing, the tail may hold anything and is not looked at.
        for (size_t i = 3000; i < (1u << 20); i += 4093) ASSERT_EQ(grown[i], 0) << i;
        EXPECT_EQ(grown[(1 << 20) - 1], 0);
      }
      const auto* header = LargeBlockHeaderOf(grown);
      ASSERT_NE(header, nullptr);
      // The header names the caller of the resize, not the one who first allocated the block.
      EXPECT_STREQ(header->file, "grower.cpp");
      EXPECT_EQ(header->size, 1u << 20);
      const auto during = MemoryManager::Stats();
      EXPECT_EQ(during.inUse - before.inUse, 1 << 20);
      EXPECT_EQ(during.standardCount - before.standardCount, 1);
      EXPECT_GE(during.peak, during.total);
      // Shrinking keeps to the move, which a pool block may take.
      auto* shrunk = static_cast<unsigned char*>(ReAlloc(grown, 2500));
      EXPECT_EQ(CountingResize::calls(), 1);
      EXPECT_EQ(shrunk[2499], 0x6B);
      MemoryManager::Free(shrunk);
      const auto after = MemoryManager::Stats();
      EXPECT_EQ(after.inUse, before.inUse);
      EXPECT_EQ(after.standardCount, before.standardCount);
      EXPECT_EQ(after.standardSize, before.standardSize);
    }
  // Both the switch and the allocator outlive this test, so they are put back for the tests that
  // follow; null restores the default allocator.
  CountingResize::refuse() = false;
  Memory_SetSystemAllocator(nullptr);
}

TEST(MemoryManager, ReAllocOfNullAllocatesZeroFilled) {
  // One size within the pools' range and one beyond it.
  for (size_t n : {size_t(24), size_t(3000)}) {
    auto* p = static_cast<unsigned char*>(ReAlloc(nullptr, n));
    ASSERT_NE(p, nullptr);
    for (size_t i = 0; i < n; ++i) ASSERT_EQ(p[i], 0);
    MemoryManager::Free(p);
  }
}

TEST(MemoryManager, SetLengthReplacesThePointer) {
  void* p = Alloc(700);
  // Takes the address of the pointer because the block may move; a length of 0 frees it and leaves
  // the caller's pointer null.
  MemoryManager::SetLength(&p, 900, __FILE__, __LINE__);
  EXPECT_EQ(LargeBlockHeaderOf(p)->size, 900u);
  MemoryManager::SetLength(&p, 0, __FILE__, __LINE__);
  EXPECT_EQ(p, nullptr);
}

TEST(MemoryManager, AlignedBlocksAreAlignedAndFreedWhole) {
  for (bool pools : {false, true}) {
    SCOPED_TRACE(pools);
    // The setting is process-wide, so it is remembered here and put back at the end of each round.
    const bool was = MemoryManager::BucketsEnabled();
    MemoryManager::EnableBuckets(pools);
    const auto before = MemoryManager::Stats();
    const int64_t pagesBefore = TotalPages();
    for (size_t n : {size_t(10), size_t(100), size_t(5000)}) {
      for (int alignment : {16, 64, 256, 4096}) {
        void* p = MemoryManager::AllocAligned(n, alignment, __FILE__, __LINE__);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignment, 0u) << n << " " << alignment;
        std::memset(p, 0x11, n);
        EXPECT_EQ(MemoryManager::IsAllocated(p), bucketSize(p) == 0);
        MemoryManager::Free(p);
      }
    }
    const auto after = MemoryManager::Stats();
    EXPECT_EQ(after.inUse - before.inUse, after.total - before.total);
    // A pool page is itself a standard allocation and is kept after its blocks are freed. The
    // count may therefore grow by the number of new pages, and by nothing else.
    EXPECT_EQ(after.standardCount - before.standardCount, TotalPages() - pagesBefore)
        << "only new pages stay";
    MemoryManager::EnableBuckets(was);
  }
}

TEST(MemoryManager, ReAllocOfAnAlignedBlockCopiesOnlyWhatLiesBehindIt) {
  BucketsOff off;
  auto* p = static_cast<unsigned char*>(MemoryManager::AllocAligned(1000, 256, __FILE__, __LINE__));
  ASSERT_NE(p, nullptr);
  std::memset(p, 0x33, 1000);
  auto* q = static_cast<unsigned char*>(ReAlloc(p, 4000));
  ASSERT_NE(q, nullptr);
  // The old block began at an aligned address, which need not be the start of the underlying
  // allocation. The last of its 1000 bytes must still arrive in the new block.
  EXPECT_EQ(q[999], 0x33);
  MemoryManager::Free(q);
}

TEST(MemoryManager, NonPowerOfTwoAlignmentIsRefused) {
  // 0 and -8 are not positive, and 3 and 24 have two bits set; being a multiple of 8 does not help
  // 24.
  for (int alignment : {0, -8, 3, 24}) {
    EXPECT_EQ(MemoryManager::AllocAligned(32, alignment, __FILE__, __LINE__), nullptr) << alignment;
  }
}

TEST(MemoryManager, IsAllocatedOnlyForLargeBlocks) {
  BucketsOn buckets;
  EXPECT_FALSE(MemoryManager::IsAllocated(nullptr));
  void* small = Alloc(100);
  void* large = Alloc(1000);
  EXPECT_FALSE(MemoryManager::IsAllocated(small));
  EXPECT_TRUE(MemoryManager::IsAllocated(large));
  MemoryManager::Free(small);
  MemoryManager::Free(large);
}

TEST(MemoryManager, ForeignBlocksAreHandedBackToTheSystem) {
#if defined(RUNNER_UNDER_ASAN)
  GTEST_SKIP()
      << "telling a foreign block apart reads the bytes in front of it, which AddressSanitizer forbids";
#endif
  // A block the system made (such as one from before the manager existed).
  void* foreign = std::malloc(4096);
  const auto before = MemoryManager::Stats();
  MemoryManager::Free(static_cast<char*>(foreign));
  // The manager never counted this block, so giving it to the system must not lower the count.
  EXPECT_EQ(MemoryManager::Stats().standardCount, before.standardCount);
}

// Fails every system allocation while installed.
class FailingSystem {
 public:
  // Installs the recording hook along with the allocator. Its free function does nothing, so
  // blocks from the real system should be freed after this object is gone.
  FailingSystem() {
    static const SystemAllocator failing{[](size_t) -> void* { return nullptr; }, [](void*) {}};
    Memory_SetSystemAllocator(&failing);
    MemoryManager::SetFailureHook(Record);
    messages().clear();
  }
  ~FailingSystem() {
    Memory_SetSystemAllocator(nullptr);
    MemoryManager::SetFailureHook(nullptr);
  }
  // The failure hook receives a message and no user pointer, so the list has to be static; the
  // constructor empties it for each use.
  static std::vector<std::string>& messages() {
    static std::vector<std::string> list;
    return list;
  }

 private:
  static void Record(const char* message) { messages().push_back(message); }
};

TEST(MemoryManager, FailedRequestsReportAndGiveNull) {
  FailingSystem failing;
  // The sizes in this test are outside the pools' range, so a free pool block cannot satisfy a
  // request that is meant to fail.
  EXPECT_EQ(Alloc(100000), nullptr);
  EXPECT_EQ(ReAlloc(nullptr, 70000), nullptr);
  EXPECT_EQ(qj_malloc(5000), nullptr);
  EXPECT_EQ(MemoryManager::AllocAligned(5000, 64, __FILE__, __LINE__), nullptr);
  // Four requests failed but three reported: Alloc, ReAlloc and qj_malloc.
  ASSERT_EQ(FailingSystem::messages().size(), 3u) << "aligned requests do not report";
  EXPECT_EQ(FailingSystem::messages()[0], "Memory allocation failed: Attempting to allocate 100000 bytes\n");
  EXPECT_EQ(FailingSystem::messages()[1], "Memory allocation failed: Attempting to allocate 70000 bytes\n");
}

TEST(MemoryManager, FailedReAllocKeepsTheOldBlock) {
  auto* p = static_cast<unsigned char*>(Alloc(3000));
  std::memset(p, 0x42, 3000);
  {
    // The inner scope brings the real system allocator back before the block is checked and freed.
    FailingSystem failing;
    EXPECT_EQ(ReAlloc(p, 9000), nullptr);
    EXPECT_EQ(FailingSystem::messages().size(), 1u);
  }
  EXPECT_EQ(p[2999], 0x42);
  EXPECT_TRUE(MemoryManager::IsAllocated(p));
  MemoryManager::Free(p);
}

TEST(MemoryManager, SizesThatCannotBeRepresentedFailCleanly) {
  // Replaces the default hook with an empty one, which keeps the expected failure messages off the
  // console.
  MemoryManager::SetFailureHook([](const char*) {});
  // Adding a header to a size this close to SIZE_MAX would wrap round to a tiny number, and a
  // block far too small would be handed out. The qj_calloc case below overflows in the product of
  // count and size instead.
  EXPECT_EQ(Alloc(SIZE_MAX), nullptr);
  EXPECT_EQ(Alloc(SIZE_MAX - 10), nullptr);
  EXPECT_EQ(MemoryManager::AllocAligned(SIZE_MAX - 2, 64, __FILE__, __LINE__), nullptr);
  EXPECT_EQ(qj_calloc(SIZE_MAX / 2, 4), nullptr);
  MemoryManager::SetFailureHook(nullptr);
}

TEST(MemoryManager, DefaultFailureHookPrintsOnTheDebugConsole) {
  static const SystemAllocator failing{[](size_t) -> void* { return nullptr; }, [](void*) {}};
  // FailingSystem is not used here because it installs its own hook, and this test needs the
  // default one.
  Memory_SetSystemAllocator(&failing);
  testing::internal::CaptureStdout();
  EXPECT_EQ(Alloc(123456), nullptr);
  const std::string out = testing::internal::GetCapturedStdout();
  Memory_SetSystemAllocator(nullptr);
  EXPECT_NE(out.find("Memory allocation failed: Attempting to allocate 123456 bytes\n"), std::string::npos);
}

TEST(MemoryManagerDeathTest, ReAllocOfAStrangerStopsTheProcess) {
  // The threadsafe style runs the test program again for the child instead of merely forking,
  // which matters when other threads exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The address passed in lies 128 bytes into this array, so a look at the bytes in front of it
  // for a header stays inside memory the test owns.
  alignas(16) static unsigned char stranger[256] = {};
  // The console line goes to standard output; the hook copies it where the death test looks.
  auto echoToStandardError = [](const char* text) { std::fputs(text, stderr); };
  EXPECT_DEATH(
      {
        g_pOutputFunc = echoToStandardError;
        ReAlloc(stranger + 128, 10);
      },
      "Why are we reallocing a block that we didn't alloc");
}

TEST(MemoryReport, NonZeroFiguresGoToTheCallbackAndTheReleaseConsole) {
  struct Seen {
    std::vector<std::pair<std::string, int64_t>> calls;
  } seen;
  // The callback is a plain function pointer; the user argument carries the address of seen
  // through the report and back.
  auto record = [](void* user, const char* name, int64_t value) {
    static_cast<Seen*>(user)->calls.emplace_back(name, value);
  };
  // Three figures go in but two come out, as the zero in the middle is skipped. 3145728 is 3 *
  // 1048576, hence 0x00300000 and 3.00MB.
  const HeapFigures figures{3145728, 0, 4194304};

  testing::internal::CaptureStdout();
  ReportHeapFigures(figures, record, &seen, false);
  const std::string loud = testing::internal::GetCapturedStdout();
  EXPECT_EQ(loud,
            "Total memory used = 3145728 (0x00300000) bytes 3.00MB\n"
            "Peak memory used = 4194304 (0x00400000) bytes 4.00MB\n");
  ASSERT_EQ(seen.calls.size(), 2u);
  EXPECT_EQ(seen.calls[0], std::make_pair(std::string("totalUsed"), int64_t(3145728)));
  EXPECT_EQ(seen.calls[1], std::make_pair(std::string("peakUsage"), int64_t(4194304)));

  seen.calls.clear();
  testing::internal::CaptureStdout();
  ReportHeapFigures(figures, record, &seen, true);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(seen.calls.size(), 2u) << "quiet still calls the callback";
}

TEST(MemoryStrings, StrDupCopiesAndNullStaysNull) {
  EXPECT_EQ(qj_strdup(nullptr), nullptr);
  char* copy = qj_strdup("runner");
  EXPECT_STREQ(copy, "runner");
  qj_free(copy);
  // 10 * 30 gives the 300 bytes checked below; the shrink to 40 afterwards may move the block, so
  // its result replaces the pointer.
  auto* zeros = static_cast<unsigned char*>(qj_calloc(10, 30));
  for (int i = 0; i < 300; ++i) ASSERT_EQ(zeros[i], 0);
  zeros = static_cast<unsigned char*>(qj_realloc(zeros, 40));
  qj_free(zeros);
}

TEST(ValueCells, FreedCellsAreReusedFirst) {
  RValue* a = GetRValue();
  RValue* b = GetRValue();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 16, 0u);
  EXPECT_NE(a, b);
  const int64_t freeBefore = GetRValueFreeSize();
  FreeRValue(a, nullptr);
  // Measured with both cells taken, so freeing one adds exactly one cell of 16 bytes.
  EXPECT_EQ(GetRValueFreeSize(), freeBefore + 16);
  // The cell freed last is the first to be handed out again.
  EXPECT_EQ(GetRValue(), a);
  FreeRValue(a, nullptr);
  FreeRValue(b, nullptr);
}

TEST(ValueCells, ValueMutexIsRecursive) {
  CREATE_RVALUE_MUTEX();
  ASSERT_TRUE(LOCK_RVALUE_MUTEX());
  // The same thread locks a second time, which would fail or hang on a mutex that is not
  // recursive. Each lock needs its own unlock.
  ASSERT_TRUE(LOCK_RVALUE_MUTEX());
  UNLOCK_RVALUE_MUTEX();
  UNLOCK_RVALUE_MUTEX();
}

}  // namespace

namespace {

// Pages entered in any order are found by every address inside them, and by
// no address between them; the list grows past its first capacity on the way.
TEST(MemoryPageList, FindsThePageOfEveryInteriorAddress) {
  constexpr int kPages = 40;
  constexpr size_t kStride = 256;  // 128 bytes of page, 128 bytes of gap
  // Static, as is owners, because the test does not take its pages out of the global list again
  // and the addresses entered there must stay valid.
  alignas(16) static unsigned char memory[kPages * kStride];
  static int owners[kPages];
  int order[kPages];
  for (int i = 0; i < kPages; ++i) order[i] = (i * 17) % kPages;  // a shuffle: 17 is coprime to 40
  for (int i : order) {
    unsigned char* first = memory + i * kStride;
    auto* header = reinterpret_cast<void**>(first);
    header[0] = nullptr;
    // The second pointer at the start of a page names its owner, and this is what a lookup of any
    // address in the page returns.
    header[1] = &owners[i];
    // The end is inclusive: 127 is the last byte of the page and is found, while 128 is the first
    // byte of the gap and gives null.
    addPageToGlobalPageList(first, first + 127);
  }
  for (int i = 0; i < kPages; ++i) {
    unsigned char* first = memory + i * kStride;
    EXPECT_EQ(globalPageListFindAddr(first), &owners[i]) << i;
    EXPECT_EQ(globalPageListFindAddr(first + 64), &owners[i]) << i;
    EXPECT_EQ(globalPageListFindAddr(first + 127), &owners[i]) << i;
    EXPECT_EQ(globalPageListFindAddr(first + 128), nullptr) << i;
    EXPECT_EQ(globalPageListFindAddr(first + 255), nullptr) << i;
  }
  EXPECT_EQ(globalPageListFindAddr(nullptr), nullptr);
}

}  // namespace
