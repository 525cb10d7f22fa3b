// An intrusive doubly linked list over records that carry m_pNext and
// m_pPrev: the room's layers, a layer's elements and the pools' free lists.
#pragma once

#include <cstdint>

template <typename T>
struct LinkedList {
  T* m_pFirst = nullptr;
  T* m_pLast = nullptr;
  int32_t m_Count = 0;
  int32_t m_DeleteType = 1;

  void Unlink(T* item) {
    if (item->m_pPrev != nullptr)
      item->m_pPrev->m_pNext = item->m_pNext;
    else
      m_pFirst = item->m_pNext;
    if (item->m_pNext != nullptr)
      item->m_pNext->m_pPrev = item->m_pPrev;
    else
      m_pLast = item->m_pPrev;
    item->m_pNext = item->m_pPrev = nullptr;
    --m_Count;
  }
  // Links item after `after`; a null `after` means at the head.
  void InsertAfter(T* after, T* item) {
    item->m_pPrev = after;
    item->m_pNext = after != nullptr ? after->m_pNext : m_pFirst;
    if (item->m_pNext != nullptr)
      item->m_pNext->m_pPrev = item;
    else
      m_pLast = item;
    if (after != nullptr)
      after->m_pNext = item;
    else
      m_pFirst = item;
    ++m_Count;
  }
  // Links item before `before`; a null `before` means at the end.
  void InsertBefore(T* before, T* item) { InsertAfter(before != nullptr ? before->m_pPrev : m_pLast, item); }
  void AddHead(T* item) { InsertAfter(nullptr, item); }
  void AddTail(T* item) { InsertAfter(m_pLast, item); }
};
