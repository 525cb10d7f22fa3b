// Many threads allocating, resizing and freeing through the manager at once
// must leave every counter exact and every block's content intact.

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "Files/Base/MemoryManager.h"
#include "MemoryTestSupport.h"
#include "tests/common/SanitizerBuild.h"

namespace {

// A block that a worker still owns. Between operations all size bytes at p hold fill, so a byte
// that differs means something else wrote into the block.
struct LiveBlock {
  unsigned char* p;
  size_t size;
  unsigned char fill;
};

bool Intact(const LiveBlock& block) {
  for (size_t i = 0; i < block.size; ++i) {
    if (block.p[i] != block.fill) return false;
  }
  return true;
}

// Picks a size class in sixteenths: one in 16 draws gives exactly 16384, one in 16 gives 513 to
// 20512, and the other fourteen give 1 to 512. Most traffic therefore lands on the small sizes.
size_t RandomSize(std::mt19937& random) {
  switch (random() % 16) {
    case 0:
      return 16384;  // the page-sized pool
    case 1:
      return 513 + random() % 20000;  // large blocks
    default:
      return 1 + random() % 512;  // small blocks
  }
}

// One worker: random operations, leaving some blocks alive at the end.
void Churn(unsigned seed, int operations, std::vector<LiveBlock>& live, bool& intact) {
  std::mt19937 random(seed);
  intact = true;
  for (int i = 0; i < operations; ++i) {
    const unsigned action = random() % 3;
    // An empty list forces an allocation whatever the draw, because the other branch takes a
    // remainder by live.size() and would divide by zero.
    if (action == 0 || live.empty()) {
      const size_t size = RandomSize(random);
      auto* p = static_cast<unsigned char*>(MemoryManager::Alloc(size, __FILE__, __LINE__, false));
      const auto fill = static_cast<unsigned char>(random());
      std::memset(p, fill, size);
      live.push_back({p, size, fill});
    } else {
      const size_t index = random() % live.size();
      LiveBlock& block = live[index];
      if (!Intact(block)) intact = false;
      if (action == 1) {
        const size_t size = RandomSize(random);
        auto* q = static_cast<unsigned char*>(MemoryManager::ReAlloc(block.p, size, __FILE__, __LINE__));
        // Only the smaller of the two sizes can be compared after a resize: going from 100 to 500
        // bytes or from 500 to 100 checks the first 100 bytes in both cases.
        const size_t kept = size < block.size ? size : block.size;
        for (size_t b = 0; b < kept; ++b) {
          if (q[b] != block.fill) intact = false;
        }
        // Refilling the whole new size gives the grown tail the fill value too. Without it the
        // next Intact call would report a change that never happened.
        std::memset(q, block.fill, size);
        block = {q, size, block.fill};
      } else {
        MemoryManager::Free(block.p);
        // The last entry takes the place of the freed one, so removal shifts nothing, but the
        // order of the list is not kept.
        block = live.back();
        live.pop_back();
      }
    }
  }
}

// Gives the bytes that one new page of this pool is expected to add to the manager's totals: the
// page, one more block and 16. For 64-byte blocks that is 524288 + 64 + 16 = 524368. An unlisted
// block size fails the test and counts as 0.
int64_t PageBytes(const BucketCounts& c) {
  static const struct {
    uint32_t block;
    int64_t page;
  } kPages[] = {{8, 131072},   {16, 262144},   {32, 262144},   {64, 524288},
                {128, 524288}, {256, 1048576}, {512, 2097152}, {16384, 262144}};
  for (const auto& entry : kPages) {
    if (entry.block == c.blockSize) return entry.page + c.blockSize + 16;
  }
  ADD_FAILURE() << "unknown bucket " << c.blockSize;
  return 0;
}

// The parameter says whether the pools are switched on while the workers run.
class MemoryManagerThreads : public testing::TestWithParam<bool> {};

TEST_P(MemoryManagerThreads, EightThreadsKeepExactCounters) {
  // The switch belongs to the whole process, so the old value is kept here and put back at the end
  // for the tests that follow.
  const bool was = MemoryManager::BucketsEnabled();
  MemoryManager::EnableBuckets(GetParam());
  constexpr int kThreads = 8;
#if defined(RUNNER_UNDER_TSAN) || defined(RUNNER_UNDER_ASAN)
  constexpr int kOperations = 4000;
#else
  constexpr int kOperations = 40000;
#endif

  // The counters may already be non-zero from earlier work in the process, so the checks below
  // compare differences from these snapshots.
  const auto before = MemoryManager::Stats();
  BucketCounts bucketsBefore[8];
  bucketCounts(bucketsBefore);

  std::vector<std::vector<LiveBlock>> live(kThreads);
  // A plain array gives each worker a real bool to refer to. A vector<bool> packs its elements
  // into bits and could not be bound to bool&.
  bool intact[kThreads];
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // std::thread copies its arguments, so std::ref is needed for results to reach these
    // variables. The outer vector has its full size already and never moves its elements. Seeds
    // run from 1234 to 1241, one for each worker.
    threads.emplace_back(Churn, 1234u + t, kOperations, std::ref(live[t]), std::ref(intact[t]));
  }
  for (std::thread& thread : threads) thread.join();

