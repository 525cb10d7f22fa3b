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
}

bool InstanceList::Remove(CInstance* instance) {
  for (InstanceListNode* node = m_head; node != nullptr; node = node->next) {
    if (node->item != instance) continue;
    if (node->prev != nullptr)
      node->prev->next = node->next;
    else
      m_head = node->next;
    if (node->next != nullptr)
      node->next->prev = node->prev;
    else
      m_tail = node->prev;
    --m_count;
    QJ_MEM_FREE(node);
    return true;
  }
  return false;
}

void InstanceList::Clear() {
  InstanceListNode* node = m_head;
  while (node != nullptr) {
    InstanceListNode* next = node->next;
    QJ_MEM_FREE(node);
    node = next;
  }
  m_head = m_tail = nullptr;
  m_count = 0;
}

bool InstanceList::Contains(const CInstance* instance) const {
  for (InstanceListNode* node = m_head; node != nullptr; node = node->next) {
    if (node->item == instance) return true;
  }
  return false;
}
