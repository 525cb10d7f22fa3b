/*
 * Keeps the chain, its count, the index and the repeat count in step: Append links at the tail and
 * indexes an instance's first node, Remove unlinks that node and passes the index on to the next
 * repeat, and Clear empties them all. The list owns its nodes, not the instances.
 */
#include "Files/Object/InstanceList.h"

#include "Files/Base/MemoryManager.h"

void InstanceList::Append(CInstance* instance) {
  auto* node = static_cast<InstanceListNode*>(QJ_MEM_ALLOC(sizeof(InstanceListNode)));
  node->prev = m_tail;
  node->next = nullptr;
  node->item = instance;
  if (m_tail != nullptr)
    m_tail->next = node;
  else
    m_head = node;
  m_tail = node;
  ++m_count;
  if (m_index.Contains(instance))
    ++m_repeats;
  else
    m_index.Insert(instance, node);
}

bool InstanceList::Remove(CInstance* instance) {
  InstanceListNode** found = m_index.Find(instance);
  if (found == nullptr) return false;
  InstanceListNode* node = *found;
  if (node->prev != nullptr)
    node->prev->next = node->next;
  else
    m_head = node->next;
  if (node->next != nullptr)
    node->next->prev = node->prev;
  else
    m_tail = node->prev;
  --m_count;
  InstanceListNode* repeat = nullptr;
  if (m_repeats > 0) {
    // The index holds the first node, so a repeat can only lie further on; the search must run
    // before the node is freed. Removing A from A, B, A leaves B, A with the last node indexed.
    for (repeat = node->next; repeat != nullptr && repeat->item != instance;) repeat = repeat->next;
  }
  QJ_MEM_FREE(node);
  if (repeat != nullptr) {
    --m_repeats;
    m_index.Insert(instance, repeat);
  } else {
    m_index.Delete(instance);
  }
  return true;
}

void InstanceList::Clear() {
  InstanceListNode* node = m_head;
  while (node != nullptr) {
    InstanceListNode* next = node->next;
    m_index.Delete(node->item);
    QJ_MEM_FREE(node);
    node = next;
  }
  m_head = m_tail = nullptr;
  m_count = 0;
  m_repeats = 0;
  m_index.Shrink();
}

bool InstanceList::Contains(const CInstance* instance) const {
  return m_index.Contains(const_cast<CInstance*>(instance));
}