  // Every surviving block is accounted for: large ones by bytes, pool blocks
  // by their pool's used count; new pool pages count as large blocks.
  int64_t largeBytes = 0;
  int64_t largeCount = 0;
  int64_t poolBlocks[8] = {};
  BucketCounts bucketsDuring[8];
  bucketCounts(bucketsDuring);
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_TRUE(intact[t]) << "thread " << t << " saw a block change under it";
    for (const LiveBlock& block : live[t]) {
      // The block's address decides where it is counted, not its size: with the pools off, a
      // 64-byte block is a system block too. A result of 0 means that no pool owns it.
      const size_t pool = bucketSize(block.p);
      if (pool == 0) {
        largeBytes += int64_t(block.size);
        ++largeCount;
        continue;
      }
      for (int b = 0; b < 8; ++b) {
        if (bucketsDuring[b].blockSize == pool) ++poolBlocks[b];
      }
    }
  }
  int64_t pageBytes = 0;
  int64_t pageCount = 0;
  for (int b = 0; b < 8; ++b) {
    SCOPED_TRACE(bucketsDuring[b].blockSize);
    EXPECT_EQ(int64_t(bucketsDuring[b].used) - bucketsBefore[b].used, poolBlocks[b]);
    const int64_t newPages = int64_t(bucketsDuring[b].pages) - bucketsBefore[b].pages;
    pageBytes += newPages * PageBytes(bucketsDuring[b]);
    pageCount += newPages;
    if (!GetParam()) {
      EXPECT_EQ(poolBlocks[b], 0);
    }
  }
  const auto during = MemoryManager::Stats();
  // Blocks inside a pool add nothing here themselves. Only the pages that hold them do, so the
  // growth is the large survivors plus the new pages.
  EXPECT_EQ(during.inUse - before.inUse, largeBytes + pageBytes);
  EXPECT_EQ(during.total - before.total, largeBytes + pageBytes);
  EXPECT_EQ(during.standardCount - before.standardCount, largeCount + pageCount);
  EXPECT_EQ(during.standardSize - before.standardSize, largeBytes + pageBytes);
  EXPECT_GE(during.peak, during.total);

  for (auto& blocks : live) {
    for (const LiveBlock& block : blocks) MemoryManager::Free(block.p);
  }
  const auto after = MemoryManager::Stats();
  // Freeing the survivors takes the large blocks out of the totals, but the pages gained during
  // the run stay with their pools and remain counted.
  EXPECT_EQ(after.inUse - before.inUse, pageBytes);
  EXPECT_EQ(after.standardCount - before.standardCount, pageCount);
  BucketCounts bucketsAfter[8];
  bucketCounts(bucketsAfter);
  for (int b = 0; b < 8; ++b)
    EXPECT_EQ(bucketsAfter[b].used, bucketsBefore[b].used) << bucketsAfter[b].blockSize;
  EXPECT_TRUE(bucketCheck("threads"));
  MemoryManager::EnableBuckets(was);
}

