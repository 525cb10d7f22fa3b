#include "Files/Base/MemoryManager.h"

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Base/GameTimer.h"
#include "Files/Base/HeapFigures.h"
#include "Files/Base/MemoryInternal.h"
#include "Files/Base/RunningObject.h"
#include "Platform/Thread.h"

namespace {

// Large-block statistics. Atomic so that allocating threads do not queue on
// one lock just to count.
std::atomic<int64_t> g_largeTotal{0};
std::atomic<int64_t> g_largeInUse{0};
std::atomic<int64_t> g_largePeak{0};
std::atomic<int64_t> g_standardCount{0};
std::atomic<int64_t> g_standardSize{0};

// Serialises memory reports.
SLock g_MemoryMutex;
// Frees of the same pointer serialise on one of these.
SLock g_MemoryReallocMutex[32];

void* SystemAllocate(size_t bytes) { return std::malloc(bytes); }
void SystemRelease(void* block) { std::free(block); }
void* SystemResize(void* block, size_t bytes) { return std::realloc(block, bytes); }
const SystemAllocator kMallocAllocator{SystemAllocate, SystemRelease, SystemResize};
std::atomic<const SystemAllocator*> g_systemAllocator{&kMallocAllocator};

void PrintFailure(const char* message) { dbg_csol->Output("%s", message); }
std::atomic<MemoryManager::FailureHook> g_failureHook{PrintFailure};

constexpr size_t kHeaderBytes = sizeof(LargeBlockHeader);

LargeBlockHeader* HeaderFor(const void* p) {
  return reinterpret_cast<LargeBlockHeader*>(const_cast<uint8_t*>(static_cast<const uint8_t*>(p)) -
                                             kHeaderBytes);
}

size_t HeaderSize(const LargeBlockHeader& header) {
  return size_t(header.size) | (size_t(header.sizeHigh) << 32);
}

void ReportFailure(size_t n) {
  MemoryManager::DumpMemory(nullptr, nullptr, false);
  char message[128];
  std::snprintf(message, sizeof message, "Memory allocation failed: Attempting to allocate %llu bytes\n",
                static_cast<unsigned long long>(n));
  g_failureHook.load()(message);
}

SLock& StripeFor(const void* p) {
  const uintptr_t address = reinterpret_cast<uintptr_t>(p);
  return g_MemoryReallocMutex[((address ^ (address >> 8)) * 7) & 31];
}

// The bytes usable from p: a bucket's block size, or the large block's size
// less the offset of an aligned block. 0 when p is none of the manager's.
size_t UsableSize(const void* p) {
  if (const size_t size = bucketSize(p)) return size;
  const void* base = AlignedBlockBase(p);
  const LargeBlockHeader* header = LargeBlockHeaderOf(base);
  if (header == nullptr) return 0;
  const size_t offset = size_t(static_cast<const uint8_t*>(p) - static_cast<const uint8_t*>(base));
  return HeaderSize(*header) - offset;
}

// The header of a large block of n bytes made at file:line.
void StampHeader(LargeBlockHeader* header, size_t n, const char* file, int line) {
  header->file = file;
  header->object = Memory_RunningObjectName();
  header->size = uint32_t(n);
  header->line = uint32_t(line);
  header->frame = uint32_t(g_GlobalGameFrame);
  header->sizeHigh = uint32_t(uint64_t(n) >> 32);
}

// Counts `change` more bytes of large blocks in use.
void CountLargeBytes(int64_t change) {
  const int64_t total = g_largeTotal.fetch_add(change) + change;
  int64_t peak = g_largePeak.load();
  while (total > peak && !g_largePeak.compare_exchange_weak(peak, total)) {
  }
  g_largeInUse.fetch_add(change);
  g_standardSize.fetch_add(change);
}

// A plain large block p resized to n bytes through the system allocator's
// resize (contents kept, the part past the old size zeroed when `zero`); null
// when the allocator has none or it fails, p then untouched.
void* LargeBlockResize(void* p, size_t oldSize, size_t n, const char* file, int line, bool zero) {
  const auto resize = g_systemAllocator.load()->resize;
  if (resize == nullptr || n > SIZE_MAX - kHeaderBytes) return nullptr;
  auto* block = static_cast<uint8_t*>(resize(HeaderFor(p), n + kHeaderBytes));
  if (block == nullptr) return nullptr;
  StampHeader(reinterpret_cast<LargeBlockHeader*>(block), n, file, line);
  CountLargeBytes(int64_t(n) - int64_t(oldSize));
  if (zero && n > oldSize) std::memset(block + kHeaderBytes + oldSize, 0, n - oldSize);
  return block + kHeaderBytes;
}

}  // namespace

