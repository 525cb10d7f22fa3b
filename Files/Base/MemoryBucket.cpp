#include "Files/Base/MemoryBucket.h"

#include <cstring>

#include "Files/Base/MemoryInternal.h"
#include "Files/Base/MemoryManager.h"

bool BucketCore::AddPage(IBucket* owner) {
  const size_t bytes = m_pageSize + m_blockSize + sizeof(BucketPageHeader);
  auto* page = static_cast<uint8_t*>(LargeBlockAlloc(bytes, __FILE__, __LINE__, false));
  if (page == nullptr) return false;
  auto* header = reinterpret_cast<BucketPageHeader*>(page);
  header->next = m_pages;
  header->owner = owner;
  // A page missing from the list could never be told apart on free.
  if (!addPageToGlobalPageList(page, page + bytes - 1)) {
    MemoryManager::Free(page, true);
    return false;
  }
  std::memset(page + sizeof(BucketPageHeader), 0x78, bytes - sizeof(BucketPageHeader));

  // Blocks are aligned to their own size, which also keeps every aligned
  // request of a power-of-two alignment at the block's start.
  const uintptr_t firstBlock = (reinterpret_cast<uintptr_t>(page) + sizeof(BucketPageHeader) + m_blockSize) &
                               ~uintptr_t(m_blockSize - 1);
  const size_t blocks = m_pageSize / m_blockSize - 1;
  for (size_t i = blocks; i-- > 0;) {
    void* block = reinterpret_cast<void*>(firstBlock + i * m_blockSize);
    *static_cast<void**>(block) = m_freeList;
    m_freeList = block;
  }
  m_free += uint32_t(blocks);
  m_pages = header;
  ++m_pageCount;
  return true;
}

void* BucketCore::Pop(IBucket* owner, bool zero) {
  if (m_freeList == nullptr && !AddPage(owner)) return nullptr;
  void* block = m_freeList;
  m_freeList = *static_cast<void**>(block);
  // Freed blocks come back in no order, so the next one is rarely cached:
  // asking for it now lets the miss overlap the caller's work until the
  // next allocation, which would otherwise stall on reading its link.
  __builtin_prefetch(m_freeList, 1);
  --m_free;
  ++m_used;
  if (zero) std::memset(block, 0, m_blockSize);
  return block;
}

void BucketCore::Push(void* block) {
  *static_cast<void**>(block) = m_freeList;
  m_freeList = block;
  ++m_free;
  --m_used;
}

bool BucketCore::CheckFreeList() const {
  const size_t pageBytes = m_pageSize + m_blockSize + sizeof(BucketPageHeader);
  for (void* block = m_freeList; block != nullptr; block = *static_cast<void**>(block)) {
    bool inPage = false;
    for (const BucketPageHeader* page = m_pages; page != nullptr && !inPage; page = page->next) {
      const auto* first = reinterpret_cast<const uint8_t*>(page);
      inPage = block >= first && static_cast<const uint8_t*>(block) < first + pageBytes;
    }
    if (!inPage) return false;
  }
  return true;
}
