// A doubly linked list of instances (head, tail, count), as an object keeps
// its own instances and those of its descendants.
#pragma once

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
};
