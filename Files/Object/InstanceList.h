// A doubly linked list of instances (head, tail, count), as an object keeps
// its own instances and those of its descendants. An index from instance to
// node makes removal constant time: instances leave in any order (a room
// destroys its newest first), and a search from the head would make clearing
// a large room quadratic.
#pragma once

#include "Files/Base/CHashMap.h"

class CInstance;

struct InstanceListNode {
  InstanceListNode* prev;
  InstanceListNode* next;
  CInstance* item;
};

class InstanceList {
 public:
  InstanceList() = default;
  ~InstanceList() { Clear(); }
  InstanceList(const InstanceList&) = delete;
  InstanceList& operator=(const InstanceList&) = delete;

  void Append(CInstance* instance);
  // Removes the first node holding instance; false when it is not listed.
  bool Remove(CInstance* instance);
  void Clear();
  bool Contains(const CInstance* instance) const;

  InstanceListNode* head() const { return m_head; }
  InstanceListNode* tail() const { return m_tail; }
  int count() const { return m_count; }

 private:
  InstanceListNode* m_head = nullptr;
  InstanceListNode* m_tail = nullptr;
  int m_count = 0;
  // Each listed instance to its first node.
  CHashMap<void*, InstanceListNode*, 3> m_index;
  // Nodes whose instance was already listed (not in the index); while there
  // are any, a removal looks for the next node of the same instance.
  int m_repeats = 0;
};
