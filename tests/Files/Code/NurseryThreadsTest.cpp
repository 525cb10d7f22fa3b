// The nursery serves any thread under its lock.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "Files/Code/Nursery.h"

namespace {

// Four threads allocate and free at the same time, each filling its blocks with its own number, t
// + 1. Once they have joined, a block holding a foreign byte shows that two allocations shared
// memory.
TEST(NurseryThreads, ConcurrentBlocksNeverOverlap) {
  NurseryFreeAll();
  constexpr int kThreads = 4;
  constexpr int kBlocks = 200;
  std::vector<std::vector<unsigned char*>> blocks(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &blocks] {
      for (int i = 0; i < kBlocks; ++i) {
        auto* block = static_cast<unsigned char*>(NurseryAlloc(24));
        std::memset(block, t + 1, 24);
        blocks[t].push_back(block);
        // Mixes frees into the allocations; the pop keeps the freed block out of the later check,
        // since its memory may already belong to another thread.
        if (i % 7 == 0) NurseryFree(block), blocks[t].pop_back();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    for (unsigned char* block : blocks[t]) {
      for (int i = 0; i < 24; ++i) ASSERT_EQ(block[i], t + 1) << "block written by another thread";
    }
  }
  NurseryFreeAll();
}

}  // namespace