// A block another thread freed may rest in that thread's cache while the
// thread lives: the figures count it free all the same, and the block is
// handed out again once the thread has ended.
TEST(MemoryManagerThreadCaches, BlocksRestingInALiveThreadsCacheCountAsFree) {
  const bool was = MemoryManager::BucketsEnabled();
  MemoryManager::EnableBuckets(true);
  BucketCounts before[8];
  bucketCounts(before);
  const int64_t freeBefore = bucketFreeSize();

  std::mutex lock;
  std::condition_variable changed;
  bool freed = false;
  bool mayEnd = false;
  std::thread worker([&] {
    void* blocks[10];
    for (void*& block : blocks) block = MemoryManager::Alloc(64, __FILE__, __LINE__, false);
    for (void* block : blocks) MemoryManager::Free(block);
    std::unique_lock<std::mutex> guard(lock);
    freed = true;
    changed.notify_all();
    // The worker waits here to keep its thread alive while the main thread reads the counters. The
    // predicate covers spurious wakeups and a mayEnd that was set before the wait began.
    changed.wait(guard, [&] { return mayEnd; });
  });
  {
    std::unique_lock<std::mutex> guard(lock);
    changed.wait(guard, [&] { return freed; });
    BucketCounts during[8];
    bucketCounts(during);
    for (int b = 0; b < 8; ++b) {
      SCOPED_TRACE(during[b].blockSize);
      EXPECT_EQ(during[b].used, before[b].used);
      // If the ten allocations needed a new page, its unused blocks raise the free count, so
      // equality can be asked only when the page count stayed the same.
      if (during[b].pages == before[b].pages) {
        EXPECT_EQ(during[b].free, before[b].free);
      }
    }
    EXPECT_GE(bucketFreeSize(), freeBefore);
    mayEnd = true;
    changed.notify_all();
  }
  // The join stands outside the guarded scope because the worker must take the mutex again to
  // leave its wait. Joining with the mutex held would deadlock.
  worker.join();
  BucketCounts after[8];
  bucketCounts(after);
  for (int b = 0; b < 8; ++b) EXPECT_EQ(after[b].used, before[b].used) << after[b].blockSize;
  EXPECT_TRUE(bucketCheck("ended thread"));
  MemoryManager::EnableBuckets(was);
}

// A thread whose cache has run dry takes a batch of blocks from the pool at
// once: every block it is given is its own, and the figures count exactly the
// blocks it holds, the rest of the batch free.
TEST(MemoryManagerThreadCaches, AThreadTakingMoreBlocksThanItsCacheHoldsGetsItsOwnBlocksCountedExactly) {
  const bool was = MemoryManager::BucketsEnabled();
  MemoryManager::EnableBuckets(true);
  constexpr int kBlocks = 100;  // several batches of a cache's depth
  BucketCounts before[8];
  bucketCounts(before);
  std::thread worker([&] {
    std::vector<void*> blocks;
    for (int i = 0; i < kBlocks; ++i) {
      blocks.push_back(MemoryManager::Alloc(64, __FILE__, __LINE__, true));
      std::memset(blocks.back(), i, 64);  // a block handed out twice would be overwritten
    }
    BucketCounts during[8];
    bucketCounts(during);
    // Index 3 is the 64-byte pool. The count is read inside the worker, while its cache still
    // exists.
    EXPECT_EQ(during[3].used, before[3].used + kBlocks);
    for (int i = 0; i < kBlocks; ++i) {
      const auto* bytes = static_cast<const unsigned char*>(blocks[size_t(i)]);
      EXPECT_EQ(bytes[0], i);
      EXPECT_EQ(bytes[63], i);
    }
    for (void* block : blocks) MemoryManager::Free(block);
  });
  worker.join();
  BucketCounts after[8];
  bucketCounts(after);
  EXPECT_EQ(after[3].used, before[3].used);
  EXPECT_TRUE(bucketCheck("batched thread"));
  MemoryManager::EnableBuckets(was);
}

INSTANTIATE_TEST_SUITE_P(Routing, MemoryManagerThreads, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("Pools") : std::string("SystemOnly");
                         });

}  // namespace
