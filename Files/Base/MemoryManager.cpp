#include "Files/Base/MemoryManager.h"

#include <cstdlib>
#include <cstring>

// Temporary bodies so dependants build; the bucket allocator follows.
int64_t MemoryManager::m_Total = 0;
int64_t MemoryManager::m_InUse = 0;
int64_t MemoryManager::m_Peak = 0;
int64_t MemoryManager::m_StandardCount = 0;
int64_t MemoryManager::m_StandardSize = 0;

void MemoryManager::Init() {}
void* MemoryManager::Alloc(size_t n, const char* f, int l, bool z) { return n ? _Alloc(n, f, l, z) : nullptr; }
void* MemoryManager::_Alloc(size_t n, const char*, int, bool z) { return z ? std::calloc(1, n) : std::malloc(n); }
void* MemoryManager::AllocAligned(size_t n, int a, const char*, int, bool) { return n ? std::aligned_alloc(size_t(a), (n + a - 1) / a * a) : nullptr; }
void* MemoryManager::ReAlloc(void* p, size_t n, const char*, int, bool) {
  if (n == 0) { std::free(p); return nullptr; }
  return std::realloc(p, n);
}
void MemoryManager::SetLength(void** p, size_t n, const char* f, int l) { *p = ReAlloc(*p, n, f, l); }
void MemoryManager::Free(const void* p, bool) { std::free(const_cast<void*>(p)); }
bool MemoryManager::IsAllocated(const void*) { return false; }
void MemoryManager::DumpMemory(DumpCallback, void*, bool) {}
void MemoryManager::SetFailureHook(FailureHook) {}
void MemoryManager::EnableBuckets(bool) {}
bool MemoryManager::BucketsEnabled() { return false; }
MemoryManager::Counters MemoryManager::Stats() { return {m_Total, m_InUse, m_Peak, m_StandardCount, m_StandardSize}; }
void* bucketAlloc(size_t, bool) { return nullptr; }
bool bucketFree(void*) { return false; }
size_t bucketSize(const void*) { return 0; }
int64_t bucketFreeSize() { return 0; }
bool bucketCheck(const char*) { return true; }
void bucketCounts(BucketCounts out[8]) { std::memset(out, 0, sizeof(BucketCounts) * 8); }
void addPageToGlobalPageList(void*, void*) {}
void* globalPageListFindAddr(const void*) { return nullptr; }
void* qj_malloc(size_t n) { return MemoryManager::Alloc(n, __FILE__, __LINE__, false); }
void* qj_calloc(size_t c, size_t s) { return MemoryManager::Alloc(c * s, __FILE__, __LINE__, true); }
void* qj_realloc(void* p, size_t n) { return MemoryManager::ReAlloc(p, n, __FILE__, __LINE__); }
void qj_free(void* p) { MemoryManager::Free(p); }
char* qj_strdup(const char* t) { if (!t) return nullptr; size_t n = std::strlen(t) + 1; char* c = static_cast<char*>(qj_malloc(n)); if (c) std::memcpy(c, t, n); return c; }
RValue* GetRValue() { return static_cast<RValue*>(std::calloc(1, 16)); }
void FreeRValue(RValue* c, GCContext*) { std::free(c); }
int64_t GetRValueFreeSize() { return 0; }
void CREATE_RVALUE_MUTEX() {}
bool LOCK_RVALUE_MUTEX() { return true; }
void UNLOCK_RVALUE_MUTEX() {}
