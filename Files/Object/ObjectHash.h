// A chained hash table keyed by an integer index: an array of buckets (power
// of two, mask beside it), each a doubly linked list of nodes with new nodes
// at the tail. Table order is bucket order, then list order, so for keys
// below the bucket count it is index order. A table made growing doubles its
// buckets once it holds more than two nodes per bucket, so finds stay short
// however many keys it holds; nodes of one key keep their order, and the
// table order changes with the bucket count.
#pragma once

#include "Files/Base/MemoryManager.h"

template <typename T>
class Hash {
 public:
  struct Node {
    Node* prev;
    Node* next;
    int key;
    T* value;
  };

  explicit Hash(int bucketCount = 512, bool grows = false) : m_mask(bucketCount - 1), m_grows(grows) {
    m_buckets = static_cast<Bucket*>(QJ_MEM_ALLOC_ZERO(sizeof(Bucket) * static_cast<size_t>(bucketCount)));
  }
  ~Hash() {
    Clear();
    QJ_MEM_FREE(m_buckets);
  }
  Hash(const Hash&) = delete;
  Hash& operator=(const Hash&) = delete;

  void Insert(int key, T* value) {
    auto* node = static_cast<Node*>(QJ_MEM_ALLOC(sizeof(Node)));
    node->key = key;
    node->value = value;
    Append(m_buckets[key & m_mask], node);
    ++m_count;
    if (m_grows && m_count > 2 * (m_mask + 1)) Grow();
  }

  T* Find(int key) const {
    for (Node* node = m_buckets[key & m_mask].head; node != nullptr; node = node->next) {
      if (node->key == key) return node->value;
    }
    return nullptr;
  }

  // Unlinks the first node of key and answers its value (null when none).
  T* Remove(int key) {
    Bucket& bucket = m_buckets[key & m_mask];
    for (Node* node = bucket.head; node != nullptr; node = node->next) {
      if (node->key != key) continue;
      Unlink(bucket, node);
      T* value = node->value;
      QJ_MEM_FREE(node);
      --m_count;
      return value;
    }
    return nullptr;
  }

  // Unlinks the node holding exactly (key, value); false when there is none.
  bool Remove(int key, const T* value) {
    Bucket& bucket = m_buckets[key & m_mask];
    for (Node* node = bucket.head; node != nullptr; node = node->next) {
      if (node->key != key || node->value != value) continue;
      Unlink(bucket, node);
      QJ_MEM_FREE(node);
      --m_count;
      return true;
    }
    return false;
  }

  // Frees the nodes only (the values are the caller's).
  void Clear() {
    for (int i = 0; i <= m_mask; ++i) {
      Node* node = m_buckets[i].head;
      while (node != nullptr) {
        Node* next = node->next;
        QJ_MEM_FREE(node);
        node = next;
      }
      m_buckets[i].head = m_buckets[i].tail = nullptr;
    }
    m_count = 0;
  }

  // Calls visit(key, value) in table order.
  template <typename Visit>
  void ForEach(Visit&& visit) const {
    for (int i = 0; i <= m_mask; ++i) {
      for (Node* node = m_buckets[i].head; node != nullptr; node = node->next) visit(node->key, node->value);
    }
  }

  int count() const { return m_count; }
  int bucketCount() const { return m_mask + 1; }

 private:
  struct Bucket {
    Node* head;
    Node* tail;
  };

  static void Append(Bucket& bucket, Node* node) {
    node->prev = bucket.tail;
    node->next = nullptr;
    if (bucket.tail != nullptr)
      bucket.tail->next = node;
    else
      bucket.head = node;
    bucket.tail = node;
  }

  static void Unlink(Bucket& bucket, Node* node) {
    if (node->prev != nullptr)
      node->prev->next = node->next;
    else
      bucket.head = node->next;
    if (node->next != nullptr)
      node->next->prev = node->prev;
    else
      bucket.tail = node->prev;
  }

  // Twice the buckets; each node moves to the tail of its new bucket in the
  // old table order, so nodes of one key stay in insertion order.
  void Grow() {
    const int grownMask = m_mask * 2 + 1;
    auto* grown =
        static_cast<Bucket*>(QJ_MEM_ALLOC_ZERO(sizeof(Bucket) * static_cast<size_t>(grownMask + 1)));
    if (grown == nullptr) return;  // refused: the chains just get longer
    for (int i = 0; i <= m_mask; ++i) {
      Node* node = m_buckets[i].head;
      while (node != nullptr) {
        Node* next = node->next;
        Append(grown[node->key & grownMask], node);
        node = next;
      }
    }
    QJ_MEM_FREE(m_buckets);
    m_buckets = grown;
    m_mask = grownMask;
  }

  Bucket* m_buckets;
  int m_mask;
  bool m_grows;
  int m_count = 0;
};