void Memory_SetSystemAllocator(const SystemAllocator* allocator) {
  g_systemAllocator.store(allocator ? allocator : &kMallocAllocator);
}

void* LargeBlockAlloc(size_t n, const char* file, int line, bool zero) {
  if (n > SIZE_MAX - kHeaderBytes) return nullptr;
  auto* block = static_cast<uint8_t*>(g_systemAllocator.load()->allocate(n + kHeaderBytes));
  if (block == nullptr) return nullptr;
  auto* header = reinterpret_cast<LargeBlockHeader*>(block);
  header->link = 0;
  header->guard1 = kLargeBlockGuard1;
  header->guard2 = kLargeBlockGuard2;
  header->link2 = 0;
  header->alignedMarker = 0;  // so a plain block never reads as an aligned one
  StampHeader(header, n, file, line);
  CountLargeBytes(int64_t(n));
  g_standardCount.fetch_add(1);
  if (zero) std::memset(block + kHeaderBytes, 0, n);
  return block + kHeaderBytes;
}

const LargeBlockHeader* LargeBlockHeaderOf(const void* p) {
  if (p == nullptr) return nullptr;
  const LargeBlockHeader* header = HeaderFor(p);
  if (header->guard1 != kLargeBlockGuard1 || header->guard2 != kLargeBlockGuard2) return nullptr;
  return header;
}

const void* AlignedBlockBase(const void* p) {
  const auto* words = static_cast<const uint32_t*>(p);
  const uint32_t offset = words[-1];
  if ((offset & kAlignedOffsetFlag) == 0 || words[-2] != kAlignedBlockMarker) return p;
  return static_cast<const uint8_t*>(p) - (offset & ~kAlignedOffsetFlag);
}

void MemoryManager::Init() {
#ifndef QJ_MEMORY_USE_MALLOC
  EnableBuckets(true);
#endif
}

void MemoryManager::SetFailureHook(FailureHook hook) { g_failureHook.store(hook ? hook : PrintFailure); }

namespace {
std::atomic<int64_t> g_recordedPeak{0};
}  // namespace

int64_t MemoryManager::Peak() { return g_recordedPeak.load(); }

void MemoryManager::RaisePeak(int64_t bytes) {
  int64_t seen = g_recordedPeak.load();
  while (bytes > seen && !g_recordedPeak.compare_exchange_weak(seen, bytes)) {
  }
}

MemoryManager::Counters MemoryManager::Stats() {
  return {g_largeTotal.load(), g_largeInUse.load(), g_largePeak.load(), g_standardCount.load(),
          g_standardSize.load()};
}

void* MemoryManager::_Alloc(size_t n, const char* file, int line, bool zero) {
  if (void* block = bucketAlloc(n, zero)) return block;
  return LargeBlockAlloc(n, file, line, zero);
}

void* MemoryManager::Alloc(size_t n, const char* file, int line, bool zero) {
  if (n == 0) return nullptr;
  void* block = _Alloc(n, file, line, zero);
  if (block == nullptr) ReportFailure(n);
  return block;
}

void* MemoryManager::AllocAligned(size_t n, int alignment, const char* file, int line, bool /*unused*/) {
  if (n == 0) return nullptr;
  // Only power-of-two alignments: any other could put the offset words in
  // front of a pool block, on top of its neighbour.
  if (alignment <= 0 || (alignment & (alignment - 1)) != 0) return nullptr;
  if (n > SIZE_MAX - size_t(alignment)) return nullptr;
  auto* block = static_cast<uint8_t*>(_Alloc(n + size_t(alignment) - 1, file, line, false));
  if (block == nullptr) return nullptr;
  const uintptr_t start = reinterpret_cast<uintptr_t>(block);
  const uintptr_t aligned = (start + uintptr_t(alignment) - 1) & ~uintptr_t(alignment - 1);
  if (aligned != start) {
    auto* words = reinterpret_cast<uint32_t*>(aligned);
    words[-1] = uint32_t(aligned - start) | kAlignedOffsetFlag;
    words[-2] = kAlignedBlockMarker;
  }
  return reinterpret_cast<void*>(aligned);
}

void MemoryManager::Free(const void* p, bool alreadyLocked) {
  if (p == nullptr) return;
  // A pool block goes to this thread's cache or its pool under the pool's
  // own lock; the stripes serialise the large-block path.
  if (bucketFree(const_cast<void*>(p))) return;
  SLock* stripe = alreadyLocked ? nullptr : &StripeFor(p);
  if (stripe) stripe->Lock();
  {
    const void* base = AlignedBlockBase(p);
    if (const LargeBlockHeader* header = LargeBlockHeaderOf(base)) {
      const int64_t size = int64_t(HeaderSize(*header));
      g_largeInUse.fetch_sub(size);
      g_largeTotal.fetch_sub(size);
      g_standardCount.fetch_sub(1);
      g_standardSize.fetch_sub(size);
      g_systemAllocator.load()->release(const_cast<LargeBlockHeader*>(header));
    } else {
      // Not one of ours: the system allocator made it.
      g_systemAllocator.load()->release(const_cast<void*>(p));
    }
  }
  if (stripe) stripe->Unlock();
}

