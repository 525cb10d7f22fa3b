// The eight block pools and the entry points that route requests to them.

#include <atomic>

#include "Files/Base/Console.h"
#include "Files/Base/MemoryBucket.h"
#include "Files/Base/MemoryManager.h"
#include "Files/Base/RunnerFiguresStub.h"

CBucket<8, 131072, true> _8byte;
CBucket<16, 262144, true> _16byte;
CBucket<32, 262144, true> _32byte;
CBucket<64, 524288, true> _64byte;
CBucket<128, 524288, true> _128byte;
CBucket<256, 1048576, true> _256byte;
CBucket<512, 2097152, true> _512byte;
CBucket<16384, 262144, true> _16Kbyte;

namespace {

std::atomic<bool> g_bucketsEnabled{false};
constexpr size_t kLargestSmallBlock = 512;
constexpr size_t kPageSizedBlock = 16384;
constexpr int64_t kStackPageBytes = 32768;

template <typename Visitor>
void ForEachBucket(Visitor&& visit) {
  visit(_8byte);
  visit(_16byte);
  visit(_32byte);
  visit(_64byte);
  visit(_128byte);
  visit(_256byte);
  visit(_512byte);
  visit(_16Kbyte);
}

}  // namespace

void MemoryManager::EnableBuckets(bool enable) { g_bucketsEnabled.store(enable); }

bool MemoryManager::BucketsEnabled() { return g_bucketsEnabled.load(); }

void* bucketAlloc(size_t n, bool zero) {
  if (!g_bucketsEnabled.load()) return nullptr;
  if (n > kLargestSmallBlock && n != kPageSizedBlock) return nullptr;
  if (n <= 8) return _8byte.Alloc(zero);
  if (n <= 16) return _16byte.Alloc(zero);
  if (n <= 32) return _32byte.Alloc(zero);
  if (n <= 64) return _64byte.Alloc(zero);
  if (n <= 128) return _128byte.Alloc(zero);
  if (n <= 256) return _256byte.Alloc(zero);
  if (n <= 512) return _512byte.Alloc(zero);
  if (n == kPageSizedBlock) return _16Kbyte.Alloc(zero);
  dbg_csol->Output("shouldn't get here - size %d - %08x\n", int(n), unsigned(n));
  return nullptr;
}

bool bucketFree(void* p) {
  auto* bucket = static_cast<IBucket*>(globalPageListFindAddr(p));
  if (bucket == nullptr) return false;
  bucket->Free(p);
  return true;
}

size_t bucketSize(const void* p) {
  const auto* bucket = static_cast<const IBucket*>(globalPageListFindAddr(p));
  return bucket ? bucket->GetSize() : 0;
}

int64_t bucketFreeSize() {
  int64_t bytes = 0;
  ForEachBucket([&](auto& bucket) { bytes += int64_t(bucket.Counts().free) * int64_t(bucket.GetSize()); });
  return bytes + kStackPageBytes * InterpreterStackPagesFreeCount();
}

bool bucketCheck(const char* text) {
  bool clean = true;
  ForEachBucket([&](auto& bucket) {
    if (!bucket.Check()) {
      dbg_csol->Output("bucketCheck %s: a free block of the %d-byte bucket lies outside its pages\n",
                       text ? text : "", int(bucket.GetSize()));
      clean = false;
    }
  });
  return clean;
}

void bucketCounts(BucketCounts out[8]) {
  int index = 0;
  ForEachBucket([&](auto& bucket) {
    const auto counts = bucket.Counts();
    out[index++] = {uint32_t(bucket.GetSize()), counts.used, counts.free, counts.pages};
  });
}
