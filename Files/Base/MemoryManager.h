#pragma once

// The runner's allocator. Requests of up to 512 bytes, and of exactly 16384
// bytes, come from fixed-size block pools ("buckets"); everything else comes
// from the system allocator behind a 64-byte header that records the request
// and guards the block. The global operator new/delete are NOT routed here:
// runner code calls these entry points (or the QJ_MEM_* macros below, which
// pass the caller's file and line).
//
// Building with QJ_MEMORY_USE_MALLOC keeps the buckets switched off, so every
// block is its own system allocation and sanitizers see each one.

#include <cstddef>
#include <cstdint>

struct RValue;
struct GCContext;

class MemoryManager {
 public:
  // Called with each non-zero heap figure by DumpMemory.
  using DumpCallback = void (*)(void* user, const char* name, int64_t value);
  // Receives "Memory allocation failed: ..." when a request cannot be met.
  using FailureHook = void (*)(const char* message);

  static void Init();
  static void Quit() {}
  static void CheckMemory() {}
  static void DisplayMemoryError(size_t /*size*/, const char* /*text*/) {}
  static void* GetStackTrace() { return nullptr; }
  static void Memory_Tick() {}

  // n = 0 gives null; a failed request is reported through the failure hook
  // and gives null.
  static void* Alloc(size_t n, const char* file, int line, bool zero);
  static void* _Alloc(size_t n, const char* file, int line, bool zero);
  static void* AllocAligned(size_t n, int alignment, const char* file, int line, bool zero = false);
  // Resizes p to n bytes; the block moves unless n equals its current size.
  // With `zero` the bytes past the old contents come zeroed (ReAlloc(null, n)
  // allocates zero-filled); without, they are left as they are, for owners
  // that write every byte before reading it. ReAlloc(p, 0) frees and gives null.
  static void* ReAlloc(void* p, size_t n, const char* file, int line, bool zero = true);
  static void SetLength(void** p, size_t n, const char* file, int line);
  static void Free(const void* p, bool alreadyLocked = false);
  // True for large blocks (and aligned blocks on top of one); false for null
  // and for bucket blocks.
  static bool IsAllocated(const void* p);
  static void DumpMemory(DumpCallback callback, void* user, bool quiet);

  // The failure hook: until script errors exist the default prints the message
  // on the debug console and the allocation returns null. Null restores it.
  static void SetFailureHook(FailureHook hook);

  // Whether small requests are served from the buckets. Init turns them on
  // unless QJ_MEMORY_USE_MALLOC is defined; tests may turn them on explicitly.
  static void EnableBuckets(bool enable);
  static bool BucketsEnabled();

  // Large-block statistics (pool pages count as large blocks).
  struct Counters {
    int64_t total, inUse, peak, standardCount, standardSize;
  };
  static Counters Stats();

  // The runner's recorded heap peak (net of its own pools' free space);
  // it only rises.
  static int64_t Peak();
  static void RaisePeak(int64_t bytes);
};

// Bucket entry points (null / false / 0 when the request is not a bucket one).
void* bucketAlloc(size_t n, bool zero);
bool bucketFree(void* p);
size_t bucketSize(const void* p);
// Bytes free in all pools (buckets, value cells, interpreter stack pages).
int64_t bucketFreeSize();
// Checks every bucket's free list; reports a stray block on the debug console.
bool bucketCheck(const char* text);

struct BucketCounts {
  uint32_t blockSize;
  uint32_t used;
  uint32_t free;
  uint32_t pages;
};
// Snapshot of the eight buckets, smallest first.
void bucketCounts(BucketCounts out[8]);

// False when the list cannot grow; the page must not be used then.
bool addPageToGlobalPageList(void* first, void* last);
// The bucket owning p's page, or null.
void* globalPageListFindAddr(const void* p);

// Allocation functions handed to the JSON library.
void* qj_malloc(size_t n);
void* qj_calloc(size_t count, size_t size);
void* qj_realloc(void* p, size_t n);
void qj_free(void* p);
char* qj_strdup(const char* text);

// 16-byte value cells for script object members.
RValue* GetRValue();
void FreeRValue(RValue* cell, GCContext* context);
// Puts a chain of cells (linked through their first word, head to tail) in
// front of the main thread's free list.
void FreeRValueChain(RValue* head, RValue* tail, int64_t count);
int64_t GetRValueFreeSize();

// The value mutex ("MemoryManagerMutex"), recursive. String counts do not
// take it: they belong to the main thread, like the values holding them.
void CREATE_RVALUE_MUTEX();
bool LOCK_RVALUE_MUTEX();
void UNLOCK_RVALUE_MUTEX();

// Caller-tagged shorthands for runner code.
#define QJ_MEM_ALLOC(n) MemoryManager::Alloc((n), __FILE__, __LINE__, false)
#define QJ_MEM_ALLOC_ZERO(n) MemoryManager::Alloc((n), __FILE__, __LINE__, true)
#define QJ_MEM_REALLOC(p, n) MemoryManager::ReAlloc((p), (n), __FILE__, __LINE__, true)
#define QJ_MEM_FREE(p) MemoryManager::Free((p), false)