void* MemoryManager::ReAlloc(void* p, size_t n, const char* file, int line, bool zero) {
  if (p == nullptr) {
    if (n == 0) return nullptr;
    void* block = _Alloc(n, file, line, zero);
    if (block == nullptr) ReportFailure(n);
    return block;
  }
  const size_t oldSize = UsableSize(p);
  if (oldSize == 0) {
    dbg_csol->Output("Why are we reallocing a block that we didn't alloc?!\n");
    std::abort();
  }
  if (n == oldSize) return p;
  if (n == 0) {
    Free(p, true);
    return nullptr;
  }
  // A plain large block growing stays large and grows where it lies when the
  // system can manage it, instead of a copy per growth.
  // (Pool blocks are ruled out first: the bytes in front of one belong to
  // its neighbour.)
  if (n > oldSize && bucketSize(p) == 0 && AlignedBlockBase(p) == p && LargeBlockHeaderOf(p) != nullptr) {
    if (void* grown = LargeBlockResize(p, oldSize, n, file, line, zero)) return grown;
  }
  // Only the part past the old contents may need zeroing: the rest is copied.
  void* block = _Alloc(n, file, line, false);
  if (block == nullptr) {
    ReportFailure(n);
    return nullptr;
  }
  std::memcpy(block, p, n < oldSize ? n : oldSize);
  if (zero && n > oldSize) std::memset(static_cast<uint8_t*>(block) + oldSize, 0, n - oldSize);
  Free(p, true);
  return block;
}

void MemoryManager::SetLength(void** p, size_t n, const char* file, int line) {
  *p = ReAlloc(*p, n, file, line);
}

bool MemoryManager::IsAllocated(const void* p) {
  if (p == nullptr || bucketSize(p) != 0) return false;
  return LargeBlockHeaderOf(AlignedBlockBase(p)) != nullptr;
}

void ReportHeapFigures(const HeapFigures& figures, void (*callback)(void*, const char*, int64_t), void* user,
                       bool quiet) {
  struct Line {
    const char* name;
    const char* format;
    int64_t value;
  };
  const Line lines[] = {
      {"totalUsed", "Total memory used = %lld (0x%08llx) bytes %.2fMB\n", figures.totalUsed},
      {"free", "Free memory = %lld (0x%08llx) bytes %.2fMB\n", figures.free},
      {"peakUsage", "Peak memory used = %lld (0x%08llx) bytes %.2fMB\n", figures.peak},
  };
  if (callback) {
    for (const Line& line : lines) {
      if (line.value != 0) callback(user, line.name, line.value);
    }
  }
  if (quiet) return;
  for (const Line& line : lines) {
    if (line.value == 0) continue;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    rel_csol->Output(line.format, static_cast<long long>(line.value),
                     static_cast<unsigned long long>(line.value), double(line.value) / 1024.0 / 1024.0);
#pragma GCC diagnostic pop
  }
}

void MemoryManager::DumpMemory(DumpCallback callback, void* user, bool quiet) {
  HeapFigures figures{};
  {
    SLockGuard guard(g_MemoryMutex);
    Debug_QueryHeapMem(&figures.totalUsed, &figures.free, &figures.peak);
  }
  ReportHeapFigures(figures, callback, user, quiet);
}

void* qj_malloc(size_t n) { return MemoryManager::Alloc(n, __FILE__, __LINE__, false); }

void* qj_calloc(size_t count, size_t size) {
  if (size != 0 && count > SIZE_MAX / size) {
    ReportFailure(SIZE_MAX);
    return nullptr;
  }
  return MemoryManager::Alloc(count * size, __FILE__, __LINE__, true);
}

void* qj_realloc(void* p, size_t n) { return MemoryManager::ReAlloc(p, n, __FILE__, __LINE__); }

void qj_free(void* p) { MemoryManager::Free(p); }

char* qj_strdup(const char* text) {
  if (text == nullptr) return nullptr;
  const size_t bytes = std::strlen(text) + 1;
  auto* copy = static_cast<char*>(MemoryManager::Alloc(bytes, __FILE__, __LINE__, false));
  if (copy) std::memcpy(copy, text, bytes);
  return copy;
}
